// Tagged strings between two connections and remote commands: the 32-slot cache and its
// least-recently-used replacement, tagged texts that go whole until their slot is known,
// the four argument encodings, commands reaching "serverCmd" and "clientCmd" with their
// expanded arguments, refused names and counts, and a table that stays small however many
// texts a peer sends.
#include "channelConnection.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "sim/netInterface.h"
#include "sim/netStringCache.h"
#include "sim/netStringEvent.h"
#include "sim/remoteCommandEvent.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The text is pasted into the script unescaped, so a quote or backslash in it would change the
// statement. The result is the tag as a string, which can stand as the name argument of a
// RemoteCommandEvent.
std::string tagOf(const std::string& text) {
    return run("return addTaggedString(\"" + text + "\");");
}

// Writes the id as a packet would; the bits it took.
U32 taggedStringBits(NetConnection* connection, U32 id) {
    // The packet is thrown away, but the write still changes the connection's cache: an unknown id
    // takes a slot there, and a later exchange makes that slot known to the peer. Measuring is
    // therefore also a way to touch or fill slots.
    U8 buffer[512];
    BitStream stream(buffer, sizeof(buffer));
    connection->writeTaggedString(stream, id);
    return stream.getBitPosition();
}

class RemoteCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // commandToServer sends through this global connection, so it must be set before a test
        // runs any script command.
        NetConnection::setConnectionToServer(mPair.client());
        // Both functions join their arguments with "|" so that one string comparison checks order,
        // count and empty arguments. The counter tells a second call from a leftover value of the
        // first.
        run("function serverCmdFoo(%client, %a, %b, %c) {"
            "  $foo = %client @ \"|\" @ %a @ \"|\" @ %b @ \"|\" @ %c; $fooCount++; }"
            "function clientCmdShow(%a, %b) { $show = %a @ \"|\" @ %b; }");
        Con::setVariableValue("$foo", "");
        Con::setVariableValue("$fooCount", "0");
        Con::setVariableValue("$show", "");
    }
    // The pair is destroyed after this, so the global pointer must be cleared here or it would
    // outlive the connection it names.
    void TearDown() override { NetConnection::setConnectionToServer(nullptr); }

    // GoogleTest builds a new fixture for each test, so no test sees slots filled by another.
    ChannelPair mPair;
};

} // namespace

TEST(RemoteCommandEncoding, IntegersTravelAsIntegersOnlyWhenTheyReadBack) {
    struct Case {
        const char* text;
        bool integer;
    };
    // An integer is accepted when printing it gives the same text again: "07", "+5" and "-0" would
    // come back as 7, 5 and 0, so they stay text. "-2147483648" is refused although it fits an
    // S32, since its magnitude 2147483648 needs more than the 31 bits of the widest form.
    const Case cases[] = {
        {"7", true},
        {"-300", true},
        {"07", false},
        {"1e3", false},
        {"-2147483648", false},
        {"2147483647", true},
        {"2147483648", false},
        {"-0", false},
        {"0", true},
        {"+5", false},
        {"", false},
        {"12ab", false},
        {"-", false},
        {"32767", true},
        {"32768", true},
        {"-128", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        S32 value = 0;
        EXPECT_EQ(RemoteCommandEvent::asInteger(c.text, &value), c.integer);
    }
}

// Every argument comes back as it went, and integers take the width of their magnitude.
TEST_F(RemoteCommandTest, ArgumentEncodingsRoundTrip) {
    struct Case {
        const char* text;
        U32 bits; // after the 2-bit code
    };
    // Each sum is one bit, a width prefix of one or two bits, and 7, 15 or 31 bits of magnitude.
    // 127 still fits 7 bits and costs 9 in all, while 128 needs the 15-bit form and costs 18. Zero
    // marks a text that does not travel as an integer; its size is not checked.
    const Case cases[] = {
        {"7", 1 + 1 + 7},
        {"-300", 1 + 2 + 15},
        {"127", 1 + 1 + 7},
        {"128", 1 + 2 + 15},
        {"32768", 1 + 2 + 31},
        {"2147483647", 1 + 2 + 31},
        {"-2147483648", 0},
        {"07", 0},
        {"1e3", 0},
        {"", 0},
    };
    const std::string name = tagOf("Enc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* argv[] = {name.c_str(), c.text};
        RemoteCommandEvent sent(mPair.client(), 2, argv);
        U8 buffer[512];
        BitStream out(buffer, sizeof(buffer));
        sent.write(mPair.client(), &out);
        // The count, the code and slot of the command name, then the code of the argument: 5 + 2 +
        // 5 + 2 = 14 bits. The case "7" must therefore end at bit 23.
        const U32 headerBits = RemoteCommandEvent::CountBits + 2 + NetStringCache::SlotBits + 2;
        if (c.bits) {
            EXPECT_EQ(out.getBitPosition(), headerBits + c.bits);
        }
        // A second stream over the same bytes starts reading at bit 0, where the writer began.
        BitStream in(buffer, sizeof(buffer));
        RemoteCommandEvent received;
        received.unpack(mPair.server(), &in);
        // The count must hold before argument 1 is looked at, hence ASSERT and not EXPECT.
        ASSERT_EQ(received.argumentCount(), 2);
        EXPECT_STREQ(received.argument(1), c.text);
    }
}

TEST_F(RemoteCommandTest, CommandToServerCallsServerCmd) {
    run("commandToServer('Foo', 7, -300, \"07\");");
    mPair.exchange(3);
    // The server puts the id of its own connection object in front as %client. "07" keeps its zero
    // because it travelled as text.
    EXPECT_EQ(Con::getVariableValue("$foo"),
              std::to_string(mPair.server()->getId()) + "|7|-300|07");

    // The name known, it costs a slot: the command still arrives whole.
    run("commandToServer('Foo', 'tagged arg', \"\", \"1e3\");");
    mPair.exchange(3);
    EXPECT_EQ(Con::getVariableValue("$fooCount"), std::string("2"));
    const std::string foo = Con::getVariableValue("$foo");
    // A tagged argument arrives with a tag prefix before its text, and the id in it is not
    // predictable, so the test searches for pieces. The empty second argument shows as the two
    // adjacent bars before 1e3.
    EXPECT_NE(foo.find("tagged arg|"), std::string::npos) << foo;
    EXPECT_NE(foo.find("||1e3"), std::string::npos) << foo;
}

TEST_F(RemoteCommandTest, CommandToClientExpandsTaggedArguments) {
    const std::string client = std::to_string(mPair.server()->getId());
    // %1 in the tagged text is filled from the argument after it and %% becomes a single percent
    // sign. "world" is still passed on as %b, so it appears twice in the result.
    run("commandToClient(" + client + ", 'Show', 'hello %1 and %%', \"world\");");
    mPair.exchange(3);
    const std::string show = Con::getVariableValue("$show");
    // The expanded text keeps its tag prefix, which starts with the byte 1 and ends at the first
    // blank. The comparison starts behind that blank, so the id does not matter.
    const size_t blank = show.find(' ');
    ASSERT_NE(blank, std::string::npos) << show;
    EXPECT_EQ(show[0], '\x01');
    EXPECT_EQ(show.substr(blank + 1), "hello world and %|world");

    CapturedLog log;
    run("commandToClient(999999, 'Show', 1);");
    EXPECT_EQ(log.containing("ccommandToClient() - invalid client: 999999 '").size(), 1u);
}

// A client's bad names, and names of no script function, are counted on the server, never
// echoed: the count is logged at 1, 2 and 4. A server's bad names are logged by the client.
TEST_F(RemoteCommandTest, BadCommandsAreRefused) {
    CapturedLog log;
    // Double quotes make a plain string, not a tag, so this command is turned down on the sending
    // side with a log line.
    run("commandToServer(\"Foo\", 1);");
    EXPECT_EQ(log.containing("Remote Command Error - command must be a tag.").size(), 1u);
    // 'Foo%1' with "::bar" spells Foo::bar once its marker is filled in; it must be refused like
    // the name written out. The empty name and the name of no function complete the four refusals
    // counted below.
    run("commandToServer('Foo::bar', 1);"
        "commandToServer('Foo%1', \"::bar\");"
        "commandToServer('', 1);"
        "commandToServer('NoSuchCommandAnywhere', 1);");
    mPair.exchange(3);
    EXPECT_EQ(Con::getVariableValue("$fooCount"), std::string("0"));
    EXPECT_EQ(mPair.server()->refusalCount(PeerRefusals::Kind::UnknownCommand), 4u);
    // Refusals one, two and four write a line and the third does not, so four refusals give three
    // lines.
    EXPECT_EQ(log.containing("unknown remote commands refused").size(), 3u);
    for (const char* echoed : {"refused command", "Foo::bar", "NoSuchCommandAnywhere"}) {
        EXPECT_TRUE(log.containing(echoed).empty()) << echoed;
    }
    // A refused command is no connection error; the connection goes on as before.
    EXPECT_TRUE(mPair.server()->errors.empty());

    const std::string client = std::to_string(mPair.server()->getId());
    run("commandToClient(" + client + ", 'Show::x', 1);");
    mPair.exchange(3);
    EXPECT_EQ(log.containing("refused command \"Show::x\"").size(), 1u);
    // The refusal counter is for what clients send to a server; the client logs the name instead
    // and leaves its own counter at zero.
    EXPECT_EQ(mPair.client()->refusalCount(PeerRefusals::Kind::UnknownCommand), 0u);
}

// The 5-bit count has room for 31; more than 20 (and 0) are malformed.
TEST_F(RemoteCommandTest, ArgumentCountsOutsideOneToTwentyArePacketErrors) {
    for (U32 count : {0u, 21u, 25u, 31u}) {
        SCOPED_TRACE(count);
        // The zeroed buffer gives unpack defined bits if it reads beyond the count.
        U8 buffer[64] = {};
        BitStream out(buffer, sizeof(buffer));
        out.writeUnsigned(count, RemoteCommandEvent::CountBits);
        BitStream in(buffer, sizeof(buffer));
        // The packet error is shared by all connections. Without clearing it, the error from the
        // previous count would satisfy the check even if this one were accepted.
        NetConnection::clearPacketError();
        RemoteCommandEvent received;
        received.unpack(mPair.server(), &in);
        EXPECT_NE(NetConnection::getPacketError()[0], '\0');
        EXPECT_EQ(received.argumentCount(), 0);
    }
    // The last error is removed so that it does not carry over into another test.
    NetConnection::clearPacketError();
}

TEST_F(RemoteCommandTest, EchoLines) {
    registerNetVariables();
    // A command marked this way is echoed without its arguments, which keeps a password out of the
    // log. Other commands are printed in full.
    run("setExceptedServerCommandPrint(\"Secret\", 1);"
        "function serverCmdSecret(%client, %a) { $secret = %a; }");
    EXPECT_EQ(run("return getExceptedServerCommandPrint(\"Secret\");"), "1");
    EXPECT_EQ(run("return getExceptedServerCommandPrint(\"Other\");"), "0");
    Con::setVariableValue("$Net::EchoIncomingRemoteCommands", "1");
    Con::setVariableValue("$Net::EchoOutgoingRemoteCommands", "1");
    CapturedLog log;
    run("commandToServer('Secret', \"pass\"); commandToServer('Foo', 1, 2);");
    mPair.exchange(3);
    // Console variables outlive the test, so both switches go back to 0 before the checks.
    Con::setVariableValue("$Net::EchoIncomingRemoteCommands", "0");
    Con::setVariableValue("$Net::EchoOutgoingRemoteCommands", "0");
    EXPECT_EQ(log.containing("serverCmdSecret(args withheld)").size(), 1u);
    EXPECT_EQ(log.containing(std::string("serverCmdFoo(") +
                             std::to_string(mPair.server()->getId()) + ", 1, 2)")
                  .size(),
              1u);
    // Sending writes one line for each of the two commands, apart from the incoming lines checked
    // above.
    EXPECT_EQ(log.containing("sendRemoteCommand() - ").size(), 2u);
    EXPECT_EQ(log.containing(":Foo(1, 2) ").size(), 1u);
}

// This uses no fixture, so there is no pair and no handler script. Without a server connection the
// command is dropped silently, with not even a warning.
TEST(RemoteCommandWithoutServer, DoesNothing) {
    NetConnection::setConnectionToServer(nullptr);
    CapturedLog log;
    run("commandToServer('Foo', 1);");
    EXPECT_TRUE(log.lines().empty());
}

// ---- The string cache ---------------------------------------------------------------------

TEST_F(RemoteCommandTest, AKnownTagCostsFiveBitsAndTheThirtyThirdEvictsTheOldest) {
    // Both ends of the pair run in one process and share this table, so an id means the same text
    // on either side.
    TaggedStringTable* table = TaggedStringTable::get();
    NetConnection* client = mPair.client();
    std::vector<U32> ids;
    // One text more than the 32 slots, so that the last one must push another out.
    for (U32 i = 0; i < 33; ++i) {
        ids.push_back(table->intern(("cached " + std::to_string(i)).c_str()));
    }
    // Unknown: presence, known, the whole text.
    EXPECT_GT(taggedStringBits(client, ids[0]), 2u + NetStringCache::SlotBits);
    // Together with ids[0] these fill all 32 slots, so nothing has been evicted yet.
    for (U32 i = 1; i < 32; ++i) {
        taggedStringBits(client, ids[i]);
    }
    // The mappings must arrive and be acknowledged before a text can go by its slot.
    mPair.exchange(3);
    for (U32 i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        // Presence bit, known bit and slot number: 7 bits, whatever the length of the text.
        EXPECT_EQ(taggedStringBits(client, ids[i]), 2u + NetStringCache::SlotBits);
    }
    // Slot of ids[0] is now the least recently used after touching 1..31 once more.
    for (U32 i = 1; i < 32; ++i) {
        taggedStringBits(client, ids[i]);
    }
    // The slot number is found by its content, since the test does not assume the order in which
    // slots are handed out. SlotCount stands for "not found" and fails the assertion below.
    const U32 evictedSlot = [&] {
        for (U32 s = 0; s < NetStringCache::SlotCount; ++s) {
            if (client->stringCache()->sentIdAt(s) == ids[0]) {
                return s;
            }
        }
        return NetStringCache::SlotCount;
    }();
    ASSERT_LT(evictedSlot, NetStringCache::SlotCount);
    EXPECT_GT(taggedStringBits(client, ids[32]), 2u + NetStringCache::SlotBits);
    EXPECT_EQ(client->stringCache()->sentIdAt(evictedSlot), ids[32]);
    // Whole until the new mapping is acknowledged, then by slot; the evicted one goes whole.
    EXPECT_GT(taggedStringBits(client, ids[32]), 2u + NetStringCache::SlotBits);
    mPair.exchange(3);
    EXPECT_EQ(taggedStringBits(client, ids[32]), 2u + NetStringCache::SlotBits);
    EXPECT_EQ(mPair.server()->stringCache()->receivedIdAt(evictedSlot), table->intern("cached 32"));
    // Gives back the reference that each intern in the first loop took.
    for (U32 id : ids) {
        table->release(id, false);
    }
}

TEST_F(RemoteCommandTest, TaggedStringsReadBackOnThePeer) {
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 id = table->intern("read back");
    // Round 0 sends the whole text, round 1, after the exchange, the slot. The reader must give
    // the same text for both forms.
    for (U32 round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        U8 buffer[512];
        BitStream out(buffer, sizeof(buffer));
        mPair.client()->writeTaggedString(out, id);
        // Id 0 stands for no string. Reading it back right after the text also shows that the
        // reader stopped at exactly the bit where the writer did.
        mPair.client()->writeTaggedString(out, 0);
        BitStream in(buffer, sizeof(buffer));
        const U32 read = mPair.server()->readTaggedString(in);
        EXPECT_STREQ(table->textOf(read), "read back");
        EXPECT_EQ(mPair.server()->readTaggedString(in), 0u);
        // The id from readTaggedString is released by the caller, once for each read.
        table->release(read, false);
        mPair.exchange(3);
    }
    table->release(id, false);
}

// Each new text a peer sends replaces the text of its slot, which is freed.
TEST_F(RemoteCommandTest, EndlessNewTextsLeaveTheTableFlat) {
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 liveBefore = table->liveCount();
    U32 entriesAfterWarmUp = 0;
    for (U32 i = 0; i < 100000; ++i) {
        U8 buffer[128];
        BitStream out(buffer, sizeof(buffer));
        // The event's payload is written by hand, slot first and then the text, so no sending
        // cache limits what arrives. The slots are used in turn: text 32 lands in slot 0 again and
        // replaces text 0.
        out.writeUnsigned(i % NetStringCache::SlotCount, NetStringCache::SlotBits);
        out.writeSizedString(("peer text " + std::to_string(i)).c_str());
        BitStream in(buffer, sizeof(buffer));
        NetStringEvent event;
        event.unpack(mPair.server(), &in);
        event.process(mPair.server());
        // By now each slot has been refilled about 31 times, so the table has reached its working
        // size. The other 99,000 texts must reuse freed entries and add none.
        if (i == 1000) {
            entriesAfterWarmUp = table->entryCount();
        }
    }
    EXPECT_LE(table->liveCount(), liveBefore + NetStringCache::SlotCount);
    EXPECT_EQ(table->entryCount(), entriesAfterWarmUp);
    // Switching the cache off releases the texts it still holds, and the live count returns
    // exactly to where it began.
    mPair.server()->setStringCacheEnabled(false);
    EXPECT_EQ(table->liveCount(), liveBefore);
}

// MessageVector: what spectators are told and when (also when they leave or join inside a
// message, and when an embedded vector ends), the script methods and their refusals, and
// the dump file's bytes.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "gui/messageVector.h"
#include "support/capturedLog.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

// A spectator writing "code:index" for every message; it can act inside its callback.
struct Recorder {
    // Set by listen, or by the spectator that brings this one in through joinOther; hear goes
    // through it to register and unregister.
    MessageVector* vector = nullptr;
    std::string heard;
    Recorder* leaveOther = nullptr;
    Recorder* joinOther = nullptr;
    bool leaveSelf = false;

    // Static, so the vector can hold it as a plain function, with the Recorder travelling as
    // userData. In the expected strings below, code 0 is a line inserted, 1 a line deleted, 2 the
    // vector's end and 3 a clear, so "0:1" reads as a line inserted at index 1.
    static void hear(void* userData, MessageVector::MessageCode code, U32 index) {
        auto* self = static_cast<Recorder*>(userData);
        self->heard += (self->heard.empty() ? "" : " ") + std::to_string(S32(code)) + ":" +
                       std::to_string(index);
        // Works once: with the pointer left set, the next message would unregister the same
        // spectator again, which the vector logs as an error.
        if (self->leaveOther) {
            self->vector->unregisterSpectator(self->leaveOther);
            self->leaveOther = nullptr;
        }
        // The other's vector is set before it registers, because registering sends it the existing
        // lines at once and its own callback may need the pointer.
        if (self->joinOther) {
            Recorder* other = self->joinOther;
            self->joinOther = nullptr;
            other->vector = self->vector;
            self->vector->registerSpectator(&Recorder::hear, other);
        }
        // The flag is dropped before leaving. With delete messages on, unregistering calls hear
        // again for this same recorder, and a flag still set would make it leave again from inside
        // that call.
        if (self->leaveSelf) {
            self->leaveSelf = false;
            self->vector->unregisterSpectator(self);
        }
    }
    // The pointer comes first, since a vector that already holds lines calls hear from within
    // registerSpectator.
    void listen(MessageVector& to) {
        vector = &to;
        to.registerSpectator(&Recorder::hear, this);
    }
};

class MessageVectorTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        eval("new MessageVector(Chat);");
        mVector = dynamic_cast<MessageVector*>(Sim::lookupObject("Chat"));
        ASSERT_TRUE(mVector);
    }

    // The vector lives outside the GUI groups the base deletes.
    void TearDown() override {
        // The guard is for the test that deletes Chat itself; by then mVector points at nothing
        // usable, so the object is looked up by name.
        eval("if (isObject(Chat)) Chat.delete();");
        GuiTest::TearDown();
    }

    // Binary mode keeps each "\r\n" as written. A file that does not open gives an empty string,
    // which matches none of the expected dumps.
    static std::string fileBytes(const char* path) {
        std::ifstream file(path, std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    MessageVector* mVector = nullptr;
};

} // namespace

TEST_F(MessageVectorTest, SpectatorsHearChangesAsSendMessagesAllows) {
    struct Case {
        const char* script;
        bool send;
        const char* heard;
    };
    // With three lines and sending on, a clear reports the lines from the back, "1:2 1:1 1:0", and
    // then "3:0"; with sending off only "3:0" is left. The switch does not hold back inserts, and
    // a changed tag is not announced at all.
    const Case cases[] = {
        {"Chat.popFrontLine();", false, ""},  {"Chat.popFrontLine();", true, "1:0"},
        {"Chat.popBackLine();", true, "1:2"}, {"Chat.clear();", true, "1:2 1:1 1:0 3:0"},
        {"Chat.clear();", false, "3:0"},      {"Chat.insertLine(1, \"x\");", false, "0:1"},
        {"Chat.setLineTag(0, 9);", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case starts from the same three lines, whatever the case before it removed or
        // added.
        eval("Chat.clear(); Chat.pushBackLine(a, 1); Chat.pushBackLine(b, 2);"
             "Chat.pushBackLine(c, 3);");
        eval(std::string("Chat.sendMessages(") + (c.send ? "true" : "0") + ");");
        Recorder recorder;
        recorder.listen(*mVector);
        // Joining has just replayed the three lines as "0:0 0:1 0:2"; dropping that leaves only
        // what the case's script causes.
        recorder.heard.clear();
        eval(c.script);
        EXPECT_EQ(recorder.heard, c.heard);
        // Comes after the comparison, because leaving with sending on adds delete messages to
        // heard. It can't be left out: the recorder is a local, and the vector would keep a
        // pointer to it beyond this round.
        mVector->unregisterSpectator(&recorder);
    }
}

TEST_F(MessageVectorTest, ANewSpectatorHearsEveryLineOnceAndLeavingTellsOnlyIt) {
    eval("Chat.pushBackLine(a, 1); Chat.pushBackLine(b, 2);");
    Recorder first;
    Recorder second;
    first.listen(*mVector);
    EXPECT_EQ(first.heard, "0:0 0:1");
    // Registering the same callback and recorder again neither replays the lines nor adds a second
    // entry.
    first.listen(*mVector);
    EXPECT_EQ(first.heard, "0:0 0:1");
    second.listen(*mVector);
    // From here a leaving spectator is told that each line goes, last line first, though the lines
    // stay in the vector.
    mVector->setSendDeleteMessages(true);
    first.heard.clear();
    second.heard.clear();
    mVector->unregisterSpectator(&second);
    EXPECT_EQ(second.heard, "1:1 1:0");
    EXPECT_EQ(first.heard, "");
    // The capture starts after the successful leave, so the one entry found belongs to the second,
    // refused attempt.
    CapturedLog log;
    mVector->unregisterSpectator(&second);
    EXPECT_EQ(log.containing("tried to unregister a spectator that isn't subscribed!").size(), 1u);
    mVector->unregisterSpectator(&first);
}

TEST_F(MessageVectorTest, SpectatorsMayLeaveOrJoinInsideAMessage) {
    Recorder first;
    Recorder second;
    Recorder third;
    first.listen(*mVector);
    second.listen(*mVector);
    first.leaveOther = &second;
    first.joinOther = &third;
    eval("Chat.pushBackLine(a, 1);");
    EXPECT_EQ(first.heard, "0:0");
    EXPECT_EQ(second.heard, "");
    EXPECT_EQ(third.heard, "0:0");
    // The recorder writes the message down before it leaves, so "0:1" is still heard and only the
    // line after it is missed.
    third.leaveSelf = true;
    eval("Chat.pushBackLine(b, 1);");
    EXPECT_EQ(third.heard, "0:0 0:1");
    eval("Chat.pushBackLine(c, 1);");
    EXPECT_EQ(third.heard, "0:0 0:1");
    EXPECT_EQ(first.heard, "0:0 0:1 0:2");
    mVector->unregisterSpectator(&first);
    mVector->unregisterSpectator(&third);
}

TEST_F(MessageVectorTest, AVectorsEndIsAnnouncedWhetherRemovedOrDestroyedEmbedded) {
    Recorder removed;
    removed.listen(*mVector);
    eval("Chat.pushBackLine(a, 1); Chat.pushBackLine(b, 1); Chat.sendMessages(1);");
    removed.heard.clear();
    // Destroys the object behind mVector, so nothing below may use it. The lines are announced
    // from the back, then the end as "2:0".
    mVector->deleteSelf();
    EXPECT_EQ(removed.heard, "1:1 1:0 2:0");

    // Declared outside the block so that it outlives the vector, whose destructor still calls it.
    // That vector never had sending turned on, so its end comes without a delete message for the
    // line.
    Recorder embedded;
    {
        MessageVector vector;
        vector.pushBackLine("a", 1, 0);
        embedded.listen(vector);
    }
    EXPECT_EQ(embedded.heard, "0:0 2:0");
}

TEST_F(MessageVectorTest, ScriptMethodsReadAndRefuseAsTheyShould) {
    struct Case {
        const char* script;
        const char* result;
        // Null means the log is not looked at, not that it has to be empty.
        const char* logged;
    };
    // With three lines, index 3 is a valid place to insert, at the end, but not a line to delete
    // or read. Tags are listed once each in order of first appearance: tags 5, 3, 5, 7, 5 give "5
    // 3 7". A search by tag finds the first match, so tag 5 gives index 0.
    const Case cases[] = {
        {"return Chat.insertLine(3, d);", "1", nullptr},
        {"return Chat.insertLine(5, d);", "0", nullptr},
        {"return Chat.insertLine(-1, d);", "0", nullptr},
        {"return Chat.deleteLine(3);", "0", nullptr},
        {"return Chat.deleteLine(-1);", "0", nullptr},
        {"Chat.deleteLine(0); return Chat.getLineText(0);", "bb", nullptr},
        {"return Chat.getLineTags();", "5 3", nullptr},
        {"Chat.pushBackLine(x, 7); Chat.pushBackLine(y, 5); return Chat.getLineTags();", "5 3 7",
         nullptr},
        {"return Chat.getLineText(3);", "", "MessageVector::getLineText(con): out of bounds line"},
        {"return Chat.getLineTag(3);", "0", "MessageVector::getLineTag(): out of bounds line"},
        {"Chat.setLineTag(3, 1); return Chat.getLineTags();", "5 3",
         "MessageVector::setLineTag(): out of bounds line"},
        {"return Chat.getLineIndexByTag(5);", "0", nullptr},
        {"return Chat.getLineIndexByTag(4);", "-1", nullptr},
        {"return Chat.getLineTextByTag(3);", "bb", nullptr},
        {"return Chat.getLineTextByTag(4);", "", nullptr},
        // Lengths 5, 1 and 2 stripped: the oldest two raw, the newest two stripped.
        {"return Chat.getLongestLineLength(2, false);", "5", nullptr},
        {"return Chat.getLongestLineLength(2);", "2", nullptr},
        {"return Chat.getLongestLineLength(0, false);", "0", nullptr},
        {"return Chat.getLongestLineLength();", "5", nullptr},
        {"return Chat.getLineTime(-1);", "0", nullptr},
        {"return Chat.getTagTime(4);", "0", nullptr},
        {"Chat.clear(); return Chat.getYoungestLineAge();", "-1", nullptr},
        {"Chat.clear(); return Chat.popBackLine();", "0",
         "MessageVector::popBackLine(): underflow"},
        {"Chat.clear(); return Chat.popFrontLine();", "0",
         "MessageVector::popFrontLine(): underflow"},
        {"Chat.clear(); return Chat.getLineTags();", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        eval("Chat.clear(); Chat.pushBackLine(\"aaaaa\", 5); Chat.pushBackLine(\"bb\", 3);"
             "Chat.pushBackLine(\"<b>cc\", 5);");
        CapturedLog log;
        EXPECT_EQ(eval(c.script), c.result);
        if (c.logged) {
            EXPECT_EQ(log.containing(c.logged).size(), 1u);
        }
    }
}

TEST_F(MessageVectorTest, TheDumpWritesTheFullCountAndTheNewestLinesEscapedWithoutMarkup) {
    struct Case {
        const char* setup;
        const char* call;
        const char* bytes;
    };
    // In the first case only the newest line is asked for, yet the count says 2, the lines the
    // vector holds. Each line is written as tag, space and text, with the mark-up taken out, so
    // "new<b>est" under tag 4 becomes "4 newest". Without a header the file starts at the count.
    const Case cases[] = {
        {"Chat.pushBackLine(\"first\", 3); Chat.pushBackLine(\"new<b>est\", 4);",
         "Chat.dumpToFile(\"chat/dump.txt\", \"Head\", 1);", "Head\r\n2\r\n4 newest\r\n"},
        {"Chat.pushBackLine(\"a\\tb\", 3);", "Chat.dumpToFile(\"chat/dump.txt\");",
         "1\r\n3 a\\tb\r\n"},
        {"Chat.pushBackLine(\"\", \"-2147483648\");", "Chat.dumpToFile(\"chat/dump.txt\");",
         "1\r\n-2147483648 \r\n"},
        // Every character needing its longest escape still fits.
        {"Chat.pushBackLine(\"\\x08\\x08\\x08\", 1);", "Chat.dumpToFile(\"chat/dump.txt\");",
         "1\r\n1 \\x08\\x08\\x08\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        eval("Chat.clear();");
        eval(c.setup);
        CapturedLog log;
        eval(c.call);
        EXPECT_EQ(log.containing("Dumping message vector Chat to chat/dump.txt...").size(), 1u);
        // The whole file is compared, so anything left from the previous case's dump would show.
        EXPECT_EQ(fileBytes("chat/dump.txt"), c.bytes);
    }
    // The file goes only where files may be written.
    EXPECT_FALSE(mVector->dumpToFile("../dump.txt", nullptr, -1, false));
    EXPECT_FALSE(mVector->dumpToFile("/tmp/dump.txt", nullptr, -1, false));
}

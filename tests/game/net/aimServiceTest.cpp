// Instant messaging through the kit's session over the sample's messaging service, a real
// program on 127.0.0.1: two members sign on and see each other's presence, exchange
// messages both ways and see one go away and sign off; refused sign-ons, a service that
// ends under its members, no service at all, bad lines from a service, and the line form.
#include "game/net/accServiceSession.h"
#include "game/net/imServiceLines.h"
#include "game/net/winAIMSession.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "support/capturedLog.h"
#include "localServer/localListening.h"
#include "support/scriptRun.h"
#include "support/serviceProcess.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Tests the script's aim functions together with the kit session beneath them, against a service
// in a process of its own or one played by the test over a socket. The script's member is the
// shared WinAIMSession, whose callbacks write to $aimLog; a second member is an OtherMember, whose
// session reports to a RecordingSink. Events arrive only when a session is pumped, so the tests
// wait through pumpUntil, which serves both members until a condition holds or WaitMs milliseconds
// pass. The service's address has to be in its console variable before a session is opened.
constexpr int WaitMs = 5000;

// The service on a port of the system's choice, watching this process.
class ImService {
public:
    explicit ImService(const std::string& buddies)
        : mProcess({ENV_SAMPLE_IM_SERVER, "--port", "0", "--buddies", buddies, "--watch",
                    std::to_string(getpid())}),
          mAddress(mProcess.address()) {}
    // "127.0.0.1:<port>", from the line the service writes first; "" when it wrote none.
    const std::string& address() const { return mAddress; }
    ServiceProcess& process() { return mProcess; }

private:
    // Has to stay ahead of mAddress: members are initialized in the order of their declaration,
    // and the address is read from the running process.
    ServiceProcess mProcess;
    std::string mAddress;
};

std::string accNarrow(const std::u16string& text) {
    return Acc::toNarrow(text);
}

// What a kit session raises, as "state:N ", "user:NAME:STATE " and "im:FROM:TEXT ".
class RecordingSink : public Acc::EventSink {
public:
    // Each known event adds one record that ends in a space, so a search for "state:5 " cannot
    // match "state:500 "; other events are ignored. The state number is argument 1, the user
    // argument 2 and the message argument 3, and at() throws if an event carries fewer.
    void invoke(S32 eventId, const std::vector<Acc::EventArgument>& arguments) override {
        std::u16string name;
        S32 state = 0;
        std::u16string text;
        if (eventId == Acc::EventStateChange) {
            log += "state:" + std::to_string(arguments.at(1).number) + " ";
        } else if (eventId == Acc::EventUserChange) {
            arguments.at(2).user->getName(name);
            arguments.at(2).user->getProperty(Acc::UserPropertyState, state);
            log += "user:" + accNarrow(name) + ":" + std::to_string(state) + " ";
        } else if (eventId == Acc::EventImReceived) {
            arguments.at(2).user->getName(name);
            arguments.at(3).im->getConvertedText("text/plain", text);
            log += "im:" + accNarrow(name) + ":" + accNarrow(text) + " ";
        }
    }
    std::string log;
};

// A second member beside the script's: a kit session of its own.
struct OtherMember {
    // Opens the session at once, so the service's address must be set before. A failed open is
    // only recorded as a failure, which is why the session is checked before it is used.
    explicit OtherMember(const std::string& name) {
        EXPECT_GE(Acc::openServiceSession(session), 0);
        if (session) {
            U32 cookie = 0;
            // The sink is attached before the caller can sign on, so it hears the first state
            // change too.
            session->advise(&sink, cookie);
            session->setIdentity(Acc::toWide(name.c_str()));
        }
    }
    std::shared_ptr<Acc::Session> session;
    RecordingSink sink;
};

// Runs both members' pumps until done answers true; false when WaitMs pass first.
bool pumpUntil(const std::function<bool()>& done, OtherMember* other = nullptr) {
    // The steady clock is not moved by changes of the system time, so the wait keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    // The condition is asked before anything is pumped, and the deadline counts only after a false
    // answer, so what the last pass brought in is still seen.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        run("aimCheckMessages();");
        if (other && other->session) {
            other->session->dispatchPendingEvent();
        }
        // Gives the service's process time to answer; at 5 ms a pass, WaitMs allows at most about
        // 1000 passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Looks for the part anywhere in the text, so it says nothing about how often or in what order
// records came; the tests compare whole logs for that.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string scriptLog() {
    return run("return $aimLog;");
}

class AimServiceTest : public testing::Test {
protected:
    void SetUp() override {
        // The session outlives a test unless destroyed, and a fresh one is needed for the next
        // service address to count.
        WinAIMSession::destroy();
        // Drops a factory another test may have installed, so that sessions here talk to the
        // service.
        Acc::setSessionFactory(nullptr);
        // The script logs in the same form as RecordingSink. The buddy callback gets only an
        // index, so it looks up the name and state itself, and the log shows them as they are at
        // the time of the call.
        run("$aimLog = \"\";"
            "function onAimStateChange(%s) { $aimLog = $aimLog @ \"state:\" @ %s @ \" \"; }"
            "function onBuddyStateChange(%i) { $aimLog = $aimLog @ \"buddy:\" @ "
            "aimGetBuddyName(%i) @ \":\" @ aimGetBuddyState(%i) @ \" \"; }"
            "function onAIMReceive(%n, %t) { $aimLog = $aimLog @ \"im:\" @ %n @ \":\" @ %t @ "
            "\" \"; }");
    }
    void TearDown() override {
        WinAIMSession::destroy();
        Con::setVariableValue("$Pref::IM::ServiceAddress", "");
    }
    void useService(const ImService& service) {
        // An empty address means the service never wrote its first line; this reports it here and
        // not as a sign-on that times out.
        ASSERT_NE(service.address(), "");
        Con::setVariableValue("$Pref::IM::ServiceAddress", service.address().c_str());
    }
    // Searches everything logged since $aimLog was last emptied, so a part that is already there
    // answers true without a wait.
    bool scriptSaw(const std::string& part, OtherMember* other = nullptr) {
        return pumpUntil([&] { return contains(scriptLog(), part); }, other);
    }
};

} // namespace

TEST_F(AimServiceTest, MembersSeeEachOtherComeAndGoAndMessageBothWays) {
    ImService service("Alice,Bob,text");
    useService(service);
    run("aimConnect(\"Alice\", \"alice's secret\");");
    ASSERT_TRUE(scriptSaw("state:500 ")) << scriptLog();
    // The roster but the member's own name, "text" left out by the session.
    EXPECT_EQ(run("return aimBuddyCount();"), "1");
    EXPECT_EQ(run("return aimGetBuddyName(0);"), "Bob");
    EXPECT_EQ(run("return aimGetBuddyState(0);"), "0");
    // Here 0 means signed on and 1 signed off, the reverse of the buddy states, where 0 is
    // offline, 1 online and 2 away.
    EXPECT_EQ(run("return aimGetState();"), "0");

    OtherMember bob("Bob");
    ASSERT_GE(bob.session->signOn(Acc::toWide("bob's secret")), 0);
    ASSERT_TRUE(pumpUntil([&] { return contains(bob.sink.log, "state:500 "); }, &bob));
    ASSERT_TRUE(scriptSaw("buddy:Bob:1 ", &bob)) << scriptLog();
    std::shared_ptr<Acc::BuddyList> list;
    std::shared_ptr<Acc::Group> group;
    std::shared_ptr<Acc::User> first;
    S32 groups = 0;
    S32 buddies = 0;
    S32 state = -1;
    std::u16string name;
    ASSERT_GE(bob.session->getBuddyList(list), 0);
    list->getGroupCount(groups);
    ASSERT_EQ(groups, 1);
    list->getGroupByIndex(0, group);
    group->getBuddyCount(buddies);
    EXPECT_EQ(buddies, 2) << "Alice and the roster's \"text\"";
    group->getBuddyByIndex(0, first);
    first->getName(name);
    first->getProperty(Acc::UserPropertyState, state);
    EXPECT_EQ(accNarrow(name), "Alice");
    EXPECT_EQ(state, Acc::UserStateOnline);

    // Tabs, newlines, backslashes and a Windows-1252 letter cross the line form unchanged.
    run("aimSend(\"Bob\", \"hello\\tBob\\\\n \\xe9\");");
    ASSERT_TRUE(pumpUntil([&] { return contains(bob.sink.log, "im:"); }, &bob));
    EXPECT_TRUE(contains(bob.sink.log, "im:Alice:hello\tBob\\n \xe9 ")) << bob.sink.log;
    std::shared_ptr<Acc::ImSession> toAlice;
    std::shared_ptr<Acc::Im> im;
    ASSERT_GE(bob.session->createImSession(Acc::toWide("Alice"), 0, toAlice), 0);
    ASSERT_GE(bob.session->createIm(Acc::toWide("hi Alice"), "text/plain", im), 0);
    ASSERT_GE(toAlice->sendIm(im), 0);
    ASSERT_TRUE(scriptSaw("im:Bob:hi Alice ", &bob)) << scriptLog();

    // Setting an away message is enough to change the member's presence; no separate state is set.
    bob.session->setProperty(Acc::SessionPropertyAwayMessage, Acc::toWide("at lunch"));
    ASSERT_TRUE(scriptSaw("buddy:Bob:2 ", &bob)) << scriptLog();
    bob.session->signOff();
    ASSERT_TRUE(pumpUntil([&] { return contains(bob.sink.log, "state:0 "); }, &bob));
    ASSERT_TRUE(scriptSaw("buddy:Bob:0 ", &bob)) << scriptLog();
    // The whole logs are compared, so a repeated, extra or misplaced callback fails too. Bob's has
    // no "user:" record, since Alice was online before him and he found her state in his buddy
    // list.
    EXPECT_EQ(scriptLog(), "state:500 buddy:Bob:1 im:Bob:hi Alice buddy:Bob:2 buddy:Bob:0 ");
    EXPECT_EQ(bob.sink.log, "state:500 im:Alice:hello\tBob\\n \xe9 state:0 ");

    run("aimDisconnect();");
    EXPECT_EQ(run("return aimGetState();"), "1");
}

TEST_F(AimServiceTest, ARefusedSignOnLeavesTheMemberOffline) {
    ImService service("");
    useService(service);
    OtherMember bob("Bob");
    // The first sign-on fixes the password that belongs to the name for as long as this service
    // runs, which both cases below rely on.
    ASSERT_GE(bob.session->signOn(Acc::toWide("first")), 0);
    ASSERT_TRUE(pumpUntil([&] { return contains(bob.sink.log, "state:500 "); }, &bob));
    struct Case {
        const char* what;
        bool bobOnline;
        const char* password;
    };
    // The order matters: the first case needs Bob still online, and the second signs him off. Each
    // leaves one ground for refusal, as the first gives the right password and the second a name
    // that is free.
    const Case cases[] = {
        {"the name is signed on elsewhere", true, "first"},
        {"a password other than the name's first", false, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bobOnline) {
            bob.session->signOff();
            ASSERT_TRUE(pumpUntil([&] { return contains(bob.sink.log, "state:0 "); }, &bob));
        }
        // A fresh session and an empty log for each case, so that the single "state:0 " below can
        // only come from this sign-on and no "state:500 " went before it.
        WinAIMSession::destroy();
        run("$aimLog = \"\";");
        Con::evaluateFormatted("aimConnect(\"Bob\", \"%s\");", c.password);
        ASSERT_TRUE(scriptSaw("state:0 ", &bob)) << scriptLog();
        EXPECT_EQ(scriptLog(), "state:0 ");
        EXPECT_EQ(run("return aimGetState();"), "1");
        EXPECT_EQ(run("return aimBuddyCount();"), "0");
    }
}

TEST_F(AimServiceTest, AServiceThatEndsLeavesItsMembersOffline) {
    ImService service("Bob");
    useService(service);
    run("aimConnect(\"Alice\", \"secret\");");
    ASSERT_TRUE(scriptSaw("state:500 ")) << scriptLog();
    // The script never disconnects here; its member goes offline because the service closes down
    // in good order, with exit status 0.
    service.process().signal(SIGTERM);
    ASSERT_EQ(service.process().exitStatus(5), 0);
    ASSERT_TRUE(scriptSaw("state:0 ")) << scriptLog();
    EXPECT_EQ(run("return aimGetState();"), "1");
    // Starts after the sign-off was seen, so only what the send itself logs is counted.
    CapturedLog log;
    run("aimSend(\"Bob\", \"anyone there?\");");
    EXPECT_EQ(log.containing("WinAIMSession").size(), 0u) << "the send fails quietly";
}

TEST_F(AimServiceTest, WithNoServiceTheKitIsUnavailable) {
    std::string address;
    {
        // Started and ended at once to get a port that was just in use and now has nobody
        // listening, so the connection is refused without a wait.
        ImService ended("");
        address = ended.address();
    }
    ASSERT_NE(address, "");
    Con::setVariableValue("$Pref::IM::ServiceAddress", address.c_str());
    CapturedLog log;
    run("aimConnect(\"Alice\", \"secret\");");
    EXPECT_EQ(log.containing("WinAIMSession Failed to initPrefs!  hr=0x80040154").size(), 1u);
    // The password must not show up in the log when the connection fails.
    EXPECT_EQ(log.containing("secret").size(), 0u);
    EXPECT_FALSE(WinAIMSession::get()->isActive());
    EXPECT_EQ(run("return aimGetState();"), "1");
}

// The test is the service here: what it sends is read in order, bad records are dropped and
// logged, and a line too long ends the connection, which reads as offline.
TEST_F(AimServiceTest, BadRecordsFromTheServiceAreDroppedAndLogged) {
    unsigned port = 0;
    const int listening = listenOn(port);
    ASSERT_GE(listening, 0);
    Con::setVariableValue("$Pref::IM::ServiceAddress",
                          ("127.0.0.1:" + std::to_string(port)).c_str());
    run("aimConnect(\"Alice\", \"pw\");");
    // Accepting only after aimConnect has returned works because the system completes the
    // connection in the listening queue; it also means aimConnect must not wait for an answer.
    const int member = accept(listening, nullptr, nullptr);
    ASSERT_GE(member, 0);
    char arrived[64] = {};
    // The whole record is 16 bytes: "signon", a tab, "Alice", a tab, "pw" and the newline make 6 +
    // 1 + 5 + 1 + 2 + 1. One byte less than the array is read, which leaves its last byte as the
    // terminator.
    EXPECT_EQ(recv(member, arrived, sizeof(arrived) - 1, 0), 16);
    EXPECT_STREQ(arrived, "signon\tAlice\tpw\n");
    CapturedLog log;
    // Three bad records come first: a state that is no number, an unknown word and an escape the
    // line form does not have. The good ones after them show that a bad record does not end the
    // connection.
    const std::string lines = "state\tfive\nnonsense\nim\tBob\tbad \\x escape\n"
                              "buddy\tBuddies\tBob\nstate\t500\nim\tBob\thi\n";
    // With MSG_NOSIGNAL a connection closed by the session makes send fail, where otherwise
    // SIGPIPE would end the test program.
    ASSERT_EQ(send(member, lines.data(), lines.size(), MSG_NOSIGNAL), ssize_t(lines.size()));
    // Waits for the last record sent; records are handled in order, so the counts below are final
    // by then.
    ASSERT_TRUE(scriptSaw("im:Bob:hi ")) << scriptLog();
    EXPECT_EQ(scriptLog(), "state:500 im:Bob:hi ");
    EXPECT_EQ(log.containing("AccServiceSession::dispatch: bad record").size(), 3u);
    EXPECT_EQ(log.containing("AccServiceSession::receive: bad escape").size(), 1u);
    // One byte over the limit and without a newline, so the session cannot go on waiting for the
    // line's end.
    const std::string endless(ImServiceLines::MaxLineBytes + 1, 'x');
    ASSERT_EQ(send(member, endless.data(), endless.size(), MSG_NOSIGNAL), ssize_t(endless.size()));
    ASSERT_TRUE(scriptSaw("state:0 ")) << scriptLog();
    EXPECT_EQ(
        log.containing("AccServiceSession::receive: a line of the service is too long").size(), 1u);
    EXPECT_EQ(run("return aimGetState();"), "1");
    close(member);
    close(listening);
}

TEST(ImServiceLines, FieldsCrossTheLineFormAndBadLinesAreRefused) {
    struct Case {
        std::vector<std::string> fields;
        const char* line;
    };
    // The second case holds both a backslash followed by n and a real newline: the backslash is
    // doubled and the newline becomes an escape, so the two stay apart. In the third the tab
    // remains after "away", which is how an empty field differs from none.
    const Case cases[] = {
        {{"im", "Bob", "two\twords"}, "im\tBob\ttwo\\twords\n"},
        {{"im", "Bob", "a\\n is not\na newline"}, "im\tBob\ta\\\\n is not\\na newline\n"},
        {{"away", ""}, "away\t\n"},
        {{"signoff"}, "signoff\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ImServiceLines::encode(c.fields), c.line);
        std::string buffer = c.line;
        std::vector<std::string> lines;
        ASSERT_TRUE(ImServiceLines::takeLines(buffer, lines));
        ASSERT_EQ(lines.size(), 1u);
        std::vector<std::string> fields;
        ASSERT_TRUE(ImServiceLines::decode(lines[0], fields));
        EXPECT_EQ(fields, c.fields);
    }
    std::vector<std::string> fields;
    // The first ends in a backslash with nothing after it, the second has an unknown letter after
    // one.
    for (const char* bad : {"im\tBob\tend\\", "im\tBob\t\\x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ImServiceLines::decode(bad, fields));
    }
    std::string partial = "state\t500\nuser\tBo";
    std::vector<std::string> lines;
    EXPECT_TRUE(ImServiceLines::takeLines(partial, lines));
    // The finished line is handed over without its newline and taken out of the buffer, so the
    // next bytes received can simply be appended.
    EXPECT_EQ(lines, std::vector<std::string>{"state\t500"});
    EXPECT_EQ(partial, "user\tBo") << "the rest waits for its newline";
    std::string endless(ImServiceLines::MaxLineBytes + 1, 'x');
    EXPECT_FALSE(ImServiceLines::takeLines(endless, lines));
    S32 number = 0;
    EXPECT_TRUE(ImServiceLines::parseNumber("500", number));
    EXPECT_EQ(number, 500);
    // Each breaks another rule: no digits, something after them, a space before them, and a value
    // beyond the S32 maximum of 2147483647.
    for (const char* bad : {"", "5x", " 5", "99999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ImServiceLines::parseNumber(bad, number));
    }
}

// Instant messaging over a kit of the test's own: the script functions, the state codes,
// the buddy list, one IM session per correspondent, received messages and the pump.
#include "game/net/winAIMSession.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Copies character by character without any decoding, which is exact for the ASCII text used in
// these tests.
std::u16string widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string narrowed16(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

struct FakeUser : Acc::User {
    FakeUser(std::string name, S32 state) : name(std::move(name)), state(state) {}
    S32 getName(std::u16string& out) override {
        out = widened(name);
        return 0;
    }
    S32 getProperty(S32 property, S32& value) override {
        // Any property but the state fails, and so does the state once failProperty is set. The
        // caller's value is left untouched in that case.
        if (property != Acc::UserPropertyState || failProperty) {
            return Acc::ResultFailed;
        }
        value = state;
        return 0;
    }
    std::string name;
    S32 state;
    bool failProperty = false;
};

struct FakeIm : Acc::Im {
    explicit FakeIm(std::u16string text) : text(std::move(text)) {}
    S32 getConvertedText(const char* contentType, std::u16string& out) override {
        // Another content type is no error: the call succeeds and gives an empty text.
        out = std::string(contentType) == "text/plain" ? text : u"";
        return 0;
    }
    std::u16string text;
};

// Declared ahead because the kit and its IM sessions refer to each other.
struct FakeKit;

struct FakeImSession : Acc::ImSession {
    FakeImSession(FakeKit* kit, std::string name) : kit(kit), name(std::move(name)) {}
    S32 sendIm(const std::shared_ptr<Acc::Im>& im) override;
    // Not owned. The fixture holds the kit and destroys the program's session before letting the
    // kit go.
    FakeKit* kit;
    std::string name;
};

struct FakeGroup : Acc::Group {
    S32 getBuddyCount(S32& count) override {
        count = S32(buddies.size());
        return 0;
    }
    S32 getBuddyByIndex(S32 index, std::shared_ptr<Acc::User>& buddy) override {
        // An index at or beyond the reported count throws instead of reading past the end.
        buddy = buddies.at(index);
        return 0;
    }
    std::vector<std::shared_ptr<FakeUser>> buddies;
};

struct FakeBuddyList : Acc::BuddyList {
    S32 getGroupCount(S32& count) override {
        count = S32(groups.size());
        return 0;
    }
    S32 getGroupByIndex(S32 index, std::shared_ptr<Acc::Group>& group) override {
        group = groups.at(index);
        return 0;
    }
    std::vector<std::shared_ptr<FakeGroup>> groups;
};

struct FakePreferences : Acc::Preferences {
    S32 setClientInfo(const std::u16string& text) override {
        info = narrowed16(text);
        return 0;
    }
    std::string info;
};

// The kit's session: records what the program asks, queues the events the test raises.
struct FakeKit : Acc::Session {
    S32 advise(Acc::EventSink* to, U32& cookie) override {
        // The sink is kept for dispatchPendingEvent(), which delivers every event through it.
        sink = to;
        cookie = 7;
        return 0;
    }
    S32 getPreferences(std::shared_ptr<Acc::Preferences>& out) override {
        out = preferences;
        return 0;
    }
    S32 setIdentity(const std::u16string& name) override {
        identity = narrowed16(name);
        return 0;
    }
    S32 signOn(const std::u16string& secret) override {
        password = narrowed16(secret);
        return 0;
    }
    S32 signOff() override {
        ++signOffs;
        return failSignOff ? Acc::ResultFailed : 0;
    }
    S32 createImSession(const std::u16string& name, S32 type,
                        std::shared_ptr<Acc::ImSession>& session) override {
        // Recorded as name and type, for example "bob/0", so a test can tell how many sessions
        // were made and for whom.
        imSessionsMade.push_back(narrowed16(name) + "/" + std::to_string(type));
        session = std::make_shared<FakeImSession>(this, narrowed16(name));
        return 0;
    }
    S32 createIm(const std::u16string& text, const char* contentType,
                 std::shared_ptr<Acc::Im>& im) override {
        // Runs for each message the program creates, so every sending test checks the content type
        // too.
        EXPECT_STREQ(contentType, "text/plain");
        im = std::make_shared<FakeIm>(text);
        return 0;
    }
    S32 setProperty(S32 property, const std::u16string& value) override {
        // Recorded as number and text, as in "7=out to lunch".
        properties.push_back(std::to_string(property) + "=" + narrowed16(value));
        return 0;
    }
    S32 getBuddyList(std::shared_ptr<Acc::BuddyList>& list) override {
        list = buddyList;
        return 0;
    }
    // Delivers at most one event per call and returns false once the queue is empty. advise() must
    // have been called before an event is dispatched, since the sink is null until then.
    bool dispatchPendingEvent() override {
        if (events.empty()) {
            return false;
        }
        // The event is copied and removed before it is delivered. A reference would dangle after
        // pop_front(), and a handler that dispatches again would otherwise get the same event
        // twice.
        const auto event = events.front();
        events.pop_front();
        sink->invoke(event.first, event.second);
        return true;
    }

    // The state goes in the second argument; the first stays empty. Nothing is delivered until the
    // program dispatches.
    void raiseState(S32 state) { events.push_back({Acc::EventStateChange, {{}, {state}}}); }

    Acc::EventSink* sink = nullptr;
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<FakeBuddyList> buddyList = std::make_shared<FakeBuddyList>();
    std::string identity;
    std::string password;
    int signOffs = 0;
    bool failSignOff = false;
    std::vector<std::string> imSessionsMade;
    std::vector<std::string> sent;
    std::vector<std::string> properties;
    std::deque<std::pair<S32, std::vector<Acc::EventArgument>>> events;
};

// Defined down here because it needs the kit's members. The cast holds because createIm() makes
// each message as a FakeIm.
S32 FakeImSession::sendIm(const std::shared_ptr<Acc::Im>& im) {
    kit->sent.push_back(name + ":" + narrowed16(static_cast<FakeIm*>(im.get())->text));
    return 0;
}

class AimTest : public testing::Test {
protected:
    void SetUp() override {
        // Drops a session an earlier test may have left, so that the next connect asks the factory
        // set below.
        WinAIMSession::destroy();
        kit = std::make_shared<FakeKit>();
        // The factory hands out the fixture's own kit, which lets a test inspect and steer what
        // the program is using.
        Acc::setSessionFactory([this](std::shared_ptr<Acc::Session>& session) {
            session = kit;
            return 0;
        });
        // Each handler appends one word and a blank to $aimLog, so one comparison checks both the
        // events and their order. That is why the expected texts end in a blank.
        run("$aimLog = \"\";"
            "function onAimStateChange(%s) { $aimLog = $aimLog @ \"state:\" @ %s @ \" \"; }"
            "function onBuddyStateChange(%i) { $aimLog = $aimLog @ \"buddy:\" @ %i @ \" \"; }"
            "function onAIMReceive(%n, %t) { $aimLog = $aimLog @ \"im:\" @ %n @ \":\" @ %t @ \" "
            "\"; }");
    }
    void TearDown() override {
        WinAIMSession::destroy();
        // The factory captured this fixture, so it must not stay set once the fixture is gone.
        Acc::setSessionFactory(nullptr);
    }

    // Connects and brings the session online with the kit's buddies.
    void goOnline() {
        // The buddies are loaded when the online state is delivered, so a test fills the kit's
        // groups before calling this.
        run("aimConnect(\"me\", \"secret\");");
        kit->raiseState(Acc::StateOnline);
        // Raising the state only queues it; this call delivers it.
        run("aimCheckMessages();");
    }

    std::shared_ptr<FakeKit> kit;
};

} // namespace

TEST_F(AimTest, BeforeAnySessionTheFunctionsAnswerTheirDefaults) {
    // Without a session the state code is the same "1" that an offline session gives.
    EXPECT_EQ(run("return aimGetState();"), "1");
    EXPECT_EQ(run("return aimBuddyCount();"), "0");
    EXPECT_EQ(run("return aimGetBuddyName(0);"), "");
    EXPECT_EQ(run("return aimGetBuddyState(0);"), "0");
    run("aimSend(\"bob\", \"hi\"); aimDisconnect(); aimSetAwayMessage(\"x\"); aimCheckMessages();");
    // None of the calls above may create a session as a side effect.
    EXPECT_EQ(WinAIMSession::get(), nullptr);
    EXPECT_TRUE(kit->sent.empty());
}

TEST_F(AimTest, ConnectGivesTheKitIdentityPasswordAndClientInfoAndNeverLogsThePassword) {
    // Captured before the connect, so everything logged while signing on is searched for the
    // password.
    CapturedLog log;
    run("aimConnect(\"me\", \"s3cret!\");");
    EXPECT_EQ(kit->identity, "me");
    EXPECT_EQ(kit->password, "s3cret!");
    EXPECT_EQ(kit->preferences->info, WinAIMSession::ClientInfo);
    EXPECT_TRUE(WinAIMSession::get()->isActive());
    EXPECT_TRUE(log.containing("s3cret!").empty());
}

TEST_F(AimTest, StateCodesFollowTheKitsStates) {
    run("aimConnect(\"me\", \"pw\");");
    struct Case {
        S32 kitState;
        const char* code;
    };
    // The kit's 500 becomes code 0, 300 becomes 2 and 0 becomes 1. The script callback still gets
    // the kit's own number, as the log below shows.
    for (const Case& test : {Case{Acc::StateOnline, "0"}, Case{300, "2"}, Case{Acc::StateOffline, "1"}}) {
        kit->raiseState(test.kitState);
        run("aimCheckMessages();");
        EXPECT_EQ(run("return aimGetState();"), test.code) << test.kitState;
    }
    EXPECT_EQ(run("return $aimLog;"), "state:500 state:300 state:0 ");
    run("aimDisconnect();");
    EXPECT_EQ(kit->signOffs, 1);
    EXPECT_EQ(run("return aimGetState();"), "1");
    // After a disconnect the session object still exists and can be asked, but it is no longer
    // active.
    EXPECT_FALSE(WinAIMSession::get()->isActive());
}

TEST_F(AimTest, OnlineLoadsTheBuddiesOfEveryGroupButTheExcludedNames) {
    auto friends = std::make_shared<FakeGroup>();
    // The excluded names are compared with their case: "text" is left out while "Text" stays.
    friends->buddies = {std::make_shared<FakeUser>("ann", 1), std::make_shared<FakeUser>("text", 1),
                        std::make_shared<FakeUser>("Text", 2)};
    auto work = std::make_shared<FakeGroup>();
    work->buddies = {std::make_shared<FakeUser>("hey", 0), std::make_shared<FakeUser>("recipient", 0),
                     std::make_shared<FakeUser>("bob", 3)};
    kit->buddyList->groups = {friends, work};
    goOnline();
    // Six users less "text", "hey" and "recipient" leave three. Their indexes run on across the
    // groups, so "bob" from the second group is number 2.
    EXPECT_EQ(run("return aimBuddyCount();"), "3");
    EXPECT_EQ(run("return aimGetBuddyName(0) SPC aimGetBuddyName(1) SPC aimGetBuddyName(2);"),
              "ann Text bob");
    EXPECT_EQ(run("return aimGetBuddyState(1) SPC aimGetBuddyState(2);"), "2 3");
    // An index one past the end gives an empty name and the state 0.
    EXPECT_EQ(run("return aimGetBuddyName(3) @ \"|\" @ aimGetBuddyState(3);"), "|0");
    EXPECT_EQ(run("return aimGetBuddyName(-1);"), "");

    // A user change names the buddy's index and takes the second user's state.
    auto changed = std::make_shared<FakeUser>("bob", 9);
    // The old user still has state 3 and the new one has 9, so the answer 9 below can only come
    // from the new one.
    kit->events.push_back({Acc::EventUserChange, {{}, {0, work->buddies[2]}, {0, changed}}});
    run("$aimLog = \"\"; aimCheckMessages();");
    EXPECT_EQ(run("return $aimLog;"), "buddy:2 ");
    EXPECT_EQ(run("return aimGetBuddyState(2);"), "9");

    // A user who is no buddy changes nothing; a failing property read is logged.
    auto stranger = std::make_shared<FakeUser>("zed", 4);
    kit->events.push_back({Acc::EventUserChange, {{}, {0, stranger}, {0, stranger}}});
    stranger->failProperty = false;
    auto broken = std::make_shared<FakeUser>("ann", 1);
    broken->failProperty = true;
    // The user that fails stands in the first place and the second could be read, so the message
    // shows that the first user's state is read as well.
    kit->events.push_back({Acc::EventUserChange, {{}, {0, broken}, {0, friends->buddies[0]}}});
    CapturedLog log;
    // Two events are queued and each call delivers one, hence two calls.
    run("$aimLog = \"\"; aimCheckMessages(); aimCheckMessages();");
    EXPECT_EQ(run("return $aimLog;"), "");
    EXPECT_EQ(log.containing("WinAIMSession Failed to get_Property!  hr=0x80004005").size(), 1u);
}

TEST_F(AimTest, SendingKeepsOneImSessionPerCorrespondent) {
    goOnline();
    // "bob" and "Bob" count as two correspondents. The second message to "bob" goes through the
    // session made for the first, so three messages need only two sessions.
    run("aimSend(\"bob\", \"hi\"); aimSend(\"bob\", \"again\"); aimSend(\"Bob\", \"other\");");
    EXPECT_EQ(kit->imSessionsMade, (std::vector<std::string>{"bob/0", "Bob/0"}));
    EXPECT_EQ(kit->sent, (std::vector<std::string>{"bob:hi", "bob:again", "Bob:other"}));
    EXPECT_EQ(WinAIMSession::get()->imSessionCount(), 2u);
    run("aimSetAwayMessage(\"out to lunch\");");
    EXPECT_EQ(kit->properties, std::vector<std::string>{"7=out to lunch"});
}

TEST_F(AimTest, ReceivedMessagesReachScript) {
    goOnline();
    auto sender = std::make_shared<FakeUser>("carol", 1);
    // The sender is in the third argument. The message is in the fourth, behind an empty place for
    // a user.
    kit->events.push_back(
        {Acc::EventImReceived, {{}, {}, {0, sender}, {0, nullptr, std::make_shared<FakeIm>(u"hello")}}});
    // An event of an unknown kind with no arguments must pass without effect and without its
    // arguments being read.
    kit->events.push_back({999, {}});
    run("$aimLog = \"\"; aimCheckMessages(); aimCheckMessages();");
    EXPECT_EQ(run("return $aimLog;"), "im:carol:hello ");
}

TEST_F(AimTest, WhileConnectedOnePumpRunStaysQueued) {
    goOnline();
    // Each of these calls could queue a pump run of its own. If they did, the first interval below
    // would deliver more than one event.
    run("aimCheckMessages(); aimCheckMessages(); aimCheckMessages();");
    for (int i = 0; i < 3; ++i) {
        kit->raiseState(300 + i);
    }
    run("$aimLog = \"\";");
    Sim::advanceBy(WinAIMSession::PumpIntervalMs);
    EXPECT_EQ(run("return $aimLog;"), "state:300 ") << "one queued run, one event";
    // Each run delivers one event and queues the next run, so two more intervals bring 301 and
    // 302.
    Sim::advanceBy(WinAIMSession::PumpIntervalMs);
    Sim::advanceBy(WinAIMSession::PumpIntervalMs);
    EXPECT_EQ(run("return $aimLog;"), "state:300 state:301 state:302 ");
    run("aimDisconnect();");
    // The run queued before the disconnect still delivers 400. No further run follows, so 401
    // stays in the kit although time goes on.
    kit->raiseState(400);
    kit->raiseState(401);
    Sim::advanceBy(WinAIMSession::PumpIntervalMs);
    Sim::advanceBy(WinAIMSession::PumpIntervalMs);
    EXPECT_EQ(run("return $aimLog;"), "state:300 state:301 state:302 state:400 ")
        << "disconnected: the pump stops after the run already queued";
}

TEST_F(AimTest, WithoutAKitTheSessionStaysInertAndTheFailureIsLogged) {
    // Takes away the factory that SetUp() installed, so the connect below finds no kit to create.
    Acc::setSessionFactory(nullptr);
    CapturedLog log;
    run("aimConnect(\"me\", \"pw\");");
    EXPECT_EQ(log.containing("WinAIMSession Failed to initPrefs!  hr=0x80040154").size(), 1u);
    // The session object is created even so; it is only inactive.
    EXPECT_FALSE(WinAIMSession::get()->isActive());
    EXPECT_EQ(run("return aimGetState();"), "1");
    // With no kit behind the session, each of these has to return without calling one.
    run("aimSend(\"bob\", \"hi\"); aimDisconnect(); aimCheckMessages();");
}

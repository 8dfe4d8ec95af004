// The application object's event queue, dispatch, time events, idle check and quit.
#include "gameFixture.h"

#include "platform/platformPump.h"
#include "platform/platformTime.h"
#include "platform/platformUtil.h"
#include "support/capturedLog.h"

#include <thread>

using GameTest::gCalls;
using GameTest::gNowMs;

namespace {
// These tests drive the application object from outside and compare what it does with an expected
// list. A test posts raw byte records to the queue, and nothing is dispatched until drainEvents
// runs; the fixture's handlers and script functions then append their names to gCalls in the order
// they were reached. Time passes only when a test raises gNowMs, which the installed clock
// returns, or hands a step straight to onTimeEvent. The command-line test at the end works without
// the fixture, so it gets and destroys the application object itself.
std::vector<std::string> calls(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}
} // namespace

TEST_F(GameInterfaceTest, TimeEventsClampAndScaleTheSimulatedTime) {
    struct Case {
        U32 elapsedMs;
        F32 timeScale;
        S32 timeAdvance;
        U32 simulatedMs;
        U32 realMs; // added to the accumulated time
        bool behind;
    };
    // An elapsed time above 1024 ms is cut to 1024 before it is scaled, so 5000 ms at scale 0.5
    // gives 512 simulated and 1024 real ms. A nonzero "timeAdvance" replaces only the simulated
    // step: with 7, the real time still grows by 1024. A negative scale or advance gives a
    // simulated step of 0 while real time goes on.
    const Case cases[] = {
        {2, 1.0f, 0, 0, 0, false},                                    // under 3 ms: no event at all
        {3, 1.0f, 0, 3, 3, false},         {3, 0.5f, 0, 1, 3, false}, // truncated toward zero
        {40, 2.0f, 0, 80, 40, false},      {1024, 1.0f, 0, 1024, 1024, false},
        {5000, 1.0f, 0, 1024, 1024, true}, {5000, 0.5f, 0, 512, 1024, true},
        {5000, 1.0f, 7, 7, 1024, true}, // "timeAdvance" fixes the step
        {40, -1.0f, 0, 0, 40, false},   // time never runs backwards
        {40, 1.0f, -5, 0, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.elapsedMs << " ms, scale " << c.timeScale
                                        << ", advance " << c.timeAdvance);
        Con::setVariableFloat("timeScale", c.timeScale);
        Con::setVariableInt("timeAdvance", c.timeAdvance);
        // The 2 ms case leaves its time unspent, and unspent time is carried over. Without this
        // restart the 3 ms case after it would measure 5 ms.
        GameInterface::setMillisecondClock(GameTest::testClock); // measure from now
        const U32 simBefore = Sim::currentTime();
        const U32 realBefore = getAccumulatedTimeMs();
        CapturedLog log;
        gNowMs += c.elapsedMs;
        mApp->postTimeEvent();
        EXPECT_EQ(Sim::currentTime() - simBefore, c.simulatedMs);
        EXPECT_EQ(getAccumulatedTimeMs() - realBefore, c.realMs);
        // The message names the time before the cut, so it says 5000 although only 1024 ms were
        // added.
        EXPECT_EQ(
            log.containing("Simulation is behind; 5000 ticks elapsed since last iteration.").size(),
            c.behind ? 1u : 0u);
        // The 2 ms case makes no time event, so there is no fresh "Sim::Time" to compare.
        if (c.realMs > 0) {
            EXPECT_FLOAT_EQ(Con::getVariableFloat("Sim::Time", -1.0f),
                            F32(getAccumulatedTimeMs() * 0.001));
        }
    }
}

TEST_F(GameInterfaceTest, ShortStepsAddUpToOneTimeEvent) {
    const U32 realBefore = getAccumulatedTimeMs();
    // Time under the 3 ms minimum is held back, not dropped: after 1 and 2 ms nothing is added,
    // and the third millisecond brings the full 3 in one event.
    for (U32 step = 0; step < 2; ++step) {
        gNowMs += 1;
        mApp->postTimeEvent();
        EXPECT_EQ(getAccumulatedTimeMs(), realBefore);
    }
    gNowMs += 1;
    mApp->postTimeEvent();
    EXPECT_EQ(getAccumulatedTimeMs() - realBefore, 3u);
}

TEST_F(GameInterfaceTest, QuitEventCallsQuitAppAndEndsTheRunAfterFourSimulatedSeconds) {
    post(GameTest::makeQuitRecord(1));
    EXPECT_TRUE(gCalls.empty()); // queued until the drain
    mApp->drainEvents();
    EXPECT_EQ(gCalls, calls({"quitApp"}));
    // The exit code is taken from the record at once, although the run itself goes on for the
    // scripts to finish.
    EXPECT_EQ(mApp->exitCode(), 1);
    // The steps add up to 3999 ms, one short of the four seconds; the single millisecond after the
    // loop reaches 4000 and ends the run.
    for (U32 stepMs : {1000u, 1000u, 1000u, 999u}) {
        // Calling onTimeEvent directly bypasses the clock and the 3 ms minimum of postTimeEvent,
        // which would hold back the last step of 1 ms.
        mApp->onTimeEvent(stepMs);
        EXPECT_TRUE(mApp->isRunning());
    }
    mApp->onTimeEvent(1);
    EXPECT_FALSE(mApp->isRunning());
    EXPECT_EQ(mApp->exitCode(), 1);
}

TEST_F(GameInterfaceTest, PostedQuitMessageBecomesAQuitEventInThePlatformStep) {
    postAppQuit(5);
    EXPECT_TRUE(gCalls.empty());
    // The message passes two stages: the platform step turns it into a quit event on the queue,
    // and only the drain after it calls the script.
    processPlatform();
    mApp->drainEvents();
    EXPECT_EQ(gCalls, calls({"quitApp"}));
    EXPECT_EQ(mApp->exitCode(), 5);
}

TEST_F(GameInterfaceTest, SocketNoticesAreFreedWithoutEffect) {
    // The count is compared at the end, so a notice that scheduled a simulation event would show
    // up even though it called no handler.
    const U32 pendingBefore = Sim::getEventCount();
    post(GameTest::makeRecord(PlatformEvent::SocketData, 8 + 3));
    post(GameTest::makeRecord(PlatformEvent::SocketAccepted, 20));
    post(GameTest::makeRecord(PlatformEvent::SocketState, 12));
    mApp->drainEvents();
    mApp->drainEvents(); // the queue is empty after the first drain
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(Sim::getEventCount(), pendingBefore);
    EXPECT_TRUE(mApp->isRunning());
    EXPECT_EQ(mApp->exitCode(), 0);
}

// A server's loop rests until its next step is due, but an event waiting or arriving ends the
// rest: the rest asked for here is far longer than the test may run.
TEST_F(GameInterfaceTest, AQueuedEventEndsTheRestOfTheLoop) {
    // This is 50 minutes, so a wait that misses its event shows as a hanging test and not as a
    // slow one.
    constexpr U32 LongRestMs = 3000000;
    post(GameTest::makeRecord(PlatformEvent::SocketState, 12));
    // The event is already queued here, so the wait must look at the queue before it rests.
    mApp->waitForQueuedEvent(LongRestMs);
    // The queue has to be empty before the second wait, or that wait would end because of the
    // first event and not the sender's.
    mApp->drainEvents();
    // The record may arrive before or during the wait below, depending on how the threads are
    // scheduled; both orders must end the rest.
    std::thread sender([this] { post(GameTest::makeRecord(PlatformEvent::SocketState, 12)); });
    mApp->waitForQueuedEvent(LongRestMs);
    // A std::thread that is still joinable when destroyed terminates the program. Joining before
    // the drain also makes sure that the post has finished.
    sender.join();
    mApp->drainEvents();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(mApp->isRunning());
}

TEST_F(GameInterfaceTest, RecordsOfAWrongSizeAreRefusedAtTheQueue) {
    struct Case {
        U16 kind;
        U16 size;
    };
    // Where a kind has a fixed size, the sizes lie beside it: a time record takes 8 bytes, so 4
    // and 12 are refused. Where the size may vary, they lie just outside the range: a packet
    // record may have 1510 bytes but not 1511, and a console line needs 5, for the header and its
    // NUL. The last two rows have kinds that do not exist.
    const Case cases[] = {
        {PlatformEvent::Input, 27},
        {PlatformEvent::Input, 29},
        {PlatformEvent::MouseMove, 19},
        {PlatformEvent::PacketReceived, 9},
        {PlatformEvent::PacketReceived, 1511},
        {PlatformEvent::Time, 4},
        {PlatformEvent::Time, 12},
        {PlatformEvent::Quit, 7},
        {PlatformEvent::ConsoleLine, 4},
        {PlatformEvent::ConsoleLine, 517},
        {PlatformEvent::SocketData, 1509},
        {PlatformEvent::SocketAccepted, 21},
        {PlatformEvent::SocketState, 0},
        {9, 8},
        {0xFFFF, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", size " << c.size);
        CapturedLog log;
        const U32 simBefore = Sim::currentTime();
        std::vector<U8> record = GameTest::makeRecord(c.kind, c.size);
        // Only a pointer is posted, so the queue learns the size from the header, which still says
        // c.size. The extra zero bytes keep the memory behind the record readable for sizes such
        // as 1511.
        record.resize(2048, 0);
        post(record);
        mApp->drainEvents();
        EXPECT_TRUE(gCalls.empty());
        EXPECT_EQ(Sim::currentTime(), simBefore);
        EXPECT_EQ(log.containing("GameInterface::queueEvent: refused an event").size(), 1u);
    }
}

TEST_F(GameInterfaceTest, ConsoleLineMustEndWithItsNul) {
    const U32 pendingBefore = Sim::getEventCount();
    std::vector<U8> unterminated = GameTest::makeConsoleLineRecord("echo(1);");
    // The builder leaves the terminating NUL as the last byte, so this overwrites exactly that
    // one.
    unterminated.back() = 'x';
    CapturedLog log;
    post(unterminated);
    post(GameTest::makeConsoleLineRecord("echo(1);"));
    // An empty line is still a valid record of 5 bytes and is counted among the two calls below.
    post(GameTest::makeConsoleLineRecord(""));
    mApp->drainEvents();
    // Size 13 is the 4-byte header, the 8 characters of the line and the final byte.
    EXPECT_EQ(log.containing("refused an event of kind 5 and size 13").size(), 1u);
    EXPECT_EQ(Sim::getEventCount(), pendingBefore + 2); // each line becomes an "eval" call
}

TEST_F(GameInterfaceTest, LargestPacketReachesTheNetworkHandler) {
    post(GameTest::makeRecord(PlatformEvent::PacketReceived, 10 + PlatformEvent::MaxDatagramBytes));
    // A second record behind the largest one shows that the queue finds the start of the next
    // record correctly.
    post(GameTest::makeRecord(PlatformEvent::MouseMove, PlatformEvent::MouseMoveSize));
    mApp->drainEvents();
    // The handler notes the size of the whole record, so 1510 is the datagram limit plus the 10
    // bytes before the data.
    EXPECT_EQ(gCalls, calls({"NetPacket 1510", "CanvasMouseMove"}));
}

TEST_F(GameInterfaceTest, InputGoesToTheGlobalMapThenTheCanvasThenTheOtherMaps) {
    struct Case {
        bool globalTakes;
        bool canvasTakes;
        std::vector<std::string> reached;
    };
    // A handler that returns true ends the walk, so the list stops at the first taker. In the last
    // row neither of the first two takes the input and it reaches the third.
    const Case cases[] = {
        {true, false, calls({"GlobalActionMap"})},
        {false, true, calls({"GlobalActionMap", "Canvas"})},
        {false, false, calls({"GlobalActionMap", "Canvas", "ActionMaps"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.globalTakes << c.canvasTakes);
        gCalls.clear();
        // Index 0 is the answer of the global map and index 1 that of the canvas; the third stays
        // false from SetUp.
        GameTest::gTakesInput[0] = c.globalTakes;
        GameTest::gTakesInput[1] = c.canvasTakes;
        post(GameTest::makeInputRecord(PlatformEvent::KeyboardDevice, 1, 40, 0));
        mApp->drainEvents();
        EXPECT_EQ(gCalls, c.reached);
    }
}

// Activity is seen through the idle check: with a time-out of 50 ms, "setIdle" comes 60 ms
// after the last activity, and not 10 ms after an input that counts as activity.
TEST_F(GameInterfaceTest, OnlyRealInputCountsAsActivity) {
    constexpr U16 Mouse = 1;
    constexpr U16 Keyboard = PlatformEvent::KeyboardDevice;
    struct Case {
        const char* what;
        std::vector<U8> record;
        bool activity;
    };
    // The input rows give device, action, key code and modifiers. Action 1 counts for a key, while
    // 2 and 4 do not; for a mouse button 2 counts as well. The same Tab press is ignored with
    // modifier 0x10 or 0x01 but counts with 0x04.
    const Case cases[] = {
        {"mouse button", GameTest::makeInputRecord(Mouse, 1, 0, 0), true},
        {"mouse button release", GameTest::makeInputRecord(Mouse, 2, 0, 0), true},
        {"key press", GameTest::makeInputRecord(Keyboard, 1, 40, 0), true},
        {"key release", GameTest::makeInputRecord(Keyboard, 2, 40, 0), false},
        {"key repeat", GameTest::makeInputRecord(Keyboard, 4, 40, 0), false},
        {"left alt", GameTest::makeInputRecord(Keyboard, 1, 115, 0), false},
        {"right shift", GameTest::makeInputRecord(Keyboard, 1, 118, 0), false},
        {"tab", GameTest::makeInputRecord(Keyboard, 1, 2, 0), true},
        {"alt and tab", GameTest::makeInputRecord(Keyboard, 1, 2, 0x10), false},
        {"shift and tab", GameTest::makeInputRecord(Keyboard, 1, 2, 0x01), false},
        {"control and tab", GameTest::makeInputRecord(Keyboard, 1, 2, 0x04), true},
        {"mouse move", GameTest::makeRecord(PlatformEvent::MouseMove, 20), false},
        {"console line", GameTest::makeConsoleLineRecord("x"), true},
    };
    mApp->setIdleTimeoutMs(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new application object starts idle and then checks nothing, so even the first case
        // needs this call.
        mApp->setIdle(false); // activity now
        gNowMs += 50;
        post(c.record);
        mApp->drainEvents();
        gNowMs += 10;
        // The drain has noted the handlers it reached; they are dropped so that only the calls of
        // checkIdle remain.
        gCalls.clear();
        mApp->checkIdle();
        const bool idleCalled =
            std::find(gCalls.begin(), gCalls.end(), "setIdle 1") != gCalls.end();
        EXPECT_EQ(idleCalled, !c.activity);
    }
}

TEST_F(GameInterfaceTest, IdleCheckCallsSetIdleAfterTheTimeOut) {
    mApp->checkIdle();
    gNowMs += 20000;
    mApp->checkIdle();
    EXPECT_TRUE(gCalls.empty()); // idle from the start: nothing is checked
    mApp->setIdle(false);
    // One millisecond short must not trigger the call, and the next one must: reaching the
    // time-out exactly is enough.
    gNowMs += GameInterface::DefaultIdleTimeoutMs - 1;
    mApp->checkIdle();
    EXPECT_TRUE(gCalls.empty());
    gNowMs += 1;
    mApp->checkIdle();
    EXPECT_EQ(gCalls, calls({"setIdle 1"}));
}

TEST_F(GameInterfaceTest, IdleTimeOutHoldsAcrossTheClockWrapAround) {
    gNowMs = 0xFFFFFFF0u;
    // This has to follow the jump of the clock, because it takes the current time as the last
    // activity.
    mApp->setIdle(false);
    mApp->setIdleTimeoutMs(100);
    // The clock now reads 83, far below the start value. Unsigned subtraction still gives 99
    // elapsed ms, and 100 after the next step.
    gNowMs += 99; // wraps past 0
    mApp->checkIdle();
    EXPECT_TRUE(gCalls.empty());
    gNowMs += 1;
    mApp->checkIdle();
    EXPECT_EQ(gCalls, calls({"setIdle 1"}));
}

TEST_F(GameInterfaceTest, EventsAreIgnoredOnceTheRunEnds) {
    mApp->quit(3);
    // The late quit event must neither call the script nor replace exit code 3 with its own 1.
    post(GameTest::makeQuitRecord(1));
    mApp->drainEvents();
    mApp->postTimeEvent();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(mApp->exitCode(), 3);
}

TEST_F(GameInterfaceTest, ConsoleControlBeforeTheMainLoopStopsScriptsAndEndsTheRun) {
    // The call acts directly: no event has to be drained before the run counts as ended.
    mApp->onConsoleControl();
    EXPECT_TRUE(mApp->scriptStopRequested());
    EXPECT_FALSE(mApp->isRunning());
    EXPECT_EQ(mApp->exitCode(), 0);
}

TEST(GameCommandLine, ModeWordsSetTheFlags) {
    struct Case {
        std::vector<const char*> words;
        bool ok;
        bool dedicated;
        bool standalone;
        bool alphaBuffer;
        const char* error;
    };
    // The words match in any letter case. "-alphabuffer" has an effect only together with
    // "-standalone". An option that needs a value fails when it is the last word, but a mode word
    // standing in the place of that value still sets its flag.
    const Case cases[] = {
        {{"env", "-DEDICATED"}, true, true, false, false, nullptr},
        {{"env", "-server"}, true, true, false, false, nullptr},
        {{"env", "-alphabuffer"}, true, false, false, false, nullptr},
        {{"env", "-alphabuffer", "-Standalone"}, true, false, true, true, nullptr},
        {{"env", "-webConfigFile", "-dedicated"}, true, true, false, false, nullptr},
        {{"env", "-webConfigFile"}, false, false, false, false, "must specify a web configuration"},
        {{"env", "-serverport"}, false, false, false, false, "must specify a server port number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        GameInterface* app = GameInterface::get();
        CapturedLog log;
        // The call is given a copy, so it cannot alter the table of cases.
        std::vector<const char*> words = c.words;
        EXPECT_EQ(app->readCommandLineFlags(S32(words.size()), words.data()), c.ok);
        EXPECT_EQ(app->isDedicated(), c.dedicated);
        EXPECT_EQ(app->isStandalone(), c.standalone);
        EXPECT_EQ(app->usesAlphaBuffer(), c.alphaBuffer);
        if (c.error) {
            EXPECT_EQ(log.containing(c.error).size(), 1u);
        }
        // Flags live in the application object, so it is destroyed to keep one case's flags out of
        // the next.
        GameInterface::destroy();
    }
}

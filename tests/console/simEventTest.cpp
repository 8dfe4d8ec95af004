// The simulation clock and event queue: order, posting from other threads, cancellation and
// the schedule functions.
#include "console/simEvent.h"

#include "console/callStack.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "platform/platformSemaphore.h"
#include "support/capturedLog.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the simulation clock by hand and checks which events run, when and in what order. Native
// tests post RecordingEvents, whose process() appends to gRecords; script tests go through
// "schedule" and console functions that append text to gScheduledCalls. Nothing runs until
// Sim::advanceBy() moves the clock, so each test posts, advances and then compares the list with
// what was due. Both lists and the clock are shared by all the tests: a test clears the list it
// reads before it posts, and states times relative to the current time.
struct Record {
    U32 time;
    // Breaks ties between events due at the same time: the lower number was posted first.
    U32 sequence;
    S32 poster;
    S32 index;
    bool onMainThread;
};
std::vector<Record> gRecords;
std::vector<std::string> gScheduledCalls;

// Records when and where it ran, then runs its follow-up.
class RecordingEvent : public SimEvent {
public:
    RecordingEvent(S32 poster, S32 index, std::function<void()> then = nullptr)
        : mPoster(poster), mIndex(index), mThen(std::move(then)) {}
    // The record is added before the follow-up runs, so an event's own entry comes ahead of those
    // of events its follow-up posts.
    void process(SimObject*) override {
        gRecords.push_back(
            {Sim::currentTime(), sequence, mPoster, mIndex, gEvalState.onMainThread()});
        if (mThen) {
            mThen();
        }
    }

private:
    S32 mPoster;
    S32 mIndex;
    std::function<void()> mThen;
};

// Posts to the root group, due delayMs after the current time, and returns the sequence number by
// which the event can be queried or cancelled. Called inside a running event, it counts from that
// event's time.
U32 post(U32 delayMs, S32 poster = 0, S32 index = 0, std::function<void()> then = nullptr) {
    return Sim::queueEvent(Sim::rootGroup(), new RecordingEvent(poster, index, std::move(then)),
                           Sim::currentTime() + delayMs);
}

// Puts a bar between texts: "a" and "b" give "a|b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) {
        all += all.empty() ? text : "|" + text;
    }
    return all;
}

} // namespace

ConsoleFunction(testScheduledCall, void, 0, 0, "") {
    // argv starts with the function's own name, so a call with the argument x is stored as
    // "testScheduledCall|x".
    std::vector<std::string> args(argv, argv + argc);
    gScheduledCalls.push_back(joined(args));
}

// Records the call-stack text; given an argument, schedules itself once more.
ConsoleFunction(testRecordTrace, void, 1, 2, "") {
    gScheduledCalls.push_back(Con::getCallStackString(-1, nullptr, 0));
    if (argc > 1) {
        // This call passes no further argument, so argc is 1 the next time and the chain ends
        // after two runs.
        callFunction("schedule", {"5", "0", "testRecordTrace"});
    }
}

ConsoleMethod(SimObject, testScheduledMethod, void, 0, 0, "") {
    // For a method, argv[1] is the id of the object it was called on and the script's own
    // arguments follow from argv[2].
    std::vector<std::string> args(argv, argv + argc);
    gScheduledCalls.push_back(joined(args));
}

TEST(SimEvents, EventsFromManyThreadsRunOnTheMainThreadInTimeAndPostingOrder) {
    constexpr S32 Posters = 4;
    constexpr S32 EventsEach = 50;
    gRecords.clear();
    U32 start = Sim::currentTime();
    // Starts at zero, so each poster blocks until the main thread has created them all and
    // releases one permit per thread. This makes the posts overlap as far as possible.
    UnnamedSemaphore go(0);
    std::vector<std::thread> posters;
    for (S32 poster = 0; poster < Posters; ++poster) {
        posters.emplace_back([&go, start, poster] {
            go.acquire();
            for (S32 i = 0; i < EventsEach; ++i) {
                // Spreads the events over five due times, 0 to 40 after start. Poster 2 with i = 1
                // gives (7 + 2) % 5 = 4, so that event is due at start + 40.
                Sim::queueEvent(Sim::rootGroup(), new RecordingEvent(poster, i),
                                start + 10 * U32((i * 7 + poster) % 5));
            }
        });
    }
    for (S32 poster = 0; poster < Posters; ++poster) {
        go.release();
    }
    for (std::thread& thread : posters) {
        thread.join();
    }
    // The threads are joined by now, so all 200 events are queued, and 100 lies past the latest
    // due time of 40.
    Sim::advanceBy(100);
    ASSERT_EQ(gRecords.size(), size_t(Posters * EventsEach));
    // One slot for each pair of poster and due time, 20 in all. The -1 lets index 0 pass the first
    // comparison.
    std::vector<S32> lastIndexAt(Posters * 5, -1);
    for (size_t i = 0; i < gRecords.size(); ++i) {
        const Record& r = gRecords[i];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_TRUE(r.onMainThread);
        if (i > 0) {
            const Record& before = gRecords[i - 1];
            EXPECT_TRUE(before.time < r.time ||
                        (before.time == r.time && before.sequence < r.sequence));
        }
        // Poster 2 at start + 30 uses slot 2 * 5 + 3 = 13. Within a slot the indexes must rise,
        // which shows that each thread's posting order is kept for equal times.
        S32& last = lastIndexAt[size_t(r.poster * 5 + S32(r.time - start) / 10)];
        EXPECT_LT(last, r.index);
        last = r.index;
    }
}

TEST(SimEvents, AnEventMayWaitForAThreadThatPosts) {
    gRecords.clear();
    UnnamedSemaphore workerMayPost(0);
    UnnamedSemaphore workerPosted(0);
    std::thread worker([&] {
        // Holds the worker back until the event is running, so that its post falls in the middle
        // of the advance.
        workerMayPost.acquire();
        post(0, 1, 0);
        workerPosted.release();
    });
    post(5, 0, 0, [&] {
        workerMayPost.release();
        workerPosted.acquire(); // would never return if the queue stayed locked
    });
    Sim::advanceBy(5);
    worker.join();
    // The worker's event has no delay and was posted at time 5 of the advance, so it still runs
    // before advanceBy(5) returns.
    ASSERT_EQ(gRecords.size(), 2u);
    EXPECT_EQ(gRecords[1].poster, 1);
}

TEST(SimEvents, ADelayOfZeroDuringAnAdvanceRunsInThatAdvance) {
    gRecords.clear();
    // The first event is due at 10, the second also at 10 and the third at 11. The first advance
    // therefore runs two of them and the third waits for the next step.
    post(10, 0, 0, [] { post(0, 0, 1, [] { post(1, 0, 2); }); });
    Sim::advanceBy(10);
    ASSERT_EQ(gRecords.size(), 2u);
    EXPECT_EQ(gRecords[1].index, 1);
    EXPECT_EQ(gRecords[1].time, gRecords[0].time);
    Sim::advanceBy(1);
    EXPECT_EQ(gRecords.size(), 3u);
}

TEST(SimEvents, CancelAndQueries) {
    gRecords.clear();
    U32 sequence = post(250);
    EXPECT_TRUE(Sim::isEventPending(sequence));
    EXPECT_EQ(Sim::getEventTimeLeft(sequence), 250);
    // Holds only while no earlier event is queued, so this test relies on the others leaving the
    // queue empty.
    EXPECT_EQ(Sim::timeToNextEvent(), 250); // how long a server's loop may rest
    EXPECT_EQ(callFunction("getEventTimeLeft", {std::to_string(sequence).c_str()}), "250");
    EXPECT_EQ(callFunction("countPendingEvents"), std::to_string(Sim::getEventCount()));
    callFunction("cancel", {std::to_string(sequence).c_str()});
    EXPECT_FALSE(Sim::isEventPending(sequence));
    // An event that is no longer queued has 0 left, the same answer as one due now;
    // isEventPending() tells them apart. An empty queue gives -1 as the time to the next event.
    EXPECT_EQ(Sim::getEventTimeLeft(sequence), 0);
    EXPECT_EQ(Sim::timeToNextEvent(), -1);
    Sim::advanceBy(300);
    EXPECT_TRUE(gRecords.empty());
    // Without a target object nothing is queued, and 0 stands for "no event".
    EXPECT_EQ(Sim::queueEvent(nullptr, new RecordingEvent(0, 0), 0), 0u);
}

// Events posted after every other, before some, between equal times, and after the last
// one was cancelled or has run: each runs in time order, equal times in posting order.
TEST(SimEvents, PostsInAnyOrderRunInTimeThenPostingOrder) {
    gRecords.clear();
    struct Step {
        S32 delay;  // posted with this delay; -1 cancels the previous post
        bool run10; // advance by 10 first
    };
    // Worked through, the due times are 5, 10, 20, 30, 30, 35, 40, 50, 55, 55 and 80 after start,
    // which run as indexes 7, 1, 3, 0, 2, 13, 4, 8, 11, 12 and 14. Each cancel must directly
    // follow a post, because only expected drops its last entry while sequences keeps the
    // cancelled number.
    const Step steps[] = {{30, false}, {10, false}, {30, false}, {20, false}, {40, false},
                          {40, false}, {-1, false}, {5, false},  {50, false}, {40, false},
                          {-1, false}, {45, true},  {45, false}, {15, true},  {60, false}};
    const U32 start = Sim::currentTime();
    std::vector<U32> sequences;
    std::vector<std::pair<U32, S32>> expected; // due time after start, index
    for (S32 index = 0; index < S32(std::size(steps)); ++index) {
        const Step& step = steps[index];
        if (step.run10) {
            Sim::advanceBy(10);
        }
        if (step.delay < 0) {
            Sim::cancelQueuedEvent(sequences.back());
            expected.pop_back();
            continue;
        }
        sequences.push_back(post(U32(step.delay), 0, index));
        // The delay counts from the clock as already advanced: index 13 is posted at 20 with delay
        // 15 and so is due at 35.
        expected.push_back({Sim::currentTime() - start + U32(step.delay), index});
    }
    Sim::advanceBy(100);
    // Must be a stable sort, since entries with equal times have to stay in posting order, as they
    // do in the queue.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<S32> ran;
    for (const Record& record : gRecords) {
        ran.push_back(record.index);
    }
    std::vector<S32> wanted;
    for (const auto& due : expected) {
        wanted.push_back(due.second);
    }
    EXPECT_EQ(ran, wanted);
    EXPECT_EQ(Sim::getEventCount(), 0u);
}

// Script passes an event's number as the integer it holds or as text; both find the event.
TEST(SimEvents, ScriptQueriesAndCancelsByIntegerOrText) {
    gScheduledCalls.clear();
    // Appending or prepending an empty string with @ turns the number into text. Each query yields
    // 1 or 0 and the digits are joined: "110" means first and second pending, the unknown number
    // not. "010" means first gone, second still there, then second gone too.
    const char* script = R"(
        $evFirst = schedule(40, 0, "testScheduledCall", "first");
        $evSecond = schedule(60, 0, "testScheduledCall", "second");
        $evLeft = getEventTimeLeft($evFirst) @ " " @ getEventTimeLeft($evSecond @ "");
        $evPending = isEventPending($evFirst) @ isEventPending("" @ $evSecond) @
                     isEventPending($evSecond + 1000);
        cancel($evFirst);
        $evAfter = isEventPending($evFirst) @ isEventPending($evSecond);
        cancel($evSecond @ "");
        $evAfter = $evAfter @ isEventPending($evSecond);
    )";
    Con::evaluateScript(script, false, "tests/events.cs");
    EXPECT_STREQ(Con::getVariableValue("$evLeft"), "40 60");
    EXPECT_STREQ(Con::getVariableValue("$evPending"), "110");
    EXPECT_STREQ(Con::getVariableValue("$evAfter"), "010");
    Sim::advanceBy(100);
    EXPECT_TRUE(gScheduledCalls.empty());
}

TEST(SimEvents, TimesCompareAcrossTheClockWrap) {
    gRecords.clear();
    // Brings the clock to exactly 0xFFFFFF00, 0x100 short of the wrap, whatever time earlier tests
    // left it at.
    Sim::advanceBy(0xFFFFFF00u - Sim::currentTime());
    // 0xFFFFFF00 + 0x200 wraps to 0x100. As a plain number that is smaller than the other event's
    // 0xFFFFFF10, yet it must run later.
    post(0x200, 0, 1); // due after the wrap
    post(0x10, 0, 0);
    Sim::advanceBy(0x100);
    ASSERT_EQ(gRecords.size(), 1u);
    EXPECT_EQ(gRecords[0].index, 0);
    Sim::advanceBy(0x100);
    ASSERT_EQ(gRecords.size(), 2u);
    EXPECT_EQ(gRecords[1].time, 0x100u);
}

TEST(SimEvents, ABusyAdvanceWarnsThenStaysQuiet) {
    // The warning names the exact count, so an event left over from another test would change its
    // text.
    ASSERT_EQ(Sim::getEventCount(), 0u);
    Sim::init();
    for (int advance = 0; advance < 2; ++advance) {
        SCOPED_TRACE(advance);
        for (int i = 0; i < 1500; ++i) {
            post(1);
        }
        // Created anew in each pass, so the second pass does not see the warning of the first.
        CapturedLog log;
        Sim::advanceBy(1);
        EXPECT_EQ(log.containing("processed 1500 events! (this warning is only printed every "
                                 "400 times)")
                      .size(),
                  advance == 0 ? 1u : 0u);
    }
    gRecords.clear();
}

TEST(SimSchedule, GlobalCallsRunWhenDue) {
    gScheduledCalls.clear();
    // The fraction of the delay is dropped: the call is still waiting after 99 and runs at 100.
    std::string sequence = callFunction("schedule", {"100.9", "0", "testScheduledCall", "x"});
    EXPECT_NE(sequence, "0");
    EXPECT_EQ(callFunction("schedule", {"10", "NoSuchReference", "testScheduledCall"}), "0");
    CapturedLog log;
    EXPECT_EQ(callFunction("schedule", {"10", "0", ""}), "0");
    EXPECT_EQ(log.containing("Schedule: no command. (no scope) <- (no scope)").size(), 1u);
    Sim::advanceBy(99);
    EXPECT_TRUE(gScheduledCalls.empty());
    Sim::advanceBy(1);
    EXPECT_EQ(gScheduledCalls, (std::vector<std::string>{"testScheduledCall|x"}));
}

TEST(SimSchedule, MethodCallsGetTheObjectAndDieWithIt) {
    SimObject* object = registered(new SimObject);
    SimObject* doomed = registered(new SimObject);
    ASSERT_TRUE(object && doomed);
    gScheduledCalls.clear();
    callMethod(object, "schedule", {"20", "testScheduledMethod", "a", "b"});
    std::string doomedSequence = callMethod(doomed, "schedule", {"20", "testScheduledMethod"});
    doomed->deleteSelf();
    // The event goes at the moment its object is deleted, not when it falls due.
    EXPECT_EQ(callFunction("isEventPending", {doomedSequence.c_str()}), "0");
    Sim::advanceBy(20);
    EXPECT_EQ(gScheduledCalls,
              (std::vector<std::string>{"testScheduledMethod|" + idText(object) + "|a|b"}));
    object->deleteSelf();
}

// Of an object's events, the one that ran and the one cancelled are gone already; the one
// still queued goes with the object, between another object's events that stay.
TEST(SimSchedule, ADeletedObjectTakesItsQueuedEventsAlong) {
    SimObject* kept = registered(new SimObject);
    SimObject* doomed = registered(new SimObject);
    ASSERT_TRUE(kept && doomed);
    gScheduledCalls.clear();
    auto schedule = [](SimObject* object, const char* delay, const char* tag) {
        return callMethod(object, "schedule", {delay, "testScheduledMethod", tag});
    };
    // Due at 10, 15, 20, 30 and 35. The clock stops at 12 for the cancel and the deletion, then
    // goes on to 42, past them all.
    schedule(doomed, "10", "ran");
    schedule(kept, "15", "first");
    std::string cancelled = schedule(doomed, "20", "cancelled");
    std::string queued = schedule(doomed, "30", "queued");
    schedule(kept, "35", "second");
    Sim::advanceBy(12);
    callFunction("cancel", {cancelled.c_str()});
    // Taken while the object still exists; the expected text needs the id after the deletion.
    std::string doomedId = idText(doomed);
    doomed->deleteSelf();
    EXPECT_EQ(callFunction("isEventPending", {queued.c_str()}), "0");
    Sim::advanceBy(30);
    std::string keptId = idText(kept);
    EXPECT_EQ(gScheduledCalls, (std::vector<std::string>{
                                   "testScheduledMethod|" + doomedId + "|ran",
                                   "testScheduledMethod|" + keptId + "|first",
                                   "testScheduledMethod|" + keptId + "|second",
                               }));
    kept->deleteSelf();
}

TEST(SimSchedule, AScheduledCallNamesWhereItWasScheduled) {
    gScheduledCalls.clear();
    callFunction("schedule", {"100", "0", "testRecordTrace", "again"});
    // The first run comes at 100 and schedules the second with delay 5, so one advance of 105
    // covers both.
    Sim::advanceBy(105);
    EXPECT_EQ(gScheduledCalls,
              (std::vector<std::string>{"(no scope) <- (SCHEDULE 100) <- (no scope)",
                                        "(no scope) <- (SCHEDULE 5, recursive)"}));
    // Outside a scheduled call the trace holds no SCHEDULE entry, so nothing of the two runs
    // remains on the stack.
    EXPECT_EQ(callFunction("getTrace"), "(no scope)");
}

// Tests of the condition: predicate waits, time-outs and the release at shutdown.
#include "platform/platformCondition.h"

#include "support/capturedLog.h"
#include "platform/platformMutex.h"
#include "platform/platformSemaphore.h"
#include "platform/platformThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr S32 LongWaitMs = 600000; // never reached in a passing test

struct SharedState {
    Mutex mutex;
    Condition condition;
    bool ready = false; // guarded by mutex
};

// One waiting thread. It posts blocked the first time its predicate fails; it holds the
// mutex from then until the condition's wait gives it up, so once the test gets the mutex
// the waiter is blocked inside the wait.
struct Waiter {
    SharedState* state;
    UnnamedSemaphore* blocked;
    bool timed;
    bool reported = false;
    S32 result = -1;
};

bool readyOrReportBlocked(void* data) {
    Waiter* waiter = static_cast<Waiter*>(data);
    if (waiter->state->ready) {
        return true;
    }
    if (!waiter->reported) {
        waiter->reported = true;
        waiter->blocked->release();
    }
    return false;
}

bool isReady(void* data) {
    return static_cast<SharedState*>(data)->ready;
}

bool neverHolds(void*) {
    return false;
}

S32 runWaiter(void* argument) {
    Waiter* waiter = static_cast<Waiter*>(argument);
    SharedState& state = *waiter->state;
    waiter->result =
        waiter->timed
            ? state.condition.timedWait(state.mutex, LongWaitMs, readyOrReportBlocked, waiter)
            : state.condition.wait(state.mutex, readyOrReportBlocked, waiter);
    state.mutex.unlock();
    return 0;
}

// Starts the waiters and returns once every one is blocked in its wait.
std::vector<std::unique_ptr<Thread>> startBlockedWaiters(std::vector<Waiter>& waiters) {
    std::vector<std::unique_ptr<Thread>> threads;
    for (Waiter& waiter : waiters) {
        threads.push_back(std::make_unique<Thread>("Waiter", runWaiter, &waiter));
    }
    for (Waiter& waiter : waiters) {
        waiter.blocked->acquire();
    }
    waiters[0].state->mutex.lock();
    waiters[0].state->mutex.unlock();
    return threads;
}

} // namespace

TEST(Condition, SignalAndBroadcastWakeBlockedWaiters) {
    struct Case {
        const char* what;
        bool broadcast;
        U32 waiterCount;
        bool timed;
    };
    const Case cases[] = {
        {"signal, wait", false, 1, false},
        {"signal, timed wait", false, 1, true},
        {"broadcast, waits", true, 3, false},
        {"broadcast, timed waits", true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedState state;
        UnnamedSemaphore blocked(0);
        CapturedLog log;
        std::vector<Waiter> waiters(c.waiterCount, Waiter{&state, &blocked, c.timed});
        std::vector<std::unique_ptr<Thread>> threads = startBlockedWaiters(waiters);

        state.mutex.lock();
        state.ready = true;
        state.mutex.unlock();
        if (c.broadcast) {
            state.condition.broadcast(state.mutex, isReady, &state);
        } else {
            state.condition.signal(state.mutex, isReady, &state);
        }
        for (U32 i = 0; i < c.waiterCount; ++i) {
            EXPECT_TRUE(threads[i]->join());
            EXPECT_EQ(waiters[i].result, 0) << "waiter " << i;
        }
        // Each waiter unlocked the mutex it was handed back: no unlock failed.
        EXPECT_TRUE(log.containing("Mutex::unlock error").empty());
    }
}

TEST(Condition, ReleaseAllFreesWaitersNowAndLater) {
    SharedState state;
    UnnamedSemaphore blocked(0);
    std::vector<Waiter> waiters(1, Waiter{&state, &blocked, false});
    std::vector<std::unique_ptr<Thread>> threads = startBlockedWaiters(waiters);

    state.condition.releaseAll(state.mutex);
    EXPECT_TRUE(threads[0]->join());
    EXPECT_EQ(waiters[0].result, Condition::Released);

    // Waits begun after the release return at once, with the mutex locked. The timed wait
    // goes first so that a fault fails the test instead of hanging it.
    CapturedLog log;
    ASSERT_EQ(state.condition.timedWait(state.mutex, 50, neverHolds, nullptr),
              Condition::Released);
    state.mutex.unlock();
    EXPECT_EQ(state.condition.wait(state.mutex, neverHolds, nullptr), Condition::Released);
    state.mutex.unlock();
    EXPECT_TRUE(log.containing("Mutex::unlock error").empty());
}

TEST(Condition, TimedWaitTimesOut) {
    SharedState state;
    CapturedLog log;
    EXPECT_EQ(state.condition.timedWait(state.mutex, 5, neverHolds, nullptr),
              Condition::TimedOut);
    state.mutex.unlock();
    EXPECT_TRUE(log.containing("Mutex::unlock error").empty());
}

TEST(Condition, WarnsOfTimeoutsOfAnHourOrMore) {
    struct Case {
        S32 timeoutMs;
        bool warned;
    };
    const Case cases[] = {{3599999, false}, {3600000, true}, {S32_MAX, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        SharedState state;
        state.ready = true;
        CapturedLog log;
        EXPECT_EQ(state.condition.timedWait(state.mutex, c.timeoutMs, isReady, &state), 0);
        state.mutex.unlock();
        const std::vector<CapturedLog::Line> warnings =
            log.containing(std::to_string(c.timeoutMs) + " timeout value is very large!");
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(warnings[0].level, Con::LevelWarn);
        }
    }
}

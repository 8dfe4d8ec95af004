// Condition variable that knows its waiters and can free them all at shutdown.
#pragma once

#include "platform/types.h"

class Mutex;
struct ConditionData;

// True when the waiter's condition holds; data is the pointer given to the call.
typedef bool (*ConditionPredicate)(void* data);

// Every wait locks the given mutex itself and returns with it locked; the caller unlocks
// it. The caller must not already hold that mutex: a recursive lock taken twice would stay
// held during the wait and no signaller could get in.
//
// Once releaseAll has been called the condition stays released: every wait, also one begun
// later, returns Released at once.
class Condition {
public:
    static constexpr S32 Released = 4;
    static constexpr S32 TimedOut = 10060;
    // Longer time-outs are still honoured but logged as a likely mistake.
    static constexpr S32 LargeTimeoutMs = 3599999;

    Condition();
    virtual ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Waits until predicate(data) holds (a null predicate never holds) or the condition is
    // released. Returns 0 or Released.
    virtual S32 wait(Mutex& mutex, ConditionPredicate predicate, void* data);
    // As wait, giving up after timeoutMs (negative counts as 0). Returns 0, TimedOut or
    // Released.
    virtual S32 timedWait(Mutex& mutex, S32 timeoutMs, ConditionPredicate predicate, void* data);
    // Wake one waiter (signal) or all (broadcast) when the predicate is null or holds.
    virtual void signal(Mutex& mutex, ConditionPredicate predicate, void* data);
    virtual void broadcast(Mutex& mutex, ConditionPredicate predicate, void* data);
    // Shutdown: marks the condition released and wakes the waiters, retrying a few rounds
    // while any remain.
    virtual void releaseAll(Mutex& mutex);

private:
    ConditionData* mData;
};

// The simulation clock and its queue of timed events.
//
// The clock counts milliseconds from 0; the main loop advances it, and every event that
// falls due runs on the main thread, in time order and, among equal times, in posting
// order. Any thread may post. The queue's mutex is held only to insert, to take the next
// due event off the queue, to cancel and to answer queries; an event runs with the mutex
// released, so posting threads never wait for a script, and an event may post, cancel or
// wait for other threads freely. Times compare as a 32-bit clock that may wrap: a time is
// due when it is not later than the target time, for times within 2^31 ms of each other.
#pragma once

#include "platform/types.h"

class SimObject;

class SimEvent {
public:
    SimEvent() = default;
    virtual ~SimEvent() = default;
    SimEvent(const SimEvent&) = delete;
    SimEvent& operator=(const SimEvent&) = delete;

    virtual void process(SimObject* target) = 0;

    U32 time = 0;     // ms of simulation time when it falls due
    U32 sequence = 0; // returned to the poster; cancel and the queries take it
    SimObject* target = nullptr;
    SimEvent* nextEvent = nullptr; // the queue's link
};

// A scheduled script call: a method of the target, or a global function.
class SimConsoleEvent : public SimEvent {
public:
    // Copies the texts; argv[0] is the function or method name.
    SimConsoleEvent(S32 argc, const char** argv, bool isMethod, S32 delayMs);
    ~SimConsoleEvent() override;

    void process(SimObject* target) override;

    const char* origin() const { return mOrigin; }

private:
    S32 mArgc;
    char** mArgv; // mArgc pointers, then the texts
    bool mIsMethod;
    char* mOrigin; // where it was scheduled, for the call-stack text
};

namespace Sim {

// Clock and queue start: time 0, sequence numbers from 1, the busy-advance warning armed.
void init();
// Destroys every pending event unrun.
void clearEventQueue();

// Takes ownership of the event, due at timeMs. Returns its sequence number, or 0 (the
// event destroyed at once) for a null target.
U32 queueEvent(SimObject* target, SimEvent* event, U32 timeMs);
void cancelQueuedEvent(U32 sequence);
// Every pending event for the object (its unregistration).
void cancelEventsFor(SimObject* object);
bool isEventPending(U32 sequence);
// Event time minus the current time; 0 when not pending.
S32 getEventTimeLeft(U32 sequence);
U32 getEventCount();
// Milliseconds from the current time to the earliest pending event (0 when one is due);
// -1 when none is pending.
S32 timeToNextEvent();

// While events run, the time of the event being processed.
U32 currentTime();
// The end of the current or last advance.
U32 targetTime();
// Main thread only: runs the events due up to currentTime + ms, then sets the clock there.
void advanceBy(U32 ms);
void runEventsUntil(U32 timeMs);

} // namespace Sim

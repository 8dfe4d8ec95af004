// The simulation clock and the event queue: a list kept sorted by time, and by posting
// order among equal times, under one mutex that no running event holds.
#include "console/simEvent.h"

#include "console/simObject.h"
#include "core/log.h"
#include "platform/platformMutex.h"

#include <atomic>

namespace {

constexpr U32 BusyAdvanceEvents = 1500;
constexpr U32 BusyWarningInterval = 400;

struct SimClock {
    U32 currentTime = 0;
    U32 nextEventSequence = 1;
    SimEvent* events = nullptr;
    // The queue's last event while it is known: most events are posted after every other,
    // and join the queue there without a walk. Null when unknown (or the queue is empty).
    SimEvent* last = nullptr;
    U32 eventCount = 0;
};

SimClock gClock;                 // guarded by eventMutex
std::atomic<U32> gTargetTime{0}; // read by any thread without the mutex
U32 gBusyWarningCountdown = 0;   // main thread only

// Other threads may post at any time, so the mutex lives for the whole process.
Mutex& eventMutex() {
    static Mutex* mutex = new Mutex;
    return *mutex;
}

// a is later than b on a clock that wraps.
bool isLater(U32 a, U32 b) {
    return S32(a - b) > 0;
}

// 0 stands for "no event", so the counter skips it when it wraps.
U32 takeSequence() {
    U32 sequence = gClock.nextEventSequence++;
    if (gClock.nextEventSequence == 0) {
        gClock.nextEventSequence = 1;
    }
    return sequence;
}

void insertEvent(SimEvent* event) {
    SimEvent** link = &gClock.events;
    if (gClock.last && !isLater(gClock.last->time, event->time)) {
        link = &gClock.last->nextEvent;
    }
    while (*link && !isLater((*link)->time, event->time)) {
        link = &(*link)->nextEvent;
    }
    event->nextEvent = *link;
    *link = event;
    if (!event->nextEvent) {
        gClock.last = event;
    }
    ++gClock.eventCount;
}

SimEvent* unlinkAt(SimEvent** link) {
    SimEvent* event = *link;
    *link = event->nextEvent;
    event->nextEvent = nullptr;
    if (event == gClock.last) {
        gClock.last = nullptr;
    }
    --gClock.eventCount;
    event->target->noteEventUnqueued();
    return event;
}

SimEvent* unlinkSequence(U32 sequence) {
    for (SimEvent** link = &gClock.events; *link; link = &(*link)->nextEvent) {
        if ((*link)->sequence == sequence) {
            return unlinkAt(link);
        }
    }
    return nullptr;
}

// Every event for the target, chained through nextEvent; the walk ends at the last one.
SimEvent* unlinkAllFor(SimObject* target) {
    SimEvent* taken = nullptr;
    SimEvent** link = &gClock.events;
    while (*link && target->queuedEventCount() > 0) {
        if ((*link)->target != target) {
            link = &(*link)->nextEvent;
            continue;
        }
        SimEvent* event = unlinkAt(link);
        event->nextEvent = taken;
        taken = event;
    }
    return taken;
}

SimEvent* findPending(U32 sequence) {
    for (SimEvent* event = gClock.events; event; event = event->nextEvent) {
        if (event->sequence == sequence) {
            return event;
        }
    }
    return nullptr;
}

void destroyEvents(SimEvent* list) {
    while (SimEvent* event = list) {
        list = event->nextEvent;
        delete event;
    }
}

// The first event due by timeMs, off the queue, with the clock moved to its time.
SimEvent* takeDueEvent(U32 timeMs) {
    ScopedMutexLock lock(eventMutex());
    if (!gClock.events || isLater(gClock.events->time, timeMs)) {
        return nullptr;
    }
    SimEvent* event = unlinkAt(&gClock.events);
    if (isLater(event->time, gClock.currentTime)) {
        gClock.currentTime = event->time;
    }
    return event;
}

// After a warning the next BusyWarningInterval busy advances stay silent.
void noteBusyAdvance(U32 processed) {
    if (processed < BusyAdvanceEvents) {
        return;
    }
    if (gBusyWarningCountdown > 0) {
        --gBusyWarningCountdown;
        return;
    }
    Con::logWarning("processed %d events! (this warning is only printed every %d times)",
                    S32(processed), S32(BusyWarningInterval));
    gBusyWarningCountdown = BusyWarningInterval;
}

} // namespace

namespace Sim {

void init() {
    ScopedMutexLock lock(eventMutex());
    gClock.currentTime = 0;
    gClock.nextEventSequence = 1;
    gTargetTime = 0;
    gBusyWarningCountdown = 0;
}

void clearEventQueue() {
    SimEvent* pending = nullptr;
    {
        ScopedMutexLock lock(eventMutex());
        pending = gClock.events;
        for (SimEvent* event = pending; event; event = event->nextEvent) {
            event->target->noteEventUnqueued();
        }
        gClock.events = nullptr;
        gClock.last = nullptr;
        gClock.eventCount = 0;
    }
    destroyEvents(pending);
}

U32 queueEvent(SimObject* target, SimEvent* event, U32 timeMs) {
    if (!event) {
        return 0;
    }
    if (!target) {
        delete event;
        return 0;
    }
    ScopedMutexLock lock(eventMutex());
    event->time = timeMs;
    event->target = target;
    event->sequence = takeSequence();
    insertEvent(event);
    target->noteEventQueued();
    return event->sequence;
}

void cancelQueuedEvent(U32 sequence) {
    SimEvent* event = nullptr;
    {
        ScopedMutexLock lock(eventMutex());
        event = unlinkSequence(sequence);
    }
    delete event;
}

// An object with no queued event (most objects, and every one a second time: removal,
// then destruction) takes no lock.
void cancelEventsFor(SimObject* object) {
    if (object->queuedEventCount() == 0) {
        return;
    }
    SimEvent* cancelled = nullptr;
    {
        ScopedMutexLock lock(eventMutex());
        cancelled = unlinkAllFor(object);
    }
    destroyEvents(cancelled);
}

bool isEventPending(U32 sequence) {
    ScopedMutexLock lock(eventMutex());
    return findPending(sequence) != nullptr;
}

S32 getEventTimeLeft(U32 sequence) {
    ScopedMutexLock lock(eventMutex());
    SimEvent* event = findPending(sequence);
    return event ? S32(event->time - gClock.currentTime) : 0;
}

U32 getEventCount() {
    ScopedMutexLock lock(eventMutex());
    return gClock.eventCount;
}

S32 timeToNextEvent() {
    ScopedMutexLock lock(eventMutex());
    if (!gClock.events) {
        return -1;
    }
    const S32 left = S32(gClock.events->time - gClock.currentTime);
    return left > 0 ? left : 0;
}

U32 currentTime() {
    ScopedMutexLock lock(eventMutex());
    return gClock.currentTime;
}

U32 targetTime() {
    return gTargetTime.load(std::memory_order_relaxed);
}

void advanceBy(U32 ms) {
    runEventsUntil(currentTime() + ms);
}

// Events posted while this runs join the queue and run here too once due, a delay of 0
// included. A target marked deleted before its event fell due is skipped.
void runEventsUntil(U32 timeMs) {
    gTargetTime = timeMs;
    U32 processed = 0;
    while (SimEvent* event = takeDueEvent(timeMs)) {
        if (!event->target->isDeleted()) {
            event->process(event->target);
            ++processed;
        }
        delete event;
    }
    {
        ScopedMutexLock lock(eventMutex());
        gClock.currentTime = timeMs;
    }
    noteBusyAdvance(processed);
}

} // namespace Sim

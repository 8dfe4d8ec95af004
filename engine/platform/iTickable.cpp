// The list of tickable objects and the process-wide tick clock.
#include "platform/iTickable.h"

#include <algorithm>
#include <vector>

namespace {

// Never reset: the first advance counts from 0.
struct TickClock {
    U32 lastTickMs = 0; // a multiple of TickMs
    U32 currentMs = 0;
    U32 remainderMs = 0; // 0 .. TickMs - 1
};

TickClock gClock;

// Made on first use, so objects constructed during static initialisation find it.
std::vector<ITickable*>& tickables() {
    static std::vector<ITickable*>* list = new std::vector<ITickable*>;
    return *list;
}

void interpolateAll(F32 delta) {
    for (ITickable* object : tickables()) {
        if (object->isProcessingTicks()) {
            object->interpolateTick(delta);
        }
    }
}

void tickAll() {
    for (ITickable* object : tickables()) {
        if (object->isProcessingTicks()) {
            object->processTick();
        }
    }
}

} // namespace

ITickable::ITickable() {
    tickables().push_back(this);
}

ITickable::~ITickable() {
    std::vector<ITickable*>& list = tickables();
    auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end()) {
        list.erase(found);
    }
}

bool ITickable::advanceTime(U32 elapsedMs) {
    const U32 targetMs = gClock.currentMs + elapsedMs;
    const U32 tickTargetMs = (targetMs + TickMs - 1) & ~(TickMs - 1);
    const U32 ticks = (tickTargetMs - gClock.lastTickMs) / TickMs;
    if (gClock.remainderMs != 0 && ticks != 0) {
        interpolateAll(0.0f); // stand exactly on the last tick before new ones
    }
    while (ticks != 0 && gClock.lastTickMs != tickTargetMs) {
        tickAll();
        gClock.lastTickMs += TickMs;
    }
    gClock.remainderMs = (0u - targetMs) & (TickMs - 1);
    interpolateAll(F32(gClock.remainderMs) / F32(TickMs));
    for (ITickable* object : tickables()) {
        object->advanceTime(F32(elapsedMs) * 0.001f);
    }
    gClock.currentMs = targetMs;
    return ticks != 0;
}

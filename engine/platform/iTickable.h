// ITickable: an object that follows simulated time in fixed 32 ms ticks without being a
// world object (animated GUI controls, for example). Every tickable object is listed from
// its construction to its destruction; the client's time processing advances them all.
#pragma once

#include "platform/types.h"

class ITickable {
public:
    static constexpr U32 TickMs = 32;

    ITickable();
    virtual ~ITickable();
    ITickable(const ITickable&) = delete;
    ITickable& operator=(const ITickable&) = delete;

    // delta: the fraction (0 to 1) of a tick by which the last processed tick lies ahead of
    // the current time.
    virtual void interpolateTick(F32 delta) = 0;
    virtual void processTick() = 0;
    virtual void advanceTime(F32 seconds) = 0;
    virtual bool isProcessingTicks() const { return mProcessTicks; }
    virtual void setProcessTicks(bool on) { mProcessTicks = on; }

    // Advances every listed object by elapsedMs of simulated time, in creation order; true
    // when at least one tick was processed. Main thread only; objects must not be created or
    // destroyed from inside their own tick operations.
    static bool advanceTime(U32 elapsedMs);

private:
    // Off until the derived class switches it on.
    bool mProcessTicks = false;
};

// Random generators. MRandomLCG is the Park-Miller minimal standard generator (multiplier
// 16807, modulus 2^31 - 1) behind the MRandomGenerator interface. ProcessRandom, one
// process-wide MRandomLCG, serves the script random functions and most game code; modules
// whose choices must not disturb it keep generators of their own.
#pragma once

#include "platform/types.h"

class MRandomGenerator {
public:
    // The virtual operations stand in this order.
    virtual void setSeed(S32 seed) = 0;
    // The next value, below 2^31 for every generator in its ordinary range.
    virtual U32 nextRaw() = 0;
    // nextRaw times 2^-31: in [0, 1) while nextRaw stays below 2^31.
    virtual F32 nextUnitFloat();

protected:
    ~MRandomGenerator() = default;
};

class MRandomLCG : public MRandomGenerator {
public:
    // Seeds with the next value of the process-wide seed stream (15-bit values, the same
    // sequence in every run), so generators built in the same order draw the same numbers.
    MRandomLCG();
    explicit MRandomLCG(S32 seed) : mState(seed) {}

    // Any seed is taken as it is: 0 stays 0 forever, and a negative seed may give one value
    // of 2^31 or more before the state reaches the ordinary range 1 .. 2^31 - 2.
    void setSeed(S32 seed) override { mState = seed; }
    U32 nextRaw() override;

    // The current state: the seed until the first draw.
    S32 getState() const { return mState; }

private:
    S32 mState;
};

extern MRandomLCG ProcessRandom;

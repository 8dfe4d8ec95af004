// Random generators behind the MRandomGenerator interface: MRandomLCG, the Park-Miller
// minimal standard generator (multiplier 16807, modulus 2^31 - 1), and MRandomR250, a
// shift-register generator. ProcessRandom, one process-wide MRandomLCG, serves the script
// random functions and most game code; modules whose choices must not disturb it keep
// generators of their own.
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

    // a + (nextRaw mod (b - a + 1)) in unsigned 32-bit arithmetic: a value in a..b. The
    // full range of 2^32 values (b - a + 1 wrapping to 0) gives a + nextRaw.
    S32 randomIntInRange(S32 a, S32 b);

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

// The R250 generator: out[n] = out[n - 250] XOR out[n - 147] over a 250-word buffer that an
// MRandomLCG fills, every value shifted down to 31 bits.
class MRandomR250 : public MRandomGenerator {
public:
    static constexpr U32 BufferWords = 250;

    // Seeds with the next value of the process-wide seed stream.
    MRandomR250();
    explicit MRandomR250(S32 seed) { setSeed(seed); }

    void setSeed(S32 seed) override;
    U32 nextRaw() override;

    // The seed last given.
    S32 getSeed() const { return mSeed; }

private:
    S32 mSeed = 0;
    U32 mBuffer[BufferWords] = {};
    S32 mIndex = 0;
};

extern MRandomLCG ProcessRandom;
// Draws the random directions of mRandomDirectionInCone.
extern MRandomLCG ConeRandom;

// a + ProcessRandom's next unit float x (b - a).
F32 mRandomFloatInRange(F32 a, F32 b);

// Seeds ProcessRandom through the journal: while one records, the seed is written to it;
// while one plays, the recorded seed is read back and used in place of seed.
void setProcessRandomSeed(S32 seed);

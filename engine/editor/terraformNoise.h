// TerraformNoise: the Terraformer's 2-D gradient noise. Every lattice index is reduced modulo
// a period, so noise sampled over 0..period tiles seamlessly.
#pragma once

#include "math/mPoint.h"
#include "math/mRandom.h"
#include "platform/types.h"

class TerraformNoise {
public:
    static constexpr U32 TableSize = 256;
    // Entries 256..513 repeat entries 0..257, so a corner lookup never wraps.
    static constexpr U32 TableEntries = TableSize + TableSize + 2;

    // Rebuilds the tables from the seed; the same seed as last time changes nothing.
    void setSeed(S32 seed);
    // Noise at (x, y) with an integer period (below 1 counts as 1).
    F32 noise(F32 x, F32 y, S32 period) const;
    // Sum of |noise| over the periods 32, 16, 8 and 4, each weighted 1 / period; x, y in 0..1.
    F32 turbulence(F32 x, F32 y) const;

    S32 permutation(U32 i) const { return mPermutation[i]; }
    const Point2F& gradient(U32 i) const { return mGradient[i]; }

private:
    S32 mPermutation[TableEntries] = {};
    Point2F mGradient[TableEntries];
    S32 mLastSeed = 0;
    bool mBuilt = false;
    MRandomLCG mRandom{0};
};

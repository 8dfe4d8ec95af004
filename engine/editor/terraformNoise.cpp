// TerraformNoise: table building and sampling.
#include "editor/terraformNoise.h"

#include <cmath>

// Fills tables of shuffled indices and unit gradients from a seed, then blends them into repeating
// 2-D noise. setSeed has to run before noise or turbulence, which just read the tables.
constexpr U32 TerraformNoise::TableSize;
constexpr U32 TerraformNoise::TableEntries;

namespace {

// The slope is 0 at both ends, so neighbouring cells join without a crease; 0.25 gives about
// 0.156.
F32 smoothStep(F32 t) {
    return t * t * (3.0f - 2.0f * t);
}

F32 lerp(F32 t, F32 a, F32 b) {
    return a + t * (b - a);
}

F32 dot(const Point2F& g, F32 x, F32 y) {
    return g.x * x + g.y * y;
}

} // namespace

void TerraformNoise::setSeed(S32 seed) {
    if (mBuilt && seed == mLastSeed) {
        return;
    }
    mBuilt = true;
    mLastSeed = seed;
    mRandom.setSeed(seed);
    for (U32 i = 0; i < TableSize; ++i) {
        mPermutation[i] = S32(i);
        const F32 gx = 2.0f * mRandom.nextUnitFloat() - 1.0f;
        const F32 gy = 2.0f * mRandom.nextUnitFloat() - 1.0f;
        const F32 length = std::sqrt(gx * gx + gy * gy);
        // A zero vector cannot be normalised, so it is replaced by a fixed unit one.
        mGradient[i] = length > 0.0f ? Point2F(gx / length, gy / length) : Point2F(1.0f, 0.0f);
    }
    for (U32 j = 0; j < TableSize - 1; ++j) {
        const U32 a = TableSize - 1 - j;
        // The mask yields 0..255 because TableSize is a power of two.
        const U32 b = mRandom.nextRaw() & (TableSize - 1);
        const S32 kept = mPermutation[a];
        mPermutation[a] = mPermutation[b];
        mPermutation[b] = kept;
    }
    for (U32 i = 0; i < TableSize + 2; ++i) {
        mPermutation[TableSize + i] = mPermutation[i];
        mGradient[TableSize + i] = mGradient[i];
    }
}

F32 TerraformNoise::noise(F32 x, F32 y, S32 period) const {
    const S32 p = period < 1 ? 1 : period;
    const S32 ix = S32(x);
    const S32 iy = S32(y);
    const F32 fx = x - F32(ix);
    const F32 fy = y - F32(iy);
    // The right-hand corner is reduced separately so that the last cell meets the first: with
    // period 4 and ix = 3, x0 is 3 and x1 is 0.
    const S32 x0 = (ix & 255) % p;
    const S32 x1 = ((ix + 1) & 255) % p;
    const S32 y0 = (iy & 255) % p;
    const S32 y1 = ((iy + 1) & 255) % p;
    const S32 px0 = mPermutation[x0];
    const S32 px1 = mPermutation[x1];
    const F32 sx = smoothStep(fx);
    const F32 sy = smoothStep(fy);
    // Row plus permutation is at most 255 + 255 = 510, inside the extended tables.
    const F32 bottom = lerp(sx, dot(mGradient[mPermutation[y0 + px0]], fx, fy),
                            dot(mGradient[mPermutation[y0 + px1]], fx - 1.0f, fy));
    const F32 top = lerp(sx, dot(mGradient[mPermutation[y1 + px0]], fx, fy - 1.0f),
                         dot(mGradient[mPermutation[y1 + px1]], fx - 1.0f, fy - 1.0f));
    return lerp(sy, bottom, top);
}

F32 TerraformNoise::turbulence(F32 x, F32 y) const {
    F32 sum = 0.0f;
    for (S32 s = 32; s >= 3; s /= 2) {
        sum += std::fabs(noise(x * F32(s), y * F32(s), s)) / F32(s);
    }
    return sum;
}

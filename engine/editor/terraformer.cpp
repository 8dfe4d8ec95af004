// Terraformer: settings, registers and the noise generators.
#include "editor/terraformer.h"

#include "math/mFilterCurve.h"
#include "math/mScalar.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cmath>

// Fills numbered registers, square fields of mSize cells a side, with generated heights.
// setTerrainInfo decides the size, and registers and scratch fields adopt it when they are next
// fetched. Each generator seeds the shared noise, fetches its register and overwrites every cell,
// so the same settings and seed give the same result.
IMPLEMENT_CONOBJECT(Terraformer);

constexpr S32 Terraformer::MaxBlockSize;
constexpr U32 Terraformer::MinRegisterSize;
constexpr U32 Terraformer::ScratchCount;

namespace {

struct DetailName {
    const char* text;
    S32 octaves;
};
const DetailName DetailNames[] = {
    {"Very Low", 1}, {"Low", 2}, {"Normal", 3}, {"High", 4}, {"Very High", 5},
};
constexpr S32 DefaultOctaves = 3;
constexpr S32 MaxOctaves = 5;

// The noise period of an interval: 0 (or less) counts as 1, above 127 as 128.
S32 noisePeriod(S32 interval) {
    return interval < 1 ? 1 : interval > 127 ? 128 : interval;
}

// Octave weights (2^i)^-h, h = 1 - roughness held to 0..1.
void octaveWeights(F32 roughness, F32 weights[MaxOctaves + 1]) {
    // Roughness 1 gives every octave weight 1, and 0 halves the weight each time. Roughness 0.5
    // gives about 1, 0.71, 0.5 and 0.35.
    const F32 h = 1.0f - std::min(std::max(roughness, 0.0f), 1.0f);
    for (S32 i = 0; i <= MaxOctaves; ++i) {
        weights[i] = std::pow(std::pow(2.0f, F32(i)), -h);
    }
}

} // namespace

// getScratch indexes this list without a check, so all ScratchCount fields have to exist from the
// start.
Terraformer::Terraformer() {
    for (U32 i = 0; i < ScratchCount; ++i) {
        mScratch.emplace_back(new Heightfield(S32(i), mSize));
    }
}

Terraformer::~Terraformer() = default;

// ---- Settings and registers ---------------------------------------------------------------

void Terraformer::setTerrainInfo(S32 blockSize, F32 tileSize, F32 baseHeight, F32 heightRange,
                                 F32 waterLevel) {
    mBlockSize = std::min(std::max(blockSize, 1), MaxBlockSize);
    // Doubles from the minimum until a register side covers the whole block.
    mSize = MinRegisterSize;
    while (mSize < U32(mBlockSize)) {
        mSize <<= 1;
    }
    mWrapMask = mBlockSize - 1;
    mTileSize = tileSize;
    mBaseHeight = baseHeight;
    mHeightRange = heightRange;
    mWaterLevel = waterLevel;
}

// Derived from the clock, so two calls within the same millisecond return the same seed. The
// arithmetic is unsigned and wraps on overflow, and the final mask keeps the result from being
// negative.
S32 Terraformer::generateSeed() {
    U32 n = getAccumulatedTimeMs() * 57u;
    n = n ^ (n << 13);
    return S32((n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu);
}

// Creates the register on first use. One of an outdated size is replaced, which loses its contents
// and invalidates earlier pointers to it. Adding other registers leaves such pointers valid, since
// each field is a separate allocation.
Heightfield* Terraformer::getRegister(S32 number) {
    for (std::unique_ptr<Heightfield>& field : mRegisters) {
        if (field->number() == number) {
            if (field->size() != mSize) {
                field.reset(new Heightfield(number, mSize));
            }
            return field.get();
        }
    }
    mRegisters.emplace_back(new Heightfield(number, mSize));
    return mRegisters.back().get();
}

// Numbers wrap at ScratchCount. The field may still hold an earlier user's values, so cells have
// to be written before they are read.
Heightfield* Terraformer::getScratch(U32 number) {
    std::unique_ptr<Heightfield>& field = mScratch[number % ScratchCount];
    if (field->size() != mSize) {
        field.reset(new Heightfield(S32(number % ScratchCount), mSize));
    }
    return field.get();
}

void Terraformer::clearRegister(S32 number) {
    getRegister(number)->clear();
}

// ---- Generators ---------------------------------------------------------------------------

S32 Terraformer::octavesForDetail(const char* detail) {
    for (const DetailName& name : DetailNames) {
        if (detail && stringCompareNoCase(detail, name.text) == 0) {
            return name.octaves;
        }
    }
    // A null or unknown text ends here as well.
    return DefaultOctaves;
}

void Terraformer::fractalSum(Heightfield& r, S32 interval, F32 roughness, S32 octaves) {
    F32 weights[MaxOctaves + 1];
    octaveWeights(roughness, weights);
    S32 period = noisePeriod(interval);
    r.clear();
    // One register side spans exactly one period, so opposite edges fit together. With 256 cells
    // and interval 4 the step is 1/64; the next octave has period 8 and step 1/32 and still fits.
    F32 step = F32(period) / F32(mSize);
    for (S32 j = 0; j < octaves; ++j) {
        for (U32 y = 0; y < mSize; ++y) {
            for (U32 x = 0; x < mSize; ++x) {
                r.at(x, y) += weights[j] * mNoise.noise(F32(x) * step, F32(y) * step, period);
            }
        }
        step *= 2.0f;
        period *= 2;
    }
}

void Terraformer::fBm(S32 r, S32 interval, F32 roughness, S32 octaves, S32 seed) {
    mNoise.setSeed(seed);
    fractalSum(*getRegister(r), interval, roughness,
               std::min(std::max(octaves, 1), MaxOctaves));
}

void Terraformer::rigidMultiFractal(S32 r, S32 interval, F32 roughness, S32 octaves, S32 seed) {
    mNoise.setSeed(seed);
    const S32 count = std::min(std::max(octaves, 1), MaxOctaves);
    F32 weights[MaxOctaves + 1];
    octaveWeights(roughness, weights);
    Heightfield& out = *getRegister(r);
    Heightfield& previous = *getScratch(0);
    S32 period = noisePeriod(interval);
    F32 step = F32(period) / F32(mSize);
    for (U32 y = 0; y < mSize; ++y) {
        for (U32 x = 0; x < mSize; ++x) {
            // Ridges rise where the noise crosses zero: noise 0 gives 1.1, while noise 0.5 gives
            // 0.5 * 0.6 = 0.3. The first octave has weight 1 and also starts the feedback in
            // previous.
            const F32 v = 1.0f - std::fabs(mNoise.noise(F32(x) * step, F32(y) * step, period));
            out.at(x, y) = previous.at(x, y) = v * (v + 0.1f);
        }
    }
    for (S32 i = 1; i < count; ++i) {
        step *= 2.0f;
        period *= 2;
        for (U32 y = 0; y < mSize; ++y) {
            for (U32 x = 0; x < mSize; ++x) {
                // Detail fades where the octave before was low: 0.3 gives weight 0.6, and from 0.5
                // upwards it is full.
                const F32 weight = std::min(std::max(2.0f * previous.at(x, y), 0.0f), 1.0f);
                const F32 v =
                    1.0f - std::fabs(mNoise.noise(F32(x) * step, F32(y) * step, period));
                const F32 s = v * (v + 0.2f) * weight;
                out.at(x, y) += weights[i] * s;
                // Kept without the octave weight, so the feedback does not shrink as the octaves
                // go on.
                previous.at(x, y) = s;
            }
        }
    }
    for (U32 i = 0; i < out.cellCount(); ++i) {
        out.at(i) = (out.at(i) - 1.0f) * 0.5f;
    }
}

void Terraformer::sinus(S32 r, const FilterCurve& curve, S32 seed) {
    mRandom.setSeed(seed);
    mNoise.setSeed(seed);
    Heightfield& out = *getRegister(r);
    out.clear();
    const F32 n = F32(mSize);
    // Sixteen passes sample the curve from 0 to 1. Pass i has noise period i + 2 and i + 1 full
    // waves across the register, both whole numbers, so the sum tiles. The random values d and e
    // shift the waves.
    for (S32 i = 0; i <= 30; i += 2) {
        const F32 c = curve.sample(F32(i) * 0.033333335f);
        const F32 d = mRandom.nextUnitFloat();
        const F32 e = mRandom.nextUnitFloat();
        const F32 g = F32(i + 1) * Math::TwoPi / n;
        const S32 period = i + 2;
        const F32 l = F32(period) / n;
        for (U32 y = 0; y < mSize; ++y) {
            const F32 v = std::cos(Math::TwoPi * e + g * F32(y));
            for (U32 x = 0; x < mSize; ++x) {
                out.at(x, y) += c * mNoise.noise(F32(x) * l, F32(y) * l, period) *
                                (v + std::sin(Math::TwoPi * d + g * F32(x)));
            }
        }
    }
}

void Terraformer::canyon(S32 r, F32 frequency, F32 factor, S32 seed) {
    mNoise.setSeed(seed);
    Heightfield& out = *getRegister(r);
    const F32 n = F32(mSize);
    for (U32 y = 0; y < mSize; ++y) {
        for (U32 x = 0; x < mSize; ++x) {
            const F32 b = F32(x) / n;
            const F32 t = mNoise.turbulence(b, F32(y) / n);
            // Bands run along y, with frequency waves across the width, and turbulence bends them.
            // A factor of 0 leaves them straight, and the result stays within -1..1.
            out.at(x, y) = std::cos(40.0f * factor * t + frequency * b * Math::TwoPi);
        }
    }
}

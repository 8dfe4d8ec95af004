// The Park-Miller generator, the process-wide seed stream and ProcessRandom.
#include "math/mRandom.h"

namespace {

constexpr S32 Multiplier = 16807;
constexpr S32 Modulus = 0x7FFFFFFF;
// Schrage's factorisation of the modulus: Modulus = Multiplier * Quotient + Remainder.
constexpr S32 Quotient = 127773;
constexpr S32 Remainder = 2836;

// The seed stream of default-constructed generators; constant-initialised, so it is ready
// for generators constructed during static initialisation anywhere.
U32 DefaultSeedStream = 0x5208DD0D;

S32 nextDefaultSeed() {
    DefaultSeedStream = ((DefaultSeedStream * 22695477u + 1u) >> 16) & 0x7FFF;
    return S32(DefaultSeedStream);
}

} // namespace

MRandomLCG ProcessRandom;

F32 MRandomGenerator::nextUnitFloat() {
    return F32(F64(nextRaw()) * (1.0 / 2147483648.0));
}

MRandomLCG::MRandomLCG() : mState(nextDefaultSeed()) {}

// States above Quotient take Schrage's exact path. The others, zero and negative seeds
// included, multiply with 32-bit wrap-around; the remainder keeps the dividend's sign.
U32 MRandomLCG::nextRaw() {
    S32 next;
    if (mState > Quotient) {
        next = Multiplier * (mState % Quotient) - Remainder * (mState / Quotient);
        if (next <= 0) {
            next += Modulus;
        }
    } else {
        next = S32(U32(mState) * U32(Multiplier)) % Modulus;
    }
    mState = next;
    return U32(next);
}

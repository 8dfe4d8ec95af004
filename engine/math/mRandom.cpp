// The Park-Miller and R250 generators, the process-wide seed stream, ProcessRandom and its
// journalled seed.
#include "math/mRandom.h"

#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformJournal.h"

namespace {

constexpr S32 Multiplier = 16807;
constexpr S32 Modulus = 0x7FFFFFFF;
// Schrage's factorisation of the modulus: Modulus = Multiplier * Quotient + Remainder.
constexpr S32 Quotient = 127773;
constexpr S32 Remainder = 2836;

// The seed stream of default-constructed generators; constant-initialised, so it is ready
// for generators constructed during static initialisation anywhere.
U32 DefaultSeedStream = 0x5208DD0D;

// The last seed given to ProcessRandom through setProcessRandomSeed.
S32 StoredProcessSeed = 0x5208DD0D;

S32 nextDefaultSeed() {
    DefaultSeedStream = ((DefaultSeedStream * 22695477u + 1u) >> 16) & 0x7FFF;
    return S32(DefaultSeedStream);
}

U32 journalMode() {
    const GameInterface* application = GameInterface::existing();
    return application ? application->journalMode() : U32(GameInterface::JournalNone);
}

} // namespace

MRandomLCG ProcessRandom;
MRandomLCG ConeRandom(S32(0xDEADBEEF));

F32 MRandomGenerator::nextUnitFloat() {
    return F32(F64(nextRaw()) * (1.0 / 2147483648.0));
}

S32 MRandomGenerator::randomIntInRange(S32 a, S32 b) {
    const U32 span = U32(b) - U32(a) + 1u;
    const U32 offset = span == 0 ? nextRaw() : nextRaw() % span;
    return S32(U32(a) + offset);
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

MRandomR250::MRandomR250() {
    setSeed(nextDefaultSeed());
}

void MRandomR250::setSeed(S32 seed) {
    mSeed = seed;
    mIndex = 0;
    MRandomLCG filler(seed);
    for (U32& word : mBuffer) {
        word = filler.nextRaw();
    }
    for (U32& word : mBuffer) {
        if (filler.nextRaw() > 0x40000000u) {
            word |= 0x80000000u;
        }
    }
    // A diagonal of set bits makes 32 of the words linearly independent, so the register
    // spans every bit.
    for (U32 k = 0; k < 32; ++k) {
        U32& word = mBuffer[3 + 7 * k];
        word = (word & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
    }
}

U32 MRandomR250::nextRaw() {
    const S32 other = mIndex >= 147 ? mIndex - 147 : mIndex + 103;
    const U32 value = mBuffer[other] ^ mBuffer[mIndex];
    mBuffer[mIndex] = value;
    mIndex = mIndex >= 249 ? 0 : mIndex + 1;
    return value >> 1;
}

F32 mRandomFloatInRange(F32 a, F32 b) {
    return a + ProcessRandom.nextUnitFloat() * (b - a);
}

void setProcessRandomSeed(S32 seed) {
    const U32 mode = journalMode();
    if (mode == GameInterface::JournalPlaying) {
        // A journal that ends before its seed leaves the run live: the given seed serves.
        U32 recorded = U32(seed);
        if (!readJournalWord(&recorded)) {
            Con::logError("setProcessRandomSeed: the journal holds no seed; using %d", seed);
        }
        StoredProcessSeed = S32(recorded);
    } else {
        StoredProcessSeed = seed;
        if (mode == GameInterface::JournalRecording && !writeJournalWord(U32(seed))) {
            Con::logError("setProcessRandomSeed: seed %d not written to the journal", seed);
        }
    }
    ProcessRandom.setSeed(StoredProcessSeed);
}

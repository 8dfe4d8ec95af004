// BlockGameBase: the old-screen flicker of the station's picture: random colour
// multipliers and a sideways skew each frame, far more often and red when the game is over.
#include "game/blockGameBase.h"

#include "math/mRandom.h"

namespace {

constexpr U32 GameOverRange = 500;
constexpr U32 PlayRange = 4000;
constexpr F32 RawScale = 1.0f / 2147483648.0f;

} // namespace

void BlockGameBase::applyFlickerRow(U32 r, bool modeTwo, MRandomGenerator& random,
                                    ColorF& multipliers, F32& offset) {
    if (r <= 1) {
        multipliers = ColorF(0.4f, 0.4f, 0.4f, 2.0f);
    } else if (r == 3 || r == 4) {
        multipliers = ColorF(3.0f, 3.0f, 3.0f, 0.8f);
    } else if (r == 5) {
        multipliers = ColorF(9.0f, 0.0f, 0.0f, 1.0f);
    } else if (r == 6) {
        multipliers = ColorF(1.0f, 1.0f, 1.0f, 5.0f);
    } else if (r == 7 || r == 8) {
        multipliers = modeTwo ? ColorF(1.0f, 1.0f, 1.0f, 0.4f) : ColorF(0.4f, 1.0f, 0.6f, 0.8f);
    } else if (r == 9) {
        offset = modeTwo ? 1.0f : 0.3f;
    } else if (r >= 10 && r <= 12) {
        offset = modeTwo ? 0.3f : 0.2f;
    } else if (r >= 13 && r <= 20) {
        offset = modeTwo ? 0.2f : 0.1f;
    } else if (r >= 23 && r <= 29) {
        offset = modeTwo ? -0.6f : -0.1f;
    } else {
        const F32 u = F32(random.nextRaw()) * RawScale;
        multipliers = ColorF(1.0f, 1.0f, 1.0f, 0.85f + 0.15f * u * u);
        const F32 v = F32(random.nextRaw()) * RawScale;
        offset = modeTwo ? v * 0.01f - 0.005f : v * 0.02f - 0.01f;
    }
}

void BlockGameBase::updateFlicker() {
    mFlickerOffset = 0.0f;
    const U32 range = isGameOver() ? GameOverRange : PlayRange;
    const BlockGameBaseData* data = dynamic_cast<BlockGameBaseData*>(getDataBlock());
    const U32 mode = data ? data->flickerMode : 1;
    if (mode == 0) {
        mFlickerBase = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        const bool modeTwo = mode == 2;
        const U32 r = ProcessRandom.nextRaw() % (modeTwo ? range / 2 + 1 : range + 1);
        applyFlickerRow(r, modeTwo, ProcessRandom, mFlickerBase, mFlickerOffset);
    }
    // The tint goes on the drawn copy, so kept multipliers never compound frame by frame.
    mFlicker = mFlickerBase;
    if (isGameOver()) {
        mFlicker.red *= 100.0f;
        mFlicker.green *= 0.5f;
        mFlicker.blue *= 0.5f;
    }
}

// spkEase::eval: the three pieces of the ease, in single precision.
#include "spk/spkEase.h"

#include "math/mScalar.h"

#include <cmath>

namespace {
constexpr F32 InversePi = 0.31830987f;
} // namespace

F32 spkEase::eval(F32 t, F32 a, F32 b, F32 easeInEnd, F32 easeOutStart) {
    // Returning both ends exactly also guards the divisions below: with easeInEnd 0 no later t in
    // range enters the first piece, and with easeOutStart 1 none reaches the last.
    if (t == 0.0f) {
        return a;
    }
    if (t == 1.0f) {
        return b;
    }
    const F32 e1 = easeInEnd;
    const F32 e2 = easeOutStart;
    const F32 d = b - a;
    // g scales the travel to d: for a 0, b 1 and bounds 0.25 and 0.75 it is 1.5, so t 0.5 gives (1
    // - 0.25) / 1.5 = 0.5.
    const F32 g = e2 - e1 + 1.0f;
    if (t <= e1) {
        return a + e1 * d * (std::sin(Math::Pi * (t / e1 - 1.0f)) + Math::Pi * t / e1) * InversePi / g;
    }
    if (t <= e2) {
        return a + d * (2.0f * t - e1) / g;
    }
    const F32 w = Math::Pi * (t - e2) / (1.0f - e2);
    return a + d * ((1.0f - e2) * (w + std::sin(w)) * InversePi + 2.0f * e2 - e1) / g;
}

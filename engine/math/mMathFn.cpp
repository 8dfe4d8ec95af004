// Snapping a value to a step.
#include "math/mMathFn.h"

F32 snapToStep(F32 value, F32 step) {
    if (step == 0.0f) {
        return value;
    }
    // The remainder keeps the sign of value.
    const F32 remainder = std::fmod(value, step);
    if (std::fabs(remainder) > step / 2.0f) {
        return value < 0.0f ? value - remainder - step : value - remainder + step;
    }
    return value - remainder;
}

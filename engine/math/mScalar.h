// The engine's small scalar words, in one rounding each: pi and its multiples, the factors
// between degrees and radians, and the clamps to 0..1.
#pragma once

#include "platform/types.h"

namespace Math {

constexpr F32 Pi = 3.14159265358979323846f;
constexpr F32 TwoPi = 6.28318530717958647692f;
constexpr F32 HalfPi = 1.57079632679489661923f;
constexpr F32 DegreesToRadians = 0.017453292519943295f;
constexpr F32 RadiansToDegrees = 57.295779513082320876f;

// value held to 0..1; NaN stays NaN.
inline F32 clampUnit(F32 value) {
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

// value held to 0..1, NaN read as 0.
inline F32 clampUnitOrZero(F32 value) {
    return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

} // namespace Math

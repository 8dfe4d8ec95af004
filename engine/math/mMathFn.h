// The scalar math functions shared across the engine: fast floor and ceiling, 64-bit
// multiply-divide, float remainder, sine and cosine together, the reciprocal square root,
// a rounding-proof arc cosine, degrees and radians, and snapping to a step.
#pragma once

#include "math/mathBackend.h"
#include "platform/types.h"

#include <cmath>

// The library's floor and ceiling: the biased rounding to nearest (x - 0.49999994) needs
// more precision than a float holds, and would give 2 for the ceiling of 1.
inline F32 mFloorFast(F32 x) {
    return std::floor(x);
}
inline F64 mFloorFast(F64 x) {
    return std::floor(x);
}
inline F32 mCeilFast(F32 x) {
    return std::ceil(x);
}
inline F64 mCeilFast(F64 x) {
    return std::ceil(x);
}

inline F32 ceilFloat(F32 x) {
    return std::ceil(x);
}

// a * b / c with a 64-bit product; c must not be 0.
inline S32 mMulDivS32(S32 a, S32 b, S32 c) {
    return MathBackend::mulDivS32(a, b, c);
}
inline U32 mMulDivU32(U32 a, U32 b, U32 c) {
    return MathBackend::mulDivU32(a, b, c);
}

// sign(x) (|x| - |y| floor(|x| / |y|)); -0 counts as positive.
inline F32 mFmod(F32 x, F32 y) {
    const F32 magnitude = std::fabs(x);
    const F32 divisor = std::fabs(y);
    const F32 remainder = magnitude - divisor * mFloorFast(magnitude / divisor);
    return x < 0.0f ? -remainder : remainder;
}
inline F64 mFmod(F64 x, F64 y) {
    const F64 magnitude = std::fabs(x);
    const F64 divisor = std::fabs(y);
    const F64 remainder = magnitude - divisor * mFloorFast(magnitude / divisor);
    return x < 0.0 ? -remainder : remainder;
}

inline void mSinCos(F32 angle, F32& sine, F32& cosine) {
    sine = std::sin(angle);
    cosine = std::cos(angle);
}
inline void mSinCos(F64 angle, F64& sine, F64& cosine) {
    sine = std::sin(angle);
    cosine = std::cos(angle);
}

// One reciprocal square root, so that normalising multiplies instead of dividing thrice.
inline F32 mInvSqrt(F32 x) {
    return 1.0f / std::sqrt(x);
}
inline F64 mInvSqrt(F64 x) {
    return 1.0 / std::sqrt(x);
}

// The arc cosine of x clamped to [-1, 1]: a cosine computed a rounding step past 1 gives
// 0 (or pi), never not-a-number.
inline F32 mAcosClamped(F32 x) {
    return std::acos(x > 1.0f ? 1.0f : x < -1.0f ? -1.0f : x);
}
inline F64 mAcosClamped(F64 x) {
    return std::acos(x > 1.0 ? 1.0 : x < -1.0 ? -1.0 : x);
}

// Angle conversions, in the program's one rounding of pi / 180.
inline F64 degreesToRadians(F64 degrees) {
    return degrees * 3.141592653589793 * 0.005555555555555556;
}
inline F64 radiansToDegrees(F64 radians) {
    return radians * 180.0 / 3.141592653589793;
}

// value rounded to the nearest multiple of step (value itself for a step of 0); a remainder
// of exactly half a step rounds toward zero.
F32 snapToStep(F32 value, F32 step);

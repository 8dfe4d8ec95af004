// Keyframe rotation conversions, blends and scale applications.
#include "ts/tsTransform.h"

#include "math/mathBackend.h"

// Converts keyframe rotations between 16-bit and float components, blends rotations and points,
// and multiplies scales into node matrices. Stored rotations go through toQuat4F before blending,
// and blendRotationTranslation runs the two blends separately on its halves. The scale functions
// multiply on the right, so a scale acts before the transform already in the matrix.
Quat4F ShortQuat::toQuat4F() const {
    return {F32(x) * ToFloat, F32(y) * ToFloat, F32(z) * ToFloat, F32(w) * ToFloat};
}

namespace {

// Truncated toward zero, held to +-32767: blended rotations run slightly past unit length
// (1.000037 for a unit rotation), and past 32767 the 16-bit component would wrap.
S16 storedComponent(F32 value) {
    const F32 scaled = value * ShortQuat::FromFloat;
    // The negated test also catches NaN, which then fails the < 0 test and gives 0; -1.5 scales to
    // -49150.5 and is held at -32767.
    if (!(scaled > -ShortQuat::FromFloat)) {
        return scaled < 0.0f ? S16(-32767) : S16(0); // NaN stores 0
    }
    return scaled < ShortQuat::FromFloat ? S16(scaled) : S16(32767);
}

} // namespace

void ShortQuat::fromQuat4F(const Quat4F& q) {
    x = storedComponent(q.x);
    y = storedComponent(q.y);
    z = storedComponent(q.z);
    w = storedComponent(q.w);
}

void blendRotations(const Quat4F& a, const Quat4F& b, F32 t, Quat4F& out) {
    // q and -q are the same rotation, so flipping a makes the blend take the shorter way round.
    const F32 sign = a.dot(b) < 0.0f ? -1.0f : 1.0f;
    const Quat4F from(a.x * sign, a.y * sign, a.z * sign, a.w * sign);
    const Quat4F r(from.x + (b.x - from.x) * t, from.y + (b.y - from.y) * t,
                   from.z + (b.z - from.z) * t, from.w + (b.w - from.w) * t);
    // Squared length of the blend. Unit inputs with a . b = 0 and t = 0.5 give m = 0.5 and s =
    // 1.3912, so the result is about 0.984 long.
    const F32 m = r.dot(r);
    // Two fits of 1 / sqrt(m), split where they meet.
    const F32 s = m < 0.857f ? m * (m * 0.699368f - 1.819985f) + 2.126369f
                             : m * (m * 0.454012f - 1.403517f) + 1.949542f;
    out.set(r.x * s, r.y * s, r.z * s, r.w * s);
}

void blendPoints(const Point3F& a, const Point3F& b, F32 t, Point3F& out) {
    out.set(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

void blendRotationTranslation(const RotationTranslation& a, const RotationTranslation& b, F32 t,
                              RotationTranslation& out) {
    blendRotations(a.rotation, b.rotation, t, out.rotation);
    blendPoints(a.translation, b.translation, t, out.translation);
}

void applyUniformScale(F32 scale, Matrix44F& m) {
    MathBackend::matrixScale(m, Point3F(scale, scale, scale));
}

void applyAlignedScale(const Point3F& factors, Matrix44F& m) {
    MathBackend::matrixScale(m, factors);
}

void addTranslation(const Point3F& p, Matrix44F& m) {
    m.m[3] += p.x;
    m.m[7] += p.y;
    m.m[11] += p.z;
}

void applyArbitraryScale(const ArbitraryScale& scale, Matrix44F& m) {
    Matrix44F axes;
    scale.rotation.toMatrix(axes);
    // Copied before axes is scaled below, since the inverse must be that of the rotation alone.
    Matrix44F inverseAxes = axes;
    MathBackend::matrixAffineInverse(inverseAxes);
    MathBackend::matrixScale(axes, scale.factors);
    Matrix44F scaling;
    MathBackend::matrixMultiply(axes, inverseAxes, scaling);
    // The product goes to a separate matrix because m is still being read while it is formed.
    Matrix44F result;
    MathBackend::matrixMultiply(m, scaling, result);
    m = result;
}

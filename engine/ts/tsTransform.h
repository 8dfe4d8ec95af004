// Keyframe rotations stored in 16-bit components, and the blends and scale applications
// that node animation runs many times per frame.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"

// A rotation as four signed 16-bit components, each the float component times 32767.
struct ShortQuat {
    S16 x = 0;
    S16 y = 0;
    S16 z = 0;
    S16 w = 32767;

    static constexpr F32 ToFloat = 3.0518509e-05f; // the float nearest 1 / 32767
    static constexpr F32 FromFloat = 32767.0f;

    bool operator==(const ShortQuat& other) const {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    bool operator!=(const ShortQuat& other) const { return !(*this == other); }

    Quat4F toQuat4F() const;
    // Components truncated toward zero: -0.5 becomes -16383.
    void fromQuat4F(const Quat4F& q);
};
static_assert(sizeof(ShortQuat) == 8, "ShortQuat mirrors four file words of 16 bits");

// A rotation followed by a translation.
struct RotationTranslation {
    Quat4F rotation;
    Point3F translation;
};

// Scale along the axes of a rotation.
struct ArbitraryScale {
    Quat4F rotation;
    Point3F factors;
};

// The linear blend of a and b (a flipped first when a . b < 0), renormalised by a
// polynomial in place of 1 / sqrt: close to unit length, not exactly.
void blendRotations(const Quat4F& a, const Quat4F& b, F32 t, Quat4F& out);
// out = a + (b - a) t.
void blendPoints(const Point3F& a, const Point3F& b, F32 t, Point3F& out);
void blendRotationTranslation(const RotationTranslation& a, const RotationTranslation& b, F32 t,
                              RotationTranslation& out);

// M = M x diag(s, s, s, 1).
void applyUniformScale(F32 scale, Matrix44F& m);
// M = M x diag(f.x, f.y, f.z, 1).
void applyAlignedScale(const Point3F& factors, Matrix44F& m);
// p added to the translation column.
void addTranslation(const Point3F& p, Matrix44F& m);
// M = M x (R x F x inverse(R)), R the rotation of the scale axes, F the factors.
void applyArbitraryScale(const ArbitraryScale& scale, Matrix44F& m);

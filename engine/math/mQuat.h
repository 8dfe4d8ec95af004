// The two rotation forms: Quat4F, a rotation by angle a about unit axis u being
// (u sin(a/2), cos(a/2)), and AngleAxis4F. A positive angle turns clockwise seen from the
// positive end of the axis, as every rotation built by the math library does.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Stream;
struct AngleAxis4F;

struct Quat4F {
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 0.0f;
    F32 w = 1.0f;

    // The identity rotation.
    Quat4F() = default;
    Quat4F(F32 xValue, F32 yValue, F32 zValue, F32 wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    void set(F32 xValue, F32 yValue, F32 zValue, F32 wValue) {
        x = xValue;
        y = yValue;
        z = zValue;
        w = wValue;
    }
    bool operator==(const Quat4F& other) const {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    bool operator!=(const Quat4F& other) const { return !(*this == other); }

    // The four-component dot product.
    F32 dot(const Quat4F& other) const {
        return x * other.x + y * other.y + z * other.z + w * other.w;
    }

    // The axis is taken as it is, not normalised.
    void setFromAngleAxis(const AngleAxis4F& angleAxis);
    // The rotation part of m (trace method, falling back on the largest diagonal element).
    void setFromMatrix(const Matrix44F& m);
    // The inverse of the rotation eulerToMatrix builds from the same angles.
    void setFromEuler(const Point3F& angles);
    // All sixteen elements: translation 0, row 3 (0, 0, 0, 1). A vector part of squared
    // length below 1e-19 gives the identity.
    void toMatrix(Matrix44F& out) const;

    // Divides by the four-component length; a zero quaternion becomes the identity.
    void normalizeInPlace();
    // The conjugate divided by the squared norm; a zero quaternion stays zero.
    void inverse();
    // this = a (x) b, the Hamilton product; this may be a or b.
    void multiply(const Quat4F& a, const Quat4F& b);
    // The vector part of q^-1 (x) (p, 0) (x) q: the same as toMatrix applied to p.
    void rotatePoint(const Point3F& p, Point3F& out) const;

    // this = the blend from a (t = 0) to b (t = 1) along the shorter arc; not renormalised.
    void sphericalBlend(const Quat4F& a, const Quat4F& b, F32 t);
    void sphericalBlendTowards(const Quat4F& other, F32 t);
    // a is the rotation at time 0 and b the one at time t (t > 0): this = the rotation at
    // time 1 on the same arc.
    void projectForward(const Quat4F& a, const Quat4F& b, F32 t);
};

struct AngleAxis4F {
    Point3F axis;
    F32 angle = 0.0f; // radians

    AngleAxis4F() = default;
    AngleAxis4F(const Point3F& axisValue, F32 angleValue) : axis(axisValue), angle(angleValue) {}

    // A rotation without an axis (w = +-1) gets the axis (1, 0, 0).
    void setFromQuat(const Quat4F& q);
    void setFromMatrix(const Matrix44F& m);
    // A zero axis or angle gives the identity.
    void toMatrix(Matrix44F& out) const;
};

// x, y, z, w as four floats; true only when all four were transferred.
bool readQuaternion(Stream& stream, Quat4F& q);
bool writeQuaternion(Stream& stream, const Quat4F& q);

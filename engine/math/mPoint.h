// The point and vector value types: Point2I, Point2F, Point3F (z up), Point4F, and the
// double-precision Point2D and Point3D that only back-end entries take.
#pragma once

#include "math/mathBackend.h"
#include "platform/types.h"

#include <cmath>

// Small value types with component-by-component arithmetic, zeroed by default construction.
// Lengths, dot and cross products are computed inline here, while normalising and interpolating go
// to MathBackend entries that write the result back into the point. The float comparisons are
// exact, so values that went through different arithmetic may differ by a rounding step and
// compare unequal.
struct Point2I {
    S32 x = 0;
    S32 y = 0;

    Point2I() = default;
    Point2I(S32 xValue, S32 yValue) : x(xValue), y(yValue) {}

    void set(S32 xValue, S32 yValue) {
        x = xValue;
        y = yValue;
    }

    Point2I operator+(const Point2I& other) const { return {x + other.x, y + other.y}; }
    Point2I operator-(const Point2I& other) const { return {x - other.x, y - other.y}; }
    Point2I operator*(S32 factor) const { return {x * factor, y * factor}; }
    Point2I operator-() const { return {-x, -y}; }
    bool operator==(const Point2I& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point2I& other) const { return !(*this == other); }
};

struct Point2F {
    F32 x = 0.0f;
    F32 y = 0.0f;

    Point2F() = default;
    Point2F(F32 xValue, F32 yValue) : x(xValue), y(yValue) {}

    void set(F32 xValue, F32 yValue) {
        x = xValue;
        y = yValue;
    }

    Point2F operator+(const Point2F& other) const { return {x + other.x, y + other.y}; }
    Point2F operator-(const Point2F& other) const { return {x - other.x, y - other.y}; }
    Point2F operator*(F32 factor) const { return {x * factor, y * factor}; }
    Point2F operator-() const { return {-x, -y}; }
    // 0 and -0 compare equal, while a point holding not-a-number is unequal even to itself.
    bool operator==(const Point2F& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point2F& other) const { return !(*this == other); }

    // Orders vectors as length does without the square root: (3, 4) gives 25 against a length of
    // 5.
    F32 lengthSquared() const { return x * x + y * y; }
    F32 length() const { return std::sqrt(lengthSquared()); }
    // No zero guard: a zero point becomes not-a-number.
    void normalize() { MathBackend::point2FNormalize(*this); }
    void normalizeTo(F32 newLength) { MathBackend::point2FNormalizeTo(*this, newLength); }
};

struct Point3F {
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 0.0f;

    Point3F() = default;
    Point3F(F32 xValue, F32 yValue, F32 zValue) : x(xValue), y(yValue), z(zValue) {}

    void set(F32 xValue, F32 yValue, F32 zValue) {
        x = xValue;
        y = yValue;
        z = zValue;
    }

    // Component 0, 1 or 2 (x, y, z).
    F32 operator[](U32 axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
    // The writable form, with the same mapping; there is no range check, and an axis of 2 or more
    // reaches z.
    F32& operator[](U32 axis) { return axis == 0 ? x : axis == 1 ? y : z; }

    Point3F operator+(const Point3F& other) const {
        return {x + other.x, y + other.y, z + other.z};
    }
    Point3F operator-(const Point3F& other) const {
        return {x - other.x, y - other.y, z - other.z};
    }
    Point3F operator*(F32 factor) const { return {x * factor, y * factor, z * factor}; }
    Point3F operator-() const { return {-x, -y, -z}; }

    // Adding a point to itself is fine: each component is read before it is written, so it
    // doubles.
    void addInPlace(const Point3F& other) {
        x += other.x;
        y += other.y;
        z += other.z;
    }
    // dst = this - other.
    void difference(const Point3F& other, Point3F& dst) const { dst = *this - other; }

    // Exact, component by component.
    bool equals(const Point3F& other) const { return x == other.x && y == other.y && z == other.z; }
    // Both operators go through equals, so the three cannot disagree.
    bool operator==(const Point3F& other) const { return equals(other); }
    bool operator!=(const Point3F& other) const { return !equals(other); }

    // Component-wise minimum or maximum with other, as boxes grow.
    void keepMinimum(const Point3F& other) {
        // Start a box from a real point or from huge values: a default point would hold the
        // minimum at 0 when all the others are positive. A not-a-number in other fails the
        // comparison and leaves the component as it was.
        x = other.x < x ? other.x : x;
        y = other.y < y ? other.y : y;
        z = other.z < z ? other.z : z;
    }
    void keepMaximum(const Point3F& other) {
        // The mirror case: here a default start would hold the maximum at 0 for points that are
        // all negative.
        x = other.x > x ? other.x : x;
        y = other.y > y ? other.y : y;
        z = other.z > z ? other.z : z;
    }

    // Each component within +-0.01 (its square at most 0.0001); not a test of the length.
    bool isNearlyZero() const {
        // The limit is compared with squares, one component at a time, so (0.009, 0.009, 0.009)
        // passes although its length is about 0.0156.
        const F32 limit = 0.0001f;
        return x * x <= limit && y * y <= limit && z * z <= limit;
    }
    F32 lengthSquared() const { return x * x + y * y + z * z; }
    F32 length() const { return std::sqrt(lengthSquared()); }
    // Short vectors snap to 0: (0.005, 0, 0) gives 0 rather than 0.005, while (0.02, 0, 0) gives
    // 0.02.
    F32 lengthOrZero() const { return isNearlyZero() ? 0.0f : length(); }
    // Scales to unit length unless lengthOrZero is at most 0.0001.
    void normalizeIfLong() {
        const F32 currentLength = lengthOrZero();
        // A length that is not snapped to 0 is already about 0.01 or more, so the nearly-zero test
        // decides in practice: (0.005, 0, 0) stays unscaled.
        if (currentLength > 0.0001f) {
            *this = *this * (1.0f / currentLength);
        }
    }
    // A zero point becomes (0, 0, 1).
    void normalize() { MathBackend::point3FNormalize(*this); }
    // No zero guard.
    void normalizeTo(F32 newLength) { MathBackend::point3FNormalizeTo(*this, newLength); }
    // this = (1 - t) a + t b.
    void interpolate(const Point3F& a, const Point3F& b, F32 t) {
        // t is passed on without a clamp; by the formula, t = 0.25 between 0 and 8 gives 2.
        MathBackend::point3FInterpolate(a, b, t, *this);
    }
};

// Has no arithmetic, only storage and exact comparison. w starts at 0, so a homogeneous point must
// have its w set to 1 explicitly.
struct Point4F {
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 0.0f;
    F32 w = 0.0f;

    Point4F() = default;
    Point4F(F32 xValue, F32 yValue, F32 zValue, F32 wValue)
        : x(xValue), y(yValue), z(zValue), w(wValue) {}

    void set(F32 xValue, F32 yValue, F32 zValue, F32 wValue) {
        x = xValue;
        y = yValue;
        z = zValue;
        w = wValue;
    }

    bool operator==(const Point4F& other) const {
        return x == other.x && y == other.y && z == other.z && w == other.w;
    }
    bool operator!=(const Point4F& other) const { return !(*this == other); }
};

// Declares no operators and no conversion from Point2F, so values are copied over field by field.
struct Point2D {
    F64 x = 0.0;
    F64 y = 0.0;

    Point2D() = default;
    Point2D(F64 xValue, F64 yValue) : x(xValue), y(yValue) {}
};

struct Point3D {
    F64 x = 0.0;
    F64 y = 0.0;
    F64 z = 0.0;

    Point3D() = default;
    Point3D(F64 xValue, F64 yValue, F64 zValue) : x(xValue), y(yValue), z(zValue) {}
};

inline F32 mDot(const Point2F& a, const Point2F& b) {
    return a.x * b.x + a.y * b.y;
}

// With b of unit length this is the signed length of a along b: (3, 4, 0) on (0, 1, 0) gives 4.
inline F32 mDot(const Point3F& a, const Point3F& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// out = a x b; out may be a or b.
inline void mCrossProduct(const Point3F& a, const Point3F& b, Point3F& out) {
    // The temporary is complete before out is assigned, which is what lets out be an input. Order
    // matters: (1, 0, 0) x (0, 1, 0) is (0, 0, 1), and swapping the two flips its sign.
    out = Point3F(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

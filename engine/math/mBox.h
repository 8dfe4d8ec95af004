// Box3F: an axis-aligned box given by its minimum and maximum corners. Nothing keeps min
// below max; each operation says how it treats such a box.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

struct Box3F {
    Point3F min;
    Point3F max;

    Box3F() = default;
    Box3F(const Point3F& minimum, const Point3F& maximum) : min(minimum), max(maximum) {}

    bool operator==(const Box3F& other) const { return min == other.min && max == other.max; }
    bool operator!=(const Box3F& other) const { return !(*this == other); }

    void assign(const Box3F& other) { *this = other; }

    // min <= p < max on every axis.
    bool containsPoint(const Point3F& p) const {
        return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y && min.z <= p.z &&
               p.z < max.z;
    }
    // All bounds inclusive.
    bool containsBox(const Box3F& other) const {
        return other.min.x >= min.x && other.min.y >= min.y && other.min.z >= min.z &&
               other.max.x <= max.x && other.max.y <= max.y && other.max.z <= max.z;
    }
    // Boxes that only touch overlap.
    bool overlapsBox(const Box3F& other) const {
        return !(max.x < other.min.x || min.x > other.max.x || max.y < other.min.y ||
                 min.y > other.max.y || max.z < other.min.z || min.z > other.max.z);
    }

    Point3F clampPoint(const Point3F& p) const {
        return {clampAxis(p.x, min.x, max.x), clampAxis(p.y, min.y, max.y),
                clampAxis(p.z, min.z, max.z)};
    }
    Point3F center() const {
        return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f};
    }
    Point3F extents() const { return max - min; }

    void growToIncludePoint(const Point3F& p) {
        min.keepMinimum(p);
        max.keepMaximum(p);
    }
    void growToIncludeBox(const Box3F& other) {
        min.keepMinimum(other.min);
        max.keepMaximum(other.max);
    }

    // Per axis (p - min) / (max - min); 0 on an axis where the box is flat.
    Point3F normalizePoint(const Point3F& p) const {
        return {normalizeAxis(p.x, min.x, max.x), normalizeAxis(p.y, min.y, max.y),
                normalizeAxis(p.z, min.z, max.z)};
    }
    // Per axis min + (max - min) f.
    Point3F unnormalizePoint(const Point3F& f) const {
        return {min.x + (max.x - min.x) * f.x, min.y + (max.y - min.y) * f.y,
                min.z + (max.z - min.z) * f.z};
    }

    // The segment from start (fraction 0) to end (fraction 1) against the box. On a hit, t
    // is the entry fraction and normal the outward normal of the entry face; a segment that
    // starts inside hits with t = 0 and a zero normal, one that grazes a face hits.
    bool collideLine(const Point3F& start, const Point3F& end, F32& t, Point3F& normal) const;
    bool collideLine(const Point3F& start, const Point3F& end) const;

private:
    static F32 clampAxis(F32 value, F32 low, F32 high) {
        return value <= low ? low : value > high ? high : value;
    }
    static F32 normalizeAxis(F32 value, F32 low, F32 high) {
        const F32 size = high - low;
        return size == 0.0f ? 0.0f : (value - low) / size;
    }
};

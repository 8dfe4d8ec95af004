// The segment test of Box3F.
#include "math/mBox.h"

namespace {

// What one axis says about the segment: a miss, or the fractions at which it enters and
// leaves the slab between the box's two faces on that axis (when it crosses them).
struct AxisCrossing {
    bool miss = false;
    bool enters = false;
    F32 entry = 0.0f;
    F32 entryNormal = 0.0f; // +1 through the max face, -1 through the min face
    bool leaves = false;
    F32 exit = 1.0f;
};

AxisCrossing crossAxis(F32 s, F32 e, F32 low, F32 high) {
    AxisCrossing crossing;
    if (e <= s) {
        // Toward the min side, or not moving on this axis.
        if (high < e || s < low) {
            crossing.miss = true;
            return crossing;
        }
        if (high < s) {
            crossing.enters = true;
            crossing.entry = (high - s) / (e - s);
            crossing.entryNormal = 1.0f;
        }
        if (e < low) {
            crossing.leaves = true;
            crossing.exit = (low - s) / (e - s);
        }
        return crossing;
    }
    if (high < s || e < low) {
        crossing.miss = true;
        return crossing;
    }
    if (s < low) {
        crossing.enters = true;
        crossing.entry = (low - s) / (e - s);
        crossing.entryNormal = -1.0f;
    }
    if (high < e) {
        crossing.leaves = true;
        crossing.exit = (high - s) / (e - s);
    }
    return crossing;
}

} // namespace

bool Box3F::collideLine(const Point3F& start, const Point3F& end, F32& t, Point3F& normal) const {
    F32 enter = 0.0f;
    F32 leave = 1.0f;
    Point3F hitNormal(0.0f, 0.0f, 0.0f);
    for (U32 axis = 0; axis < 3; ++axis) {
        const AxisCrossing crossing = crossAxis(start[axis], end[axis], min[axis], max[axis]);
        if (crossing.miss) {
            return false;
        }
        // Equal entry fractions keep the earlier axis's face.
        if (crossing.enters && crossing.entry > enter) {
            enter = crossing.entry;
            hitNormal.set(0.0f, 0.0f, 0.0f);
            hitNormal[axis] = crossing.entryNormal;
        }
        if (crossing.leaves && crossing.exit < leave) {
            leave = crossing.exit;
        }
        if (leave < enter) {
            return false;
        }
    }
    t = enter;
    normal = hitNormal;
    return true;
}

bool Box3F::collideLine(const Point3F& start, const Point3F& end) const {
    F32 t = 0.0f;
    Point3F normal;
    return collideLine(start, end, t, normal);
}

// CSGPlane: clipping a convex polygon to the front of a plane.
#include "interior/csgPlane.h"

#include "core/log.h"

#include <algorithm>

namespace {

S32 sideOf(const Plane3F& plane, const Point3F& p) {
    const F32 distance = plane.distanceTo(p);
    if (distance >= CSGPlane::PlaneEpsilon) {
        return 1;
    }
    return distance <= -CSGPlane::PlaneEpsilon ? -1 : 0;
}

Point3F crossing(const Plane3F& plane, const Point3F& from, const Point3F& to) {
    const Point3F along = to - from;
    return from + along * (-plane.distanceTo(from) / mDot(plane.normal(), along));
}

} // namespace

// The walk stands only on points in front of or on the plane: when it meets a run of points
// behind, the last point of the run is overwritten by the run's exit crossing and the walk
// goes on from there.
void CSGPlane::clipWindingToPlaneFront(const Plane3F& plane, Vector<Point3F>& points) {
    const U32 n = points.size();
    U32 first = 0;
    while (first < n && sideOf(plane, points[first]) != 1) {
        ++first;
    }
    if (first == n) {
        points.clearKeepingStorage();
        return;
    }
    // Both the scratch and the caller's buffer keep their storage from call to call.
    static Vector<Point3F> out;
    out.clearKeepingStorage();
    U32 previous = first;
    U32 current = (first + 1) % n;
    while (current != first) {
        const S32 previousSide = sideOf(plane, points[previous]);
        const S32 currentSide = sideOf(plane, points[current]);
        if (previousSide < 0) {
            Con::logError("CSGPlane::clipWindingToPlaneFront: error in polygon clipper");
            points.clearKeepingStorage();
            return;
        }
        out.pushBack(points[previous]);
        if (currentSide >= 0) {
            previous = current;
            current = (current + 1) % n;
            continue;
        }
        if (previousSide > 0) {
            out.pushBack(crossing(plane, points[previous], points[current]));
        }
        U32 exit = (current + 1) % n;
        while (sideOf(plane, points[exit]) < 0) {
            exit = (exit + 1) % n;
        }
        const U32 lastBehind = (exit + n - 1) % n;
        points[lastBehind] = crossing(plane, points[lastBehind], points[exit]);
        previous = lastBehind;
        current = exit;
    }
    out.pushBack(points[previous]);
    // Back into the caller's buffer over its old points: the result is at most one longer.
    const U32 overwritten = out.size() < n ? out.size() : n;
    std::copy(out.begin(), out.begin() + overwritten, points.begin());
    while (points.size() > out.size()) {
        points.popBack();
    }
    for (U32 i = overwritten; i < out.size(); ++i) {
        points.pushBack(out[i]);
    }
}

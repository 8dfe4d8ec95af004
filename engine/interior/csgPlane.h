// CSGPlane: the polygon clipper of the portal walks.
#pragma once

#include "core/vector.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

class CSGPlane {
public:
    // Points within this distance of the plane lie on it.
    static constexpr F32 PlaneEpsilon = 0.005f;

    // Keeps the part of the convex polygon in front of plane, in place. The result starts
    // at the first point at least PlaneEpsilon in front, keeps the orientation and the
    // points on the plane, and puts two crossing points for each run of points behind it;
    // a polygon with no point that far in front becomes empty. The buffer grows by the one
    // point a cut may add.
    static void clipWindingToPlaneFront(const Plane3F& plane, Vector<Point3F>& points);
};

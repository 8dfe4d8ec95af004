// KVUtil: clipping of convex polygons against planes and the planes of view frusta, shared
// by mirrors, zone rendering, terrain and water. A polygon holds at most MaxWindingPoints
// points; a clip whose result would hold more is refused (logged, input left as it was).
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"

namespace KVUtil {

constexpr U32 MaxWindingPoints = 128;
// Points within this distance of a plane count as on it.
constexpr F32 PlaneEpsilon = 0.005f;

// A polygon carrying its points and count together.
struct Winding {
    U32 numPoints = 0;
    Point3F points[MaxWindingPoints];
};

// Keeps the part of the convex polygon in front of the plane; a polygon with no point at
// least PlaneEpsilon in front becomes empty. False (points and count unchanged) when the
// count is above the limit or the result would be.
bool clipToPlane(Point3F* points, U32& count, const Plane3F& plane);
// The same on a winding.
bool clipWinding(Winding& winding, const Plane3F& plane);

// The five planes of a view frustum (far plane first, then the four sides), facing into
// the view, in the space that cameraToObject carries camera space to. Camera space: x
// right, y forward, z up.
void objectSpaceFrustumPlanes(F64 left, F64 right, F64 bottom, F64 top, F64 nearDistance,
                              F64 farDistance, const Matrix44F& cameraToObject,
                              const Point3F& cameraPosition, Plane3F planes[5]);

// Four sides through the apex and neighbouring base points, then the base; the apex is
// always in front of the base and the inside in front of all five.
void buildPyramidPlanes(const Point3F& apex, const Point3F base[4], Plane3F planes[5]);

// The frustum window (left, right, bottom, top) and pixel rectangle (x, y, width, height,
// GL's bottom-up rows) that cover what of the windings the camera sees; false when no
// winding remains. flip: a mirror image, whose side planes face the other way.
bool computeMirrorFrustum(const F64 window[4], F64 nearDistance, F64 farDistance,
                          const S32 viewport[4], const Winding* windings, U32 windingCount,
                          const Matrix44F& cameraToWorld, bool flip, F64 outWindow[4],
                          S32 outViewport[4]);

// Snaps a window given as normalised device coordinates (ndc: left, right, bottom, top in
// -1..1) of the frustum outward to whole pixels of the viewport, widening the frustum
// window by the same amounts.
void fitFrustumToViewport(const F64 window[4], const S32 viewport[4], const F64 ndc[4],
                          F64 outWindow[4], S32 outViewport[4]);

} // namespace KVUtil

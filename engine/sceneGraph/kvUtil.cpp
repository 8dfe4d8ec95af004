// KVUtil: plane clipping of convex polygons and frustum planes.
#include "sceneGraph/kvUtil.h"

#include "core/log.h"

#include <cmath>

namespace KVUtil {

namespace {

// Clips convex polygons against planes and builds the planes and reduced windows that views
// through mirrors need. Everything rests on the side a point lies on, with a band of PlaneEpsilon
// around the plane counting as on it. clipPoints does the cutting for clipToPlane and clipWinding;
// computeMirrorFrustum cuts windings with the planes from objectSpaceFrustumPlanes, boxes what is
// left in normalised coordinates and lets fitFrustumToViewport turn the box into a window and
// viewport.
enum Side : S32 { Back = -1, On = 0, Front = 1 };

Side sideOf(F32 distance) {
    if (distance >= PlaneEpsilon) {
        return Front;
    }
    return distance <= -PlaneEpsilon ? Back : On;
}

Point3F crossing(const Point3F& a, F32 da, const Point3F& b, F32 db) {
    // Called only for points on opposite sides, each at least PlaneEpsilon away, so the divisor is
    // not zero and t lies between 0 and 1. Distances 3 and -1 give t = 0.75.
    const F32 t = da / (da - db);
    Point3F out;
    out.interpolate(a, b, t);
    return out;
}

// Clips in into out; false when out would pass the limit.
bool clipPoints(const Point3F* in, U32 count, const Plane3F& plane, Point3F* out, U32& outCount) {
    outCount = 0;
    // Callers must have checked count against MaxWindingPoints before, or this array overflows.
    F32 distance[MaxWindingPoints];
    U32 start = count;
    for (U32 i = 0; i < count; ++i) {
        distance[i] = plane.distanceTo(in[i]);
        // start equal to count means that no point in front has been found yet. An empty polygon,
        // or one merely touching the plane, stays that way and comes out with no points.
        if (start == count && sideOf(distance[i]) == Front) {
            start = i;
        }
    }
    if (start == count) {
        return true; // nothing in front
    }
    for (U32 step = 0; step < count; ++step) {
        // The walk starts at a front point and wraps round, keeping the winding order: with 4
        // points and start 1 it visits 1, 2, 3, 0.
        const U32 i = (start + step) % count;
        const U32 j = (i + 1) % count;
        const Side here = sideOf(distance[i]);
        const Side next = sideOf(distance[j]);
        // Points on the plane are kept as they are and make no crossing. A square with one corner
        // behind the plane keeps 3 points and gains 2 crossings, so a clip can add a point and a
        // full winding can overflow.
        if (here != Back) {
            if (outCount == MaxWindingPoints) {
                return false;
            }
            out[outCount++] = in[i];
        }
        if ((here == Front && next == Back) || (here == Back && next == Front)) {
            if (outCount == MaxWindingPoints) {
                return false;
            }
            out[outCount++] = crossing(in[i], distance[i], in[j], distance[j]);
        }
    }
    return true;
}

void reportOverflow(const char* source) {
    Con::logError("KVUtil::%s: MaxWindingPoints exceeded in scenegraph; the clip is refused",
                  source);
}

} // namespace

bool clipToPlane(Point3F* points, U32& count, const Plane3F& plane) {
    // The result needs its own buffer because clipPoints still reads the input while writing. It
    // is copied back only on success, so a refused clip leaves points and count unchanged.
    Point3F result[MaxWindingPoints];
    U32 resultCount = 0;
    if (count > MaxWindingPoints || !clipPoints(points, count, plane, result, resultCount)) {
        reportOverflow("clipToPlane");
        return false;
    }
    for (U32 i = 0; i < resultCount; ++i) {
        points[i] = result[i];
    }
    // A count of 0 with a result of true means that the polygon was cut away entirely.
    count = resultCount;
    return true;
}

bool clipWinding(Winding& winding, const Plane3F& plane) {
    Point3F result[MaxWindingPoints];
    U32 resultCount = 0;
    if (winding.numPoints > MaxWindingPoints ||
        !clipPoints(winding.points, winding.numPoints, plane, result, resultCount)) {
        reportOverflow("clipWinding");
        return false;
    }
    for (U32 i = 0; i < resultCount; ++i) {
        winding.points[i] = result[i];
    }
    winding.numPoints = resultCount;
    return true;
}

void objectSpaceFrustumPlanes(F64 left, F64 right, F64 bottom, F64 top, F64 nearDistance,
                              F64 farDistance, const Matrix44F& cameraToObject,
                              const Point3F& cameraPosition, Plane3F planes[5]) {
    // The camera looks along +y with z up. planes[0] is the far plane, facing the camera;
    // planes[1] to planes[4] are top, right, bottom and left. There is no near plane.
    Point3F farPoint;
    cameraToObject.transformPointTo(Point3F(0.0f, F32(farDistance), 0.0f), farPoint);
    Point3F toCamera = cameraPosition - farPoint;
    toCamera.normalizeIfLong();
    planes[0].setFromPointNormal(farPoint, toCamera);

    // Points far out along the frustum's edges.
    const F32 n = F32(nearDistance) * 1000.0f;
    // One factor for all three coordinates keeps each corner on its edge ray, so the planes stay
    // the same while their defining points lie farther from the camera.
    const Point3F corners[4] = {
        Point3F(F32(left) * 1000.0f, n, F32(top) * 1000.0f),
        Point3F(F32(right) * 1000.0f, n, F32(top) * 1000.0f),
        Point3F(F32(right) * 1000.0f, n, F32(bottom) * 1000.0f),
        Point3F(F32(left) * 1000.0f, n, F32(bottom) * 1000.0f),
    };
    Point3F far[4];
    for (U32 i = 0; i < 4; ++i) {
        cameraToObject.transformPointTo(corners[i], far[i]);
    }
    // Inside: the point halfway to the far plane through the window's centre (a window off
    // the axis, as a zone's is, need not hold the point straight ahead).
    const F64 along = farDistance * 0.5 / nearDistance;
    Point3F inside;
    cameraToObject.transformPointTo(Point3F(F32((left + right) * 0.5 * along),
                                            F32(farDistance) * 0.5f,
                                            F32((bottom + top) * 0.5 * along)),
                                    inside);
    for (U32 i = 0; i < 4; ++i) {
        Plane3F& side = planes[i + 1];
        side.setFromThreePoints(far[(i + 1) % 4], cameraPosition, far[i]);
        // Testing against the inner point makes each side plane face inward whatever the
        // handedness of the matrix.
        if (side.distanceTo(inside) < 0.0f) {
            side.set(-side.x, -side.y, -side.z, -side.d);
        }
    }
}

void buildPyramidPlanes(const Point3F& apex, const Point3F base[4], Plane3F planes[5]) {
    for (U32 i = 0; i < 4; ++i) {
        planes[i].setFromThreePoints(base[(i + 1) % 4], base[i], apex);
    }
    planes[4].setFromThreePoints(base[0], base[1], base[2]);
    // One test settles all five planes, because reversing the order of the base points reverses
    // every normal. Afterwards the apex is not behind the base plane.
    if (planes[4].distanceTo(apex) < -PlaneEpsilon) {
        for (U32 i = 0; i < 5; ++i) {
            planes[i].set(-planes[i].x, -planes[i].y, -planes[i].z, -planes[i].d);
        }
    }
}

void fitFrustumToViewport(const F64 window[4], const S32 viewport[4], const F64 ndc[4],
                          F64 outWindow[4], S32 outViewport[4]) {
    const F64 width = window[1] - window[0];
    const F64 height = window[3] - window[2];
    // Pixel edges of the box, snapped outward.
    const F64 pixelLeft = viewport[0] + (ndc[0] + 1.0) * 0.5 * viewport[2];
    const F64 pixelRight = viewport[0] + (ndc[1] + 1.0) * 0.5 * viewport[2];
    const F64 pixelBottom = viewport[1] + (ndc[2] + 1.0) * 0.5 * viewport[3];
    const F64 pixelTop = viewport[1] + (ndc[3] + 1.0) * 0.5 * viewport[3];
    // Rounding outward keeps partly covered pixels. In a viewport 640 wide at x 0, edges at -0.499
    // and 0.301 fall on 160.32 and 416.32 and become 160 and 417.
    const F64 snappedLeft = std::floor(pixelLeft);
    const F64 snappedRight = std::ceil(pixelRight);
    const F64 snappedBottom = std::floor(pixelBottom);
    const F64 snappedTop = std::ceil(pixelTop);
    const F64 perPixelX = viewport[2] > 0 ? width / viewport[2] : 0.0;
    const F64 perPixelY = viewport[3] > 0 ? height / viewport[3] : 0.0;
    // The window is derived from the snapped pixels, not from the box, so that it matches the new
    // viewport exactly: for a window from -1 to 1 over 640 pixels, pixel 160 gives -0.5.
    outWindow[0] = window[0] + (snappedLeft - viewport[0]) * perPixelX;
    outWindow[1] = window[0] + (snappedRight - viewport[0]) * perPixelX;
    outWindow[2] = window[2] + (snappedBottom - viewport[1]) * perPixelY;
    outWindow[3] = window[2] + (snappedTop - viewport[1]) * perPixelY;
    outViewport[0] = S32(snappedLeft);
    outViewport[1] = S32(snappedBottom);
    outViewport[2] = S32(snappedRight - snappedLeft);
    outViewport[3] = S32(snappedTop - snappedBottom);
}

bool computeMirrorFrustum(const F64 window[4], F64 nearDistance, F64 farDistance,
                          const S32 viewport[4], const Winding* windings, U32 windingCount,
                          const Matrix44F& cameraToWorld, bool flip, F64 outWindow[4],
                          S32 outViewport[4]) {
    Point3F camera;
    cameraToWorld.getColumn(3, camera);
    Plane3F planes[5];
    // The side planes are turned to face into the view, so a mirrored camera (flip) needs
    // no turning of its own: turning them again would put every winding outside.
    (void)flip;
    // Passing cameraToWorld puts the planes in world space, so the windings must be in world
    // coordinates too.
    objectSpaceFrustumPlanes(window[0], window[1], window[2], window[3], nearDistance, farDistance,
                             cameraToWorld, camera, planes);
    Matrix44F worldToCamera = cameraToWorld;
    if (!worldToCamera.fullInverse()) {
        return false;
    }
    const F64 width = window[1] - window[0];
    const F64 height = window[3] - window[2];
    // The box starts inside out, so that the first point sets both edges of each axis.
    F64 box[4] = {1.0, -1.0, 1.0, -1.0};
    bool any = false;
    for (U32 w = 0; w < windingCount; ++w) {
        // Clipping works on a copy; the caller's windings stay whole.
        Winding clipped = windings[w];
        for (U32 p = 0; p < 5 && clipped.numPoints > 0; ++p) {
            if (!clipWinding(clipped, planes[p])) {
                clipped.numPoints = 0;
            }
        }
        for (U32 i = 0; i < clipped.numPoints; ++i) {
            Point3F view;
            worldToCamera.transformPointTo(clipped.points[i], view);
            // A point at or behind the camera has no usable projection, and an empty window would
            // divide by zero.
            if (view.y <= 0.0f || width == 0.0 || height == 0.0) {
                continue;
            }
            // Normalised device coordinates of the frustum's projection.
            const F64 x = (2.0 * nearDistance * view.x / view.y - (window[1] + window[0])) / width;
            const F64 y = (2.0 * nearDistance * view.z / view.y - (window[3] + window[2])) / height;
            box[0] = std::fmin(box[0], x);
            box[1] = std::fmax(box[1], x);
            box[2] = std::fmin(box[2], y);
            box[3] = std::fmax(box[3], y);
            any = true;
        }
    }
    if (!any) {
        // Nothing visible: the outputs are left unwritten, so the caller must not use them after
        // false.
        return false;
    }
    for (F64& edge : box) {
        // Holding the box within -1 to 1 keeps the reduced viewport from reaching beyond the
        // original one.
        edge = std::fmin(1.0, std::fmax(-1.0, edge));
    }
    fitFrustumToViewport(window, viewport, box, outWindow, outViewport);
    return true;
}

} // namespace KVUtil

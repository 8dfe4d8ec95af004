// PlaneHull: the hull of a transformed box.
#include "collision/planeHull.h"

namespace {
// The plane through point with the outward direction of normal.
Plane3F planeThrough(const Point3F& point, const Point3F& normal) {
    Plane3F plane;
    plane.setFromPointNormal(point, normal);
    return plane;
}
} // namespace

void PlaneHull::buildFromTransformedBox(const Matrix44F& transform, const Box3F& box) {
    Point3F p;
    transform.transformPointTo(box.min, p);
    const Point3F size = box.max - box.min;
    Point3F ax;
    Point3F ay;
    Point3F az;
    // The matrix columns are the images of the box axes; scaled by the box size, they become the
    // edge vectors leaving the transformed minimum corner.
    transform.getColumn(0, ax);
    transform.getColumn(1, ay);
    transform.getColumn(2, az);
    ax = ax * size.x;
    ay = ay * size.y;
    az = az * size.z;

    points.setSize(8);
    points[0] = p;
    points[1] = p + ay;
    points[2] = p + ax + ay;
    points[3] = p + ax;
    for (U32 i = 0; i < 4; ++i) {
        points[i + 4] = points[i] + az;
    }

    planes.setSize(6);
    // Each plane needs one corner on its face: point 0 lies on the -x, -y and bottom faces, point
    // 2 on +x and +y, and point 4 on the top.
    planes[0] = planeThrough(points[0], -ax);
    planes[1] = planeThrough(points[2], ay);
    planes[2] = planeThrough(points[2], ax);
    planes[3] = planeThrough(points[0], -ay);
    planes[4] = planeThrough(points[0], -az);
    planes[5] = planeThrough(points[4], az);

    edges.setSize(12);
    for (U32 i = 0; i < 4; ++i) {
        const U32 next = (i + 1) % 4;
        const U32 before = (i + 3) % 4;
        // For i = 1 these are the bottom edge 1-2, the top edge 5-6 and the vertical edge 1-5,
        // which side faces 0 and 1 share.
        edges[3 * i] = {{i, 4}, {i, next}};
        edges[3 * i + 1] = {{5, i}, {i + 4, next + 4}};
        edges[3 * i + 2] = {{before, i}, {i, i + 4}};
    }
}

bool PlaneHull::edgeLeads(const Edge& edge, const Point3F& direction) const {
    // A face parallel to the direction has a dot of 0 and does not lead, so a zero direction gives
    // no leading edges.
    return mDot(planes[edge.face[0]].normal(), direction) > 0.0f ||
           mDot(planes[edge.face[1]].normal(), direction) > 0.0f;
}

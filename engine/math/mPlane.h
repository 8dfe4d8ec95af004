// Plane3F: a normal (x, y, z) and a distance d; a point p lies on the plane when
// n . p + d = 0, and in front of it when n . p + d > 0. Planes built here have unit normals.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

struct Plane3F {
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 1.0f;
    F32 d = 0.0f;

    Plane3F() = default;
    Plane3F(F32 xValue, F32 yValue, F32 zValue, F32 distance)
        : x(xValue), y(yValue), z(zValue), d(distance) {}

    void set(F32 xValue, F32 yValue, F32 zValue, F32 distance) {
        x = xValue;
        y = yValue;
        z = zValue;
        d = distance;
    }

    Point3F normal() const { return {x, y, z}; }
    void setNormal(const Point3F& n) {
        x = n.x;
        y = n.y;
        z = n.z;
    }

    // A zero normal becomes (0, 0, 1).
    void setFromPointNormal(const Point3F& p, const Point3F& n);
    // The plane through a, b and c, facing along (a - b) x (c - b); three points on one line
    // give the normal (0, 0, 1) through b.
    void setFromThreePoints(const Point3F& a, const Point3F& b, const Point3F& c);

    // n . p + d.
    F32 distanceTo(const Point3F& p) const { return x * p.x + y * p.y + z * p.z + d; }
    // +1 in front (distance at least 0.005), -1 behind (at most -0.005), 0 on the plane.
    S32 classifyPoint(const Point3F& p) const;
    // The oriented box of centre and half-axis vectors a1, a2, a3: +1 wholly in front, -1
    // wholly behind, 0 crossing. A flat box on the plane counts as in front.
    S32 classifyBox(const Point3F& centre, const Point3F& a1, const Point3F& a2,
                    const Point3F& a3) const;
    // The fraction along p1 -> p2 at which the segment's line meets the plane; 1e20 for a
    // segment parallel to it.
    F32 segmentFraction(const Point3F& p1, const Point3F& p2) const;
};

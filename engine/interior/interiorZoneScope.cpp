// The scoping walk: every zone that can be seen from a point in any direction, through the
// portals clipped by the planes through the point and the edges of the openings passed.
#include "interior/interior.h"

#include "interior/csgPlane.h"

#include <algorithm>

namespace {

// A path of zones deeper than this is not followed (each step is a level of recursion), and
// a walk stops descending after this many steps: a file whose portals all share one plane
// through the point would otherwise have the walk try every order of its zones.
constexpr U32 MaxPathDepth = 1024;
constexpr U32 MaxWalkSteps = 65536;

struct PlaneGroup {
    U32 first;
    U32 count;
};

// One scoping walk; its lists keep their storage from walk to walk, so that later walks
// allocate nothing.
struct ScopeWalk {
    const Interior* interior = nullptr;
    Point3F point;
    U8* flags = nullptr;
    U32 steps = 0;
    Vector<U16> path;
    Vector<Plane3F> planes;
    Vector<PlaneGroup> groups;
    Vector<Point3F> polygon;

    void walk(U16 zone);
    void throughPortal(U16 zone, const Interior::Portal& portal, U16 other);
    void throughPolygon(const Interior::WindingSpan& span, bool fromBack, U16 other);
    void dropGroup() {
        const U32 first = groups.last().first;
        while (planes.size() > first) {
            planes.popBack();
        }
        groups.popBack();
    }
};

void ScopeWalk::walk(U16 zone) {
    flags[zone] = 1;
    if (path.size() >= MaxPathDepth || ++steps > MaxWalkSteps) {
        return;
    }
    const Interior::Zone& z = interior->zones[zone];
    for (U32 k = 0; k < z.portalCount; ++k) {
        const Interior::Portal& portal =
            interior->portals[interior->zonePortals[z.portalStart + k]];
        const bool fromFront = portal.frontZone == zone;
        const U16 other = fromFront ? portal.backZone : portal.frontZone;
        if (other == zone || std::find(path.begin(), path.end(), other) != path.end()) {
            continue;
        }
        const S32 side = interior->getPlane(portal.planeRef).classifyPoint(point);
        if (side == 0) {
            // On the portal's plane: the opening passes with the planes that bound it now.
            path.pushBack(zone);
            const PlaneGroup current = groups.last();
            groups.pushBack({U32(planes.size()), current.count});
            for (U32 i = 0; i < current.count; ++i) {
                const Plane3F repeated = planes[current.first + i];
                planes.pushBack(repeated);
            }
            walk(other);
            dropGroup();
            path.popBack();
        } else if (side == (fromFront ? 1 : -1)) {
            path.pushBack(zone);
            throughPortal(zone, portal, other);
            path.popBack();
        }
    }
}

void ScopeWalk::throughPortal(U16 zone, const Interior::Portal& portal, U16 other) {
    for (U32 s = 0; s < portal.spanCount; ++s) {
        throughPolygon(interior->windingSpans[portal.spanStart + s], portal.backZone == zone,
                       other);
    }
}

void ScopeWalk::throughPolygon(const Interior::WindingSpan& span, bool fromBack, U16 other) {
    polygon.clearKeepingStorage();
    for (U32 i = 0; i < span.windingCount; ++i) {
        polygon.pushBack(interior->points[interior->windings[span.windingStart + i]].point);
    }
    const PlaneGroup current = groups.last();
    for (U32 i = 0; i < current.count && !polygon.empty(); ++i) {
        CSGPlane::clipWindingToPlaneFront(planes[current.first + i], polygon);
    }
    const U32 n = polygon.size();
    if (n == 0) {
        return;
    }
    groups.pushBack({U32(planes.size()), n});
    for (U32 j = 0; j < n; ++j) {
        Plane3F plane;
        plane.setFromThreePoints(point, polygon[(j + 1) % n], polygon[j]);
        if (fromBack) {
            plane.set(-plane.x, -plane.y, -plane.z, -plane.d);
        }
        planes.pushBack(plane);
    }
    walk(other);
    dropGroup();
}

} // namespace

bool Interior::scopeZonesFromPoint(S32 startZone, const Point3F& point, U8* flags) const {
    if (startZone < 0 || U32(startZone) >= zones.size()) {
        for (U32 i = 0; i < zones.size(); ++i) {
            flags[i] = 1;
        }
        return true;
    }
    static thread_local ScopeWalk walk;
    walk.interior = this;
    walk.point = point;
    walk.flags = flags;
    walk.steps = 0;
    walk.path.clearKeepingStorage();
    walk.planes.clearKeepingStorage();
    walk.groups.clearKeepingStorage();
    walk.groups.pushBack({0, 0});
    walk.walk(U16(startZone));
    return flags[0] != 0;
}

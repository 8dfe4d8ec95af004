// The scoping walk: every zone that can be seen from a point in any direction, through the
// portals clipped by the planes through the point and the edges of the openings passed.
#include "interior/interior.h"

#include "interior/csgPlane.h"

#include <algorithm>
#include <vector>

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

struct ScopeWalk {
    const Interior& interior;
    const Point3F& point;
    U8* flags;
    U32 steps;
    std::vector<U16> path;
    std::vector<Plane3F> planes;
    std::vector<PlaneGroup> groups;
    std::vector<Point3F> polygon;

    void walk(U16 zone);
    void throughPortal(U16 zone, const Interior::Portal& portal, U16 other);
    void throughPolygon(const Interior::WindingSpan& span, bool fromBack, U16 other);
    void dropGroup() {
        planes.resize(groups.back().first);
        groups.pop_back();
    }
};

void ScopeWalk::walk(U16 zone) {
    flags[zone] = 1;
    if (path.size() >= MaxPathDepth || ++steps > MaxWalkSteps) {
        return;
    }
    const Interior::Zone& z = interior.zones[zone];
    for (U32 k = 0; k < z.portalCount; ++k) {
        const Interior::Portal& portal = interior.portals[interior.zonePortals[z.portalStart + k]];
        const bool fromFront = portal.frontZone == zone;
        const U16 other = fromFront ? portal.backZone : portal.frontZone;
        if (other == zone || std::find(path.begin(), path.end(), other) != path.end()) {
            continue;
        }
        const S32 side = interior.getPlane(portal.planeRef).classifyPoint(point);
        if (side == 0) {
            // On the portal's plane: the opening passes with the planes that bound it now.
            path.push_back(zone);
            const PlaneGroup current = groups.back();
            groups.push_back({U32(planes.size()), current.count});
            for (U32 i = 0; i < current.count; ++i) {
                const Plane3F repeated = planes[current.first + i];
                planes.push_back(repeated);
            }
            walk(other);
            dropGroup();
            path.pop_back();
        } else if (side == (fromFront ? 1 : -1)) {
            path.push_back(zone);
            throughPortal(zone, portal, other);
            path.pop_back();
        }
    }
}

void ScopeWalk::throughPortal(U16 zone, const Interior::Portal& portal, U16 other) {
    for (U32 s = 0; s < portal.spanCount; ++s) {
        throughPolygon(interior.windingSpans[portal.spanStart + s], portal.backZone == zone,
                       other);
    }
}

void ScopeWalk::throughPolygon(const Interior::WindingSpan& span, bool fromBack, U16 other) {
    polygon.clear();
    for (U32 i = 0; i < span.windingCount; ++i) {
        polygon.push_back(interior.points[interior.windings[span.windingStart + i]].point);
    }
    const PlaneGroup current = groups.back();
    for (U32 i = 0; i < current.count && !polygon.empty(); ++i) {
        CSGPlane::clipWindingToPlaneFront(planes[current.first + i], polygon);
    }
    const U32 n = polygon.size();
    if (n == 0) {
        return;
    }
    groups.push_back({U32(planes.size()), n});
    for (U32 j = 0; j < n; ++j) {
        Plane3F plane;
        plane.setFromThreePoints(point, polygon[(j + 1) % n], polygon[j]);
        if (fromBack) {
            plane.set(-plane.x, -plane.y, -plane.z, -plane.d);
        }
        planes.push_back(plane);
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
    ScopeWalk walk{*this, point, flags, 0, {}, {}, {}, {}};
    walk.path.reserve(64);
    walk.planes.reserve(1024);
    walk.groups.reserve(64);
    walk.groups.push_back({0, 0});
    walk.walk(U16(startZone));
    return flags[0] != 0;
}

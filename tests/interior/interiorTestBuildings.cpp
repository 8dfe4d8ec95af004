// The row-of-rooms building: planes, BSP, zones and portals, surfaces and floor hulls.
#include "interiorTestBuildings.h"

#include "content/interiorHulls.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace TestBuildings {

using InteriorFiles::InteriorDescription;

namespace {

constexpr U16 Outside = 0x8000;
// The solid leaves: west wall, south wall, north wall, floor, ceiling; the leaf of each
// surface kind.
constexpr U32 LeafOfKind[4] = {3, 4, 1, 2};

// Fills one empty description. The helpers append to its tables and hand back indices, so the
// order of calls in write() fixes the numbers that nodes, zones and leaves store.
class RowWriter {
public:
    RowWriter(const RowOptions& options, InteriorDescription& d) : o(options), d(d) {}

    void write();

private:
    // A plane in its oriented form; the stored form is negated in a flipped building.
    U16 plane(const Point3F& normal, F32 distance);
    U32 point(const Point3F& p);
    // The four corners turned clockwise seen from the side normal faces.
    void clockwise(Point3F corners[4], const Point3F& normal) const;
    U32 addSurface(U16 planeRef, Point3F corners[4], const Point3F& normal);
    void addPortal(U16 planeRef, const Point3F& normal, F32 x, U16 front, U16 back);
    void addHull(U32 room);

    const RowOptions& o;
    InteriorDescription& d;
    std::map<std::tuple<F32, F32, F32>, U32> mPoints;
    std::map<std::tuple<F32, F32, F32>, U16> mNormals;
};

// Normals are shared, but each call appends a new plane, so callers keep the returned reference to
// reuse one. Negating both normal and distance describes the same plane, and the flag in the
// reference records the turn: plane((-1, 0, 0), 30) is stored flipped as (1, 0, 0) with -30.
U16 RowWriter::plane(const Point3F& normal, F32 distance) {
    const F32 sign = o.flipped ? -1.0f : 1.0f;
    const Point3F stored = normal * sign;
    const auto key = std::make_tuple(stored.x, stored.y, stored.z);
    auto found = mNormals.find(key);
    if (found == mNormals.end()) {
        // The size is read before the push below, so it is the index of the normal about to be
        // added.
        found = mNormals.emplace(key, U16(d.normals.size())).first;
        d.normals.push_back(stored);
    }
    d.planes.push_back({found->second, distance * sign});
    return U16((d.planes.size() - 1) | (o.flipped ? Interior::PlaneFlipped : 0));
}

U32 RowWriter::point(const Point3F& p) {
    const auto key = std::make_tuple(p.x, p.y, p.z);
    auto found = mPoints.find(key);
    if (found == mPoints.end()) {
        found = mPoints.emplace(key, U32(d.points.size())).first;
        d.points.push_back(p);
        // Kept in step with points, one entry each.
        d.pointVisibility.push_back(0);
    }
    return found->second;
}

void RowWriter::clockwise(Point3F corners[4], const Point3F& normal) const {
    Point3F turn;
    mCrossProduct(corners[1] - corners[0], corners[2] - corners[1], turn);
    // The cross product of successive edges points at a viewer who sees them turn
    // counterclockwise; swapping corners 1 and 3 reverses the turn and keeps corner 0 first. The
    // floor's edges run +x then +y, giving +z, so against an upward normal they are swapped.
    if (mDot(turn, normal) > 0.0f) {
        std::swap(corners[1], corners[3]);
    }
}

// normal is the oriented one even when the stored plane is negated. The caller's corners may come
// back reordered.
U32 RowWriter::addSurface(U16 planeRef, Point3F corners[4], const Point3F& normal) {
    clockwise(corners, normal);
    InteriorFiles::SurfaceRecord record;
    Interior::Surface& s = record.surface;
    s.windingStart = U32(d.windings.size());
    s.windingCount = 4;
    // Strip order: the outline 0, 1, 3, 2.
    for (U32 k : {0u, 1u, 3u, 2u}) {
        d.windings.push_back(point(corners[k]));
    }
    s.planeRef = planeRef;
    s.fanMask = 0xF;
    s.lightMapSizeX = 1;
    s.lightMapSizeY = 1;
    d.surfaces.push_back(record);
    d.normalLightMapIndex.push_back(0);
    return U32(d.surfaces.size() - 1);
}

void RowWriter::addPortal(U16 planeRef, const Point3F& normal, F32 x, U16 front, U16 back) {
    Interior::Portal portal;
    portal.planeRef = planeRef;
    // Read before the loop pushes any span, so the run begins at this portal's first opening.
    portal.spanStart = U32(d.windingSpans.size());
    portal.spanCount = U16(o.openingsPerPortal);
    portal.frontZone = front;
    portal.backZone = back;
    const F32 w = o.width;
    const F32 h = o.height;
    // A doorway, or two windows.
    const F32 spans[2][4] = {{0.2f * w, 0.8f * w, 0.1f * h, 0.9f * h},
                             {0.55f * w, 0.9f * w, 0.25f * h, 0.75f * h}};
    // Each row is y from, y to, z from, z to. With width 10 and height 4 the doorway covers y 2 to
    // 8 and z 0.4 to 3.6, the windows y 1 to 4.5 and 5.5 to 9 at z 1 to 3; the visibility tests'
    // expected rectangles rest on these numbers.
    const F32 firstWindow[4] = {0.1f * w, 0.45f * w, 0.25f * h, 0.75f * h};
    for (U32 k = 0; k < o.openingsPerPortal; ++k) {
        const F32* r = o.openingsPerPortal == 1 ? spans[0] : (k == 0 ? firstWindow : spans[1]);
        Point3F corners[4] = {{x, r[0], r[2]}, {x, r[1], r[2]}, {x, r[1], r[3]}, {x, r[0], r[3]}};
        clockwise(corners, normal);
        d.windingSpans.push_back({U32(d.windings.size()), 4});
        // Openings keep the outline order, unlike the strip order of surfaces.
        for (const Point3F& c : corners) {
            d.windings.push_back(point(c));
        }
    }
    d.portals.push_back(portal);
}

void RowWriter::write() {
    const F32 L = o.roomLength, W = o.width, H = o.height;
    const F32 X = L * F32(o.rooms);
    d.boundsMin = Point3F(-1.0f, -1.0f, -1.0f);
    // No wall closes the far end, so x stops at X while y and z include the outer wall's unit.
    d.boundsMax = Point3F(X, W + 1.0f, H + 1.0f);
    d.sphereCenter = (d.boundsMin + d.boundsMax) * 0.5f;
    d.sphereRadius = (d.boundsMax - d.boundsMin).length() * 0.5f;
    const Point3F px(1, 0, 0), nx(-1, 0, 0), py(0, 1, 0), ny(0, -1, 0), pz(0, 0, 1),
        nz(0, 0, -1);
    // The shell, then the inner faces of the walls, floor and ceiling.
    const U16 shell[6] = {plane(px, 1.0f),     plane(nx, X),        plane(py, 1.0f),
                          plane(ny, W + 1.0f), plane(pz, 1.0f),     plane(nz, H + 1.0f)};
    const U16 west = plane(px, 0.0f), south = plane(py, 0.0f), north = plane(ny, W);
    const U16 floor = plane(pz, 0.0f), ceiling = plane(nz, H);
    // Shell planes face the building: the front leads to the next node, the back is zone 0. Node 5
    // leads to node 6, the first inner face, which holds only if bspNodes starts empty.
    for (U32 i = 0; i < 6; ++i) {
        d.bspNodes.push_back({shell[i], U16(i + 1), Outside, 0});
    }
    const U16 inner[5] = {west, south, north, floor, ceiling};
    for (U32 i = 0; i < 5; ++i) {
        // The size before the push is this node's own index, so size + 1 is the next node. The
        // back is solid leaf i, so leafSurfaces must keep the order of inner.
        d.bspNodes.push_back({inner[i], U16(d.bspNodes.size() + 1), U16(0xC000 | i), 0});
    }
    if (o.rooms == 1) {
        // With no divider to follow, the ceiling's front becomes the leaf of zone 1.
        d.bspNodes.back().frontIndex = 0x8001;
    }
    std::vector<U16> dividers;
    for (U32 k = 1; k < o.rooms; ++k) {
        // A divider faces -x, so zone k is in front of it. With three rooms, node 11 has zone 1 in
        // front and node 12 behind; node 12 has zone 2 in front and zone 3 behind.
        dividers.push_back(plane(nx, L * F32(k)));
        const bool last = k + 1 == o.rooms;
        d.bspNodes.push_back({dividers.back(), U16(0x8000 | k),
                              last ? U16(0x8000 | (k + 1)) : U16(d.bspNodes.size() + 1), 0});
    }
    // Surfaces, room by room, so that each zone's run ascends.
    std::vector<U32> leafSurfaces[5];
    d.zones.resize(o.rooms + 1);
    for (U32 k = 0; k < o.rooms; ++k) {
        const F32 x0 = L * F32(k), x1 = x0 + L;
        Point3F floorCorners[4] = {{x0, 0, 0}, {x1, 0, 0}, {x1, W, 0}, {x0, W, 0}};
        Point3F ceilingCorners[4] = {{x0, 0, H}, {x1, 0, H}, {x1, W, H}, {x0, W, H}};
        Point3F southCorners[4] = {{x0, 0, 0}, {x1, 0, 0}, {x1, 0, H}, {x0, 0, H}};
        Point3F northCorners[4] = {{x0, W, 0}, {x1, W, 0}, {x1, W, H}, {x0, W, H}};
        Interior::Zone& zone = d.zones[k + 1];
        zone.surfaceStart = U32(d.zoneSurfaces.size());
        // The four calls follow the order of RowSurface; first + kind below and rowSurface()
        // depend on it.
        const U32 first = addSurface(floor, floorCorners, pz);
        addSurface(ceiling, ceilingCorners, nz);
        addSurface(south, southCorners, py);
        addSurface(north, northCorners, ny);
        for (U32 kind = 0; kind < 4; ++kind) {
            leafSurfaces[LeafOfKind[kind]].push_back(first + kind);
        }
        // Coming after the four, this wall gets index 4, RowWestWall, and still falls into zone
        // 1's run.
        if (k == 0) {
            Point3F westCorners[4] = {{0, 0, 0}, {0, W, 0}, {0, W, H}, {0, 0, H}};
            leafSurfaces[0].push_back(addSurface(west, westCorners, px));
        }
        for (U32 s = first; s < d.surfaces.size(); ++s) {
            d.zoneSurfaces.push_back(U16(s));
        }
        zone.surfaceCount = U16(d.surfaces.size() - first);
    }
    // A hidden surface on room 0's floor.
    d.hiddenSurfaces.push_back({U32(d.windings.size()), floor, 0, 3});
    for (const Point3F& p : {Point3F(1, 1, 0), Point3F(1, 2, 0), Point3F(2, 1, 0)}) {
        d.windings.push_back(point(p));
    }
    leafSurfaces[3].push_back(Interior::HiddenSurfaceReference | 0);
    for (auto& list : leafSurfaces) {
        d.solidLeaves.push_back({U32(d.solidLeafSurfaces.size()), U16(list.size())});
        d.solidLeafSurfaces.insert(d.solidLeafSurfaces.end(), list.begin(), list.end());
    }
    // Portals: between rooms k and k + 1 (front: room k), then the open end (front: inside).
    for (U32 k = 0; k + 1 < o.rooms; ++k) {
        addPortal(dividers[k], nx, L * F32(k + 1), U16(k + 1), U16(k + 2));
    }
    addPortal(shell[1], nx, X, U16(o.rooms), 0);
    // Each portal is listed under both its zones. Three rooms give zone 0 portal 2, zone 1 portal
    // 0, zone 2 portals 0 and 1, zone 3 portals 1 and 2, so the runs start at 0, 1, 2 and 4.
    std::vector<std::vector<U16>> zonePortals(o.rooms + 1);
    for (U32 p = 0; p < d.portals.size(); ++p) {
        zonePortals[d.portals[p].frontZone].push_back(U16(p));
        zonePortals[d.portals[p].backZone].push_back(U16(p));
    }
    for (U32 z = 0; z <= o.rooms; ++z) {
        d.zones[z].portalStart = U16(d.zonePortals.size());
        d.zones[z].portalCount = U16(zonePortals[z].size());
        d.zonePortals.insert(d.zonePortals.end(), zonePortals[z].begin(), zonePortals[z].end());
    }
    d.materials = {"stone"};
    Interior::TexGenPlanes texGen;
    d.texGenEquations = {texGen};
    d.lightMaps = {{{4, 4, 10}, 1}};
    for (U32 k = 0; k < o.rooms; ++k) {
        addHull(k);
    }
    InteriorHulls::fillHullBins(d);
    d.vehicle.hulls = d.hulls;
    d.vehicle.hulls.surfaceIndices.clear();
    // The copied hulls lose their surface list, so their runs into it must be emptied too.
    for (Interior::ConvexHull& hull : d.vehicle.hulls.hulls) {
        hull.surfaceStart = 0;
        hull.surfaceCount = 0;
    }
    // Copied after addHull(), which can add points such as the slab's lower corners, so that the
    // copied hulls' point numbers still fit.
    d.vehicle.points = d.points;
}

void RowWriter::addHull(U32 room) {
    const F32 x0 = o.roomLength * F32(room), x1 = x0 + o.roomLength;
    std::vector<U32> surfaces = {rowSurface(room, Floor)};
    if (room == 0) {
        surfaces.push_back(Interior::HiddenSurfaceReference | 0);
    }
    // The callbacks route the hull through plane() and point(), so its planes flip with the
    // building and its corners reuse existing points.
    InteriorHulls::addBoxHull(
        d.hulls, Box3F(Point3F(x0, 0.0f, -1.0f), Point3F(x1, o.width, 0.0f)), surfaces,
        [this](const Point3F& n, F32 distance) { return plane(n, distance); },
        [this](const Point3F& p) { return point(p); });
}

} // namespace

// Room 0 has five surfaces and later rooms four: the north wall of room 2 is 5 + 4 + 3 = 12.
U32 rowSurface(U32 room, RowSurface kind) {
    return room == 0 ? U32(kind) : 5 + (room - 1) * 4 + U32(kind);
}

InteriorDescription roomRow(const RowOptions& options) {
    InteriorDescription d;
    RowWriter(options, d).write();
    return d;
}

} // namespace TestBuildings

// A building's detail level assembled from its cell grid: the plane and point tables, the BSP,
// surfaces (grouped by zone) with texture and light-map coordinates, zones and portals, the
// solid leaves' surface lists, box hulls with their bins, and the baked light maps.
#include "content/buildingBuilder.h"

#include "content/buildingParts.h"
#include "content/interiorHulls.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace BuildingBuilder {

namespace {

using namespace BuildingParts;
using InteriorFiles::InteriorDescription;

// What a face is covered with; the order of Materials' fields.
enum Kind : U32 { Floor, Ceiling, InnerWall, OuterWall, Roof, OpeningFrame, KindCount };

// Light-map blocks stay within a picture: at most this many texels a side.
constexpr U32 MaxBlockTexels = 250;

// What a surface needs to be told apart: the grid label of the empty cell before it (0 outside,
// above 0 in a room), its covering, and whether it faces along +axis. It travels packed in
// FaceRect::key from writeSurfaces to the later steps, which decode it again.
struct SurfaceKey {
    S32 zone;
    Kind kind;
    bool positive;
};

S32 encodeKey(const SurfaceKey& key) {
    // Packs the fields as digits: zone 2, InnerWall (2) and positive give (2 * 6 + 2) * 2 + 1 =
    // 29. Zones must not be negative, or decodeKey would not get them back.
    return (key.zone * S32(KindCount) + S32(key.kind)) * 2 + (key.positive ? 1 : 0);
}

SurfaceKey decodeKey(S32 key) {
    // Undoes encodeKey from the lowest digit up: 29 is odd, so positive; 29 / 2 = 14, and 14 by 6
    // gives zone 2 and kind 2.
    return {key / 2 / S32(KindCount), Kind(key / 2 % S32(KindCount)), (key & 1) != 0};
}

Kind kindOf(const Grid& grid, const U32 emptyCell[3], U32 axis, bool positive) {
    // Openings are tested first, so the faces around one get the frame covering whichever way they
    // point and whatever zone they belong to.
    if (grid.inOpening(emptyCell)) {
        return OpeningFrame;
    }
    const bool inside = grid.label(emptyCell) > 0;
    if (axis != 2) {
        return inside ? InnerWall : OuterWall;
    }
    if (inside) {
        // A positive face has its solid below and its empty cell above, so indoors it is a floor
        // and a negative one a ceiling. Outdoors, an underside counts as outer wall.
        return positive ? Floor : Ceiling;
    }
    return positive ? Roof : OuterWall;
}

// The luxel shift of the light-map coordinates: 2^shift units per light map; false when the
// density is no power of two from 1 to 128.
bool luxelShiftOf(U32 luxelsPerUnit, U32& shift) {
    for (shift = 1; shift <= 8; ++shift) {
        if ((LightMapSide >> shift) == luxelsPerUnit) {
            return true;
        }
    }
    // shift has run on to 9 here, so it is of no use to a caller that ignores the result.
    return false;
}

// The rectangle lies on a face of the box with the box on its solid side, and overlaps it.
bool lies(const FaceRect& rect, bool positive, const CellBox& box) {
    const PlaneAxes in = planeAxes(rect.axis);
    // Solid lies below the plane of a face pointing along +axis, so that face must be on the box's
    // upper side. The comparisons are strict: a rectangle over 2 to 4 only touches a box over 4 to
    // 6 and does not count.
    const U32 face = positive ? box.hi[rect.axis] : box.lo[rect.axis];
    return face == rect.boundary && rect.lo[0] < box.hi[in.u] && rect.hi[0] > box.lo[in.u] &&
           rect.lo[1] < box.hi[in.v] && rect.hi[1] > box.lo[in.v];
}

// Strip order from outline order: winding position order[k] holds outline point k.
std::vector<U32> stripOrder(U32 n) {
    // Odd positions go up one edge of the strip and even ones come back down the other. For n = 5
    // the order is 0, 1, 3, 4, 2, so the strip holds outline points 0, 1, 4, 2, 3.
    std::vector<U32> order = {0};
    for (U32 odd = 1; odd < n; odd += 2) {
        order.push_back(odd);
    }
    for (S32 even = S32(n - 1) & ~1; even >= 2; even -= 2) {
        order.push_back(U32(even));
    }
    return order;
}

// Fills one InteriorDescription in a single call of write. It keeps references to the building and
// the output, so both must outlive it. The two maps give equal planes and points one shared index,
// and mSurfaceRects[i] stays the rectangle of d.surfaces[i], through which later steps find a
// surface's zone and facing.
class BuildingWriter {
public:
    BuildingWriter(const Description& building, U32 luxelShift, InteriorDescription& out)
        : b(building), mShift(luxelShift), mGrid(building), d(out) {}

    void write();

private:
    U16 planeAt(U32 axis, F32 coordinate);
    U16 gridPlane(U32 axis, U32 boundary) { return planeAt(axis, mGrid.boundary(axis, boundary)); }
    U16 planeRefOf(const Point3F& normal, F32 distance);
    U32 pointOf(const Point3F& p);
    Box3F worldBox(const CellBox& box) const;

    void writeMaterials();
    void writeSurfaces();
    void writeSurface(const FaceRect& rect, const Outline& outline);
    void writeZonesAndPortals();
    void writeSolidLeaves(const Bsp& bsp);
    void writeHulls();
    void writeLightMaps();

    const Description& b;
    const U32 mShift;
    const Grid mGrid;
    InteriorDescription& d;
    // Both maps compare floats exactly, so two values share an entry only when they are equal; 0
    // and -0 count as equal.
    std::map<std::pair<U32, F32>, U16> mPlanes;
    std::map<std::tuple<F32, F32, F32>, U32> mPoints;
    U16 mMaterialOfKind[KindCount] = {};
    // The surfaces' rectangles, in surface order.
    std::vector<FaceRect> mSurfaceRects;
    std::vector<Box3F> mHullBoxes;
};

U16 BuildingWriter::planeAt(U32 axis, F32 coordinate) {
    const auto found = mPlanes.find({axis, coordinate});
    if (found != mPlanes.end()) {
        return found->second;
    }
    const U16 index = U16(d.planes.size());
    // The plane equation is normal times point plus distance equals 0, hence the minus sign: x = 5
    // is stored as -5. The axis doubles as the index into d.normals, which write fills in x, y, z
    // order.
    d.planes.push_back({U16(axis), -coordinate});
    mPlanes.emplace(std::make_pair(axis, coordinate), index);
    return index;
}

// Planes are stored facing +axis; one facing -axis is named through the flip bit.
U16 BuildingWriter::planeRefOf(const Point3F& normal, F32 distance) {
    // Takes the first component that is not zero as the axis, so normals must lie along an axis.
    // Normal (-1,0,0) with distance 5 is the plane x = 5, named with the flip bit; (1,0,0) with -5
    // is the same plane without it.
    U32 axis = 0;
    while (axis < 2 && normal[axis] == 0.0f) {
        ++axis;
    }
    const bool positive = normal[axis] > 0.0f;
    const U16 index = planeAt(axis, positive ? -distance : distance);
    return positive ? index : U16(index | Interior::PlaneFlipped);
}

U32 BuildingWriter::pointOf(const Point3F& p) {
    const auto key = std::make_tuple(p.x, p.y, p.z);
    const auto found = mPoints.find(key);
    if (found != mPoints.end()) {
        return found->second;
    }
    d.points.push_back(p);
    // pointVisibility runs parallel to points, so each new point adds an entry to both.
    d.pointVisibility.push_back(0);
    mPoints.emplace(key, U32(d.points.size() - 1));
    return U32(d.points.size() - 1);
}

Box3F BuildingWriter::worldBox(const CellBox& box) const {
    Box3F out;
    for (U32 axis = 0; axis < 3; ++axis) {
        out.min[axis] = mGrid.boundary(axis, box.lo[axis]);
        out.max[axis] = mGrid.boundary(axis, box.hi[axis]);
    }
    return out;
}

void BuildingWriter::writeMaterials() {
    const Materials& m = b.materials;
    // The order must match Kind, because the loop uses the kind as the index.
    const std::string* names[KindCount] = {&m.floor,     &m.ceiling, &m.innerWall,
                                           &m.outerWall, &m.roof,    &m.opening};
    for (U32 kind = 0; kind < KindCount; ++kind) {
        const auto known = std::find(d.materials.begin(), d.materials.end(), *names[kind]);
        // Read before push_back, which can invalidate the iterator. For a new name, the distance
        // to the end is just the index it is about to get. Kinds with the same name share a
        // material: wood, plaster, plaster gives 0, 1, 1.
        mMaterialOfKind[kind] = U16(known - d.materials.begin());
        if (known == d.materials.end()) {
            d.materials.push_back(*names[kind]);
        }
    }
    // Base textures: x planes by (y, -z), y planes by (x, -z), z planes by (x, y).
    const F32 r = 1.0f / b.textureRepeat;
    Interior::TexGenPlanes x, y, z;
    x.planeX = Plane3F(0, r, 0, 0);
    x.planeY = Plane3F(0, 0, -r, 0);
    y.planeX = Plane3F(r, 0, 0, 0);
    y.planeY = Plane3F(0, 0, -r, 0);
    z.planeX = Plane3F(r, 0, 0, 0);
    z.planeY = Plane3F(0, r, 0, 0);
    // The order is that of the axes, since writeSurface uses the axis as texGenIndex.
    d.texGenEquations = {x, y, z};
}

void BuildingWriter::writeSurface(const FaceRect& rect, const Outline& outline) {
    const SurfaceKey key = decodeKey(rect.key);
    InteriorFiles::SurfaceRecord record;
    Interior::Surface& s = record.surface;
    s.windingStart = U32(d.windings.size());
    s.windingCount = U8(outline.points.size());
    const std::vector<U32> order = stripOrder(U32(outline.points.size()));
    std::vector<U32> strip(outline.points.size());
    for (U32 k = 0; k < outline.points.size(); ++k) {
        strip[order[k]] = pointOf(outline.points[k]);
        // The mask goes by outline position k, while the point was stored at strip position
        // order[k]; the two numberings must not be mixed.
        s.fanMask |= outline.corners[k] ? 1u << k : 0u;
    }
    d.windings.insert(d.windings.end(), strip.begin(), strip.end());
    const U16 plane = gridPlane(rect.axis, rect.boundary);
    s.planeRef = key.positive ? plane : U16(plane | Interior::PlaneFlipped);
    s.textureIndex = mMaterialOfKind[key.kind];
    s.texGenIndex = rect.axis;
    s.surfaceFlags = key.zone == 0 ? Interior::FlagOutsideVisible : 0;
    d.surfaces.push_back(record);
    // Pushed together with the surface to keep both lists in step.
    mSurfaceRects.push_back(rect);
}

// Surfaces zone by zone, so that each zone's run is one ascending range.
void BuildingWriter::writeSurfaces() {
    // A block has one texel more than its extent in luxels, hence the minus 1. At 4 luxels per
    // unit a face may be 249 / 4 = 62.25 units long.
    const F32 maxExtent = F32(MaxBlockTexels - 1) / F32(b.luxelsPerUnit);
    std::vector<FaceRect> rects = solidFaces(
        mGrid,
        [this](const U32*, const U32 empty[3], U32 axis, bool positive) {
            return encodeKey({mGrid.label(empty), kindOf(mGrid, empty, axis, positive), positive});
        },
        maxExtent);
    const std::vector<Outline> outlines = jointOutlines(
        mGrid, rects, [](const FaceRect& r) { return decodeKey(r.key).positive; },
        Interior::MaxSurfaceWinding);
    // Sorts indices instead of the rectangles, because outlines[i] belongs to rects[i] and the two
    // must move together.
    std::vector<U32> order(rects.size());
    for (U32 i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](U32 x, U32 y) {
        return decodeKey(rects[x].key).zone < decodeKey(rects[y].key).zone;
    });
    for (U32 i : order) {
        writeSurface(rects[i], outlines[i]);
    }
}

void BuildingWriter::writeZonesAndPortals() {
    // One zone per room, and zone 0 for the outside.
    const U32 zoneCount = U32(b.rooms.size()) + 1;
    d.zones.assign(zoneCount, Interior::Zone());
    for (U32 i = 0; i < mSurfaceRects.size(); ++i) {
        Interior::Zone& zone = d.zones[decodeKey(mSurfaceRects[i].key).zone];
        // The first surface met sets the start, and the rest only raise the count. That works only
        // because surfaces are sorted by zone: zones 0, 0, 1 give start 0 count 2, then start 2
        // count 1.
        zone.surfaceStart = zone.surfaceCount == 0 ? i : zone.surfaceStart;
        ++zone.surfaceCount;
        d.zoneSurfaces.push_back(U16(i));
    }
    // One portal per plane and pair of zones, its openings the spans.
    std::map<std::tuple<U32, U32, S32>, std::vector<FaceRect>> portals;
    for (const FaceRect& rect : zoneFaces(mGrid)) {
        portals[std::make_tuple(rect.axis, rect.boundary, rect.key)].push_back(rect);
    }
    std::vector<std::vector<U16>> zonePortals(zoneCount);
    for (const auto& entry : portals) {
        Interior::Portal portal;
        portal.planeRef = gridPlane(std::get<0>(entry.first), std::get<1>(entry.first));
        portal.spanStart = U32(d.windingSpans.size());
        portal.spanCount = U16(entry.second.size());
        // The key holds back zone * 65536 + front zone: 65538 is back zone 1 and front zone 2.
        portal.backZone = U16(std::get<2>(entry.first) / 65536);
        portal.frontZone = U16(std::get<2>(entry.first) % 65536);
        for (const FaceRect& rect : entry.second) {
            // The span's start is taken before its four corners are appended. Portal corners share
            // d.windings with the surfaces.
            d.windingSpans.push_back({U32(d.windings.size()), 4});
            for (const Point3F& p : rectCorners(mGrid, rect, true)) {
                d.windings.push_back(pointOf(p));
            }
        }
        // A portal is listed under both its zones. The lists are gathered per zone first because
        // each zone can store only one contiguous range of d.zonePortals.
        zonePortals[portal.frontZone].push_back(U16(d.portals.size()));
        zonePortals[portal.backZone].push_back(U16(d.portals.size()));
        d.portals.push_back(portal);
    }
    for (U32 z = 0; z < zoneCount; ++z) {
        // With portal 0 between zones 0 and 1 and portal 1 between 1 and 2, zonePortals becomes 0,
        // 0, 1, 1 with starts 0, 1, 3.
        d.zones[z].portalStart = U16(d.zonePortals.size());
        d.zones[z].portalCount = U16(zonePortals[z].size());
        d.zonePortals.insert(d.zonePortals.end(), zonePortals[z].begin(), zonePortals[z].end());
    }
}

void BuildingWriter::writeSolidLeaves(const Bsp& bsp) {
    // BSP nodes name a solid leaf by its position in bsp.solidLeaves, so the order is kept and a
    // leaf without surfaces still gets its record. A surface that spans several leaves is listed
    // in each.
    for (const CellBox& leaf : bsp.solidLeaves) {
        const U32 first = U32(d.solidLeafSurfaces.size());
        for (U32 i = 0; i < mSurfaceRects.size(); ++i) {
            if (lies(mSurfaceRects[i], decodeKey(mSurfaceRects[i].key).positive, leaf)) {
                d.solidLeafSurfaces.push_back(i);
            }
        }
        d.solidLeaves.push_back({first, U16(d.solidLeafSurfaces.size() - first)});
    }
}

void BuildingWriter::writeHulls() {
    for (const CellBox& box : solidBoxes(mGrid)) {
        std::vector<U32> surfaces;
        for (U32 i = 0; i < mSurfaceRects.size(); ++i) {
            if (lies(mSurfaceRects[i], decodeKey(mSurfaceRects[i].key).positive, box)) {
                surfaces.push_back(i);
            }
        }
        const Box3F world = worldBox(box);
        // The callbacks use this writer's own tables, so hulls share planes and points with the
        // surfaces wherever the values match.
        InteriorHulls::addBoxHull(
            d.hulls, world, surfaces,
            [this](const Point3F& n, F32 distance) { return planeRefOf(n, distance); },
            [this](const Point3F& p) { return pointOf(p); });
        mHullBoxes.push_back(world);
    }
    // Requires at least one solid box, as front() on an empty vector is undefined.
    Box3F bounds = mHullBoxes.front();
    for (const Box3F& box : mHullBoxes) {
        bounds.growToIncludeBox(box);
    }
    d.boundsMin = bounds.min;
    d.boundsMax = bounds.max;
    d.sphereCenter = bounds.center();
    // Half the diagonal: a building of 2 by 3 by 6 has a diagonal of 7 and a radius of 3.5.
    d.sphereRadius = bounds.extents().length() * 0.5f;
    InteriorHulls::fillHullBins(d);
}

void BuildingWriter::writeLightMaps() {
    std::vector<LitSurface> lit;
    for (const FaceRect& rect : mSurfaceRects) {
        const PlaneAxes in = planeAxes(rect.axis);
        const SurfaceKey key = decodeKey(rect.key);
        // Grid boundaries become units here. One entry per surface, in surface order, is what lets
        // blocks[i] be written to surface i below.
        lit.push_back({rect.axis, key.positive, mGrid.boundary(rect.axis, rect.boundary),
                       mGrid.boundary(in.u, rect.lo[0]), mGrid.boundary(in.u, rect.hi[0]),
                       mGrid.boundary(in.v, rect.lo[1]), mGrid.boundary(in.v, rect.hi[1]),
                       key.zone == 0});
    }
    const LightMaps maps = bakeLightMaps(lit, mHullBoxes, b.lighting, mShift);
    for (U32 i = 0; i < d.surfaces.size(); ++i) {
        const LightMapBlock& block = maps.blocks[i];
        InteriorFiles::SurfaceRecord& record = d.surfaces[i];
        record.surface.lightMapOffsetX = U8(block.x);
        record.surface.lightMapOffsetY = U8(block.y);
        // The sizes fit in 8 bits because writeSurfaces capped the faces' extent by
        // MaxBlockTexels.
        record.surface.lightMapSizeX = U8(block.width);
        record.surface.lightMapSizeY = U8(block.height);
        record.lightMapEncoding = block.encoding;
        record.lightMapOffsetX = block.offsetX;
        record.lightMapOffsetY = block.offsetY;
        d.normalLightMapIndex.push_back(U8(block.map));
    }
    for (const std::vector<ColorI>& pixels : maps.pictures) {
        InteriorFiles::LightMapRecord record;
        record.picture.width = LightMapSide;
        record.picture.height = LightMapSide;
        record.picture.pixels = pixels;
        d.lightMaps.push_back(record);
    }
    const ColorF& ambient = b.lighting.insideAmbient;
    // Channels are expected from 0 to 1 and are cut off, not rounded: 0.5 becomes 127.
    d.baseAmbient = ColorI(U8(ambient.red * 255.0f), U8(ambient.green * 255.0f),
                           U8(ambient.blue * 255.0f), 255);
}

// The order matters. Materials come before surfaces, which look up their covering's index;
// surfaces come before zones, leaves, hulls and light maps, which all read mSurfaceRects; and
// hulls come before light maps, which need mHullBoxes. The BSP goes first and enters its split
// planes in the table that the later steps reuse.
void BuildingWriter::write() {
    d.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Bsp bsp = buildBsp(mGrid, [this](U32 axis, U32 boundary) {
        return gridPlane(axis, boundary);
    });
    d.bspNodes = bsp.nodes;
    writeMaterials();
    writeSurfaces();
    writeZonesAndPortals();
    writeSolidLeaves(bsp);
    writeHulls();
    writeLightMaps();
}

} // namespace

InteriorDescription buildInterior(const Description& building) {
    InteriorDescription d;
    U32 shift = 0;
    // Without rooms, or with a density luxelShiftOf rejects, the caller gets a description left as
    // constructed.
    if (building.rooms.empty() || !luxelShiftOf(building.luxelsPerUnit, shift)) {
        return d;
    }
    BuildingWriter(building, shift, d).write();
    return d;
}

InteriorFiles::ResourceDescription buildResource(const Description& building) {
    InteriorFiles::ResourceDescription resource;
    // There is one detail level in each case, even when buildInterior gave up early.
    resource.detailLevels = {buildInterior(building)};
    return resource;
}

} // namespace BuildingBuilder

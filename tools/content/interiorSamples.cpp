// The sample interiors of the tests and benchmarks: an empty detail level, a two-room
// building with every table filled, a file with every record kind, and a large building.
#include "content/interiorFiles.h"

namespace InteriorFiles {

namespace {

// Points of the building: x in {0, 5, 10}, y in {0, 10}, z in {0, 4}.
U32 pointAt(U32 xi, U32 yi, U32 zi) {
    // The numbering follows the push order of the nested loops in addBuildingGeometry, z fastest,
    // so the two must change together. The far corner (2, 1, 1) is 8 + 2 + 1 = 11, the last of
    // twelve points.
    return xi * 4 + yi * 2 + zi;
}

// A child below 0x8000 is another node, 0x8001 is a leaf of zone 1 and 0xC000 is solid leaf 0. In
// the building, the point (2, 5, 2) is behind x = 5 and goes to node 1, then to node 3 in front of
// x = 0, and above z = 0 it ends in zone 1.
Interior::BSPNode node(U16 planeRef, U16 front, U16 back) {
    Interior::BSPNode n;
    n.planeRef = planeRef;
    n.frontIndex = front;
    n.backIndex = back;
    return n;
}

// The portal range points into zonePortals and the surface range into zoneSurfaces, not directly
// into the portals or surfaces.
Interior::Zone zone(U16 portalStart, U16 portalCount, U32 surfaceStart, U16 surfaceCount) {
    Interior::Zone z;
    z.portalStart = portalStart;
    z.portalCount = portalCount;
    z.surfaceStart = surfaceStart;
    z.surfaceCount = surfaceCount;
    return z;
}

// The y and z extents are those of the whole building, so only x tells the hulls apart. One
// planeStart serves both plane lists, which works while they are laid out alike.
Interior::ConvexHull hull(F32 minX, F32 maxX, U32 hullStart, U32 surfaceStart, U16 surfaceCount,
                          U32 planeStart, U32 pointStart, U32 stringStart) {
    Interior::ConvexHull h;
    h.minX = minX;
    h.maxX = maxX;
    h.minY = 0.0f;
    h.maxY = 10.0f;
    h.minZ = 0.0f;
    h.maxZ = 4.0f;
    h.hullStart = hullStart;
    h.hullCount = 8;
    h.surfaceStart = surfaceStart;
    h.surfaceCount = surfaceCount;
    h.planeStart = planeStart;
    h.polyListPlaneStart = planeStart;
    h.polyListPointStart = pointStart;
    h.polyListStringStart = stringStart;
    return h;
}

void addBuildingGeometry(InteriorDescription& d) {
    d.boundsMax = Point3F(10.0f, 10.0f, 4.0f);
    d.sphereCenter = Point3F(5.0f, 5.0f, 2.0f);
    // Half the diagonal of the 10 x 10 x 4 box is about 7.35, so this radius just encloses it.
    d.sphereRadius = 7.5f;
    for (U32 xi = 0; xi < 3; ++xi) {
        for (U32 yi = 0; yi < 2; ++yi) {
            for (U32 zi = 0; zi < 2; ++zi) {
                d.points.push_back(Point3F(5.0f * xi, 10.0f * yi, 4.0f * zi));
                // One visibility byte per point, pushed in the same step to keep the two lists in
                // parallel.
                d.pointVisibility.push_back(U8(xi + yi + zi));
            }
        }
    }
    // Planes name these by index and add a distance, with n.p + d = 0 on the plane. The entry {3,
    // 10} means -x + 10 = 0, that is x = 10 facing back into the building.
    d.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    // x = 0, x = 5, x = 10 facing -x, y = 0, y = 10, z = 0, z = 4.
    d.planes = {{0, 0.0f}, {0, -5.0f}, {3, 10.0f}, {1, 0.0f}, {1, -10.0f}, {2, 0.0f}, {2, -4.0f}};
    Interior::TexGenPlanes texGen;
    texGen.planeX = Plane3F(0.25f, 0.0f, 0.0f, 0.0f);
    texGen.planeY = Plane3F(0.0f, 0.25f, 0.0f, 0.5f);
    d.texGenEquations = {texGen, texGen};
    // Only this offset separates the two records, so a surface of room 2 that used the record of
    // room 1 would show up as a difference.
    d.texGenEquations[1].planeY.d = 0.75f;
    // Room 1 lies behind x = 5, room 2 in front; node 5 is all solid, node 6 all zone 2.
    d.bspNodes = {node(1, 2, 1),          node(0, 3, 0x8000), node(2, 4, 0x8FFF),
                  node(5, 0x8001, 5),     node(5, 6, 0xC001), node(0x8006, 0xC000, 0xC001),
                  node(3, 0x8002, 0x8002)};
    // Each pair is a start and a count in solidLeafSurfaces: leaf 0 holds surface 0 and hidden
    // surface 0, leaf 1 holds surface 5, the floor of the second room.
    d.solidLeaves = {{0, 2}, {2, 1}};
    d.solidLeafSurfaces = {0, Interior::HiddenSurfaceReference | 0, 5};
    d.materials = {"textures/brick.png", "wood"};
}

void addBuildingSurfaces(InteriorDescription& d) {
    // Per room: floor, ceiling, the end wall, the walls at y = 0 and y = 10.
    const U16 planeRefs[2][5] = {{5, 0x8006, 0, 3, 0x8004}, {5, 0x8006, 2, 3, 0x8004}};
    for (U32 room = 0; room < 2; ++room) {
        for (U32 k = 0; k < 5; ++k) {
            const U32 index = room * 5 + k;
            SurfaceRecord record;
            Interior::Surface& s = record.surface;
            // Taken before the corners are pushed, so it is 4 * index here; later spans are also
            // counted from the growing list.
            s.windingStart = U32(d.windings.size());
            s.windingCount = 4;
            for (U32 corner = 0; corner < 4; ++corner) {
                // The floor of the first room gets points 0, 4, 2, 6: x alternates fastest, so the
                // corners zigzag and do not run round the rim.
                d.windings.push_back(pointAt(room + (corner & 1), corner >> 1, k & 1));
            }
            // Plane 4 and plane 6 are stored with normals pointing out of the rooms, and their
            // references carry 0x8000; the other references name planes that already face inward.
            s.planeRef = planeRefs[room][k];
            s.textureIndex = U16(k & 1);
            s.texGenIndex = room;
            s.surfaceFlags = k == 1 ? Interior::FlagOutsideVisible : 0;
            s.fanMask = 0xF;
            // Tiles of 4 x 4 texels, four to a row: surface 5 sits at (4, 4) and surface 9 at (4,
            // 8), inside the 16 x 16 light maps.
            s.lightMapOffsetX = U8((index % 4) * 4);
            s.lightMapOffsetY = U8((index / 4) * 4);
            s.lightMapSizeX = 4;
            s.lightMapSizeY = 4;
            // Every axis pair, first shift 3, second shift 5.
            record.lightMapEncoding = U16(((index % 6) << 13) | (3 << 6) | 5);
            record.lightMapOffsetX = 0.25f * F32(index);
            record.lightMapOffsetY = 0.5f;
            d.surfaces.push_back(record);
            // One entry per surface in both lists. Rooms use light maps 0 and 1, and map 2 serves
            // the alarm state of both.
            d.normalLightMapIndex.push_back(U8(room));
            d.alarmLightMapIndex.push_back(2);
        }
    }
    // Surface 3 is the y = 0 wall of the first room. Its flags are replaced, not added to, and the
    // distinct data words make a swapped or shifted field visible.
    SurfaceRecord& glass = d.surfaces[3];
    glass.surface.surfaceFlags = Interior::FlagTranslucent;
    glass.surface.translucentByte = 7;
    glass.surface.translucentData0 = 0x11223344;
    glass.surface.translucentData1 = 0x55667788;
    // Surfaces 0 and 5 are the two floors, each with one light state entry, which gives the two
    // entries counted in addBuildingLighting.
    d.surfaces[0].surface.lightStateStart = 0;
    d.surfaces[0].surface.lightStateCount = 1;
    d.surfaces[5].surface.lightStateStart = 1;
    d.surfaces[5].surface.lightStateCount = 1;
    // The portal at x = 5, then the hidden surface's fan.
    d.windingSpans = {{U32(d.windings.size()), 4}};
    for (U32 corner = 0; corner < 4; ++corner) {
        d.windings.push_back(pointAt(1, corner >> 1, corner & 1));
    }
    // Ten surfaces and the portal have used 44 indices, so this fan starts at 44. The size must be
    // read before its three indices are inserted.
    d.hiddenSurfaces = {{U32(d.windings.size()), 5, 0, 3}};
    d.windings.insert(d.windings.end(), {0, 1, 2});
    // Zone 0 is empty; zones 1 and 2 take five entries of zoneSurfaces each and one entry of
    // zonePortals each.
    d.zones = {zone(0, 0, 0, 0), zone(0, 1, 0, 5), zone(1, 1, 5, 5)};
    d.zoneSurfaces = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Both rooms list the same portal, once from either side.
    d.zonePortals = {0, 0};
    Interior::Portal portal;
    portal.planeRef = 1;
    portal.spanCount = 1;
    portal.spanStart = 0;
    // Plane 1 is x = 5 facing +x, so the room in front is zone 2, in agreement with the root of
    // the BSP tree.
    portal.frontZone = 2;
    portal.backZone = 1;
    d.portals = {portal};
}

void addBuildingLighting(InteriorDescription& d) {
    d.alarmByte = 1;
    d.lightStateEntryCount = 2;
    d.lightMaps = {{{16, 16, 10}, 1}, {{16, 16, 60}, 0}, {{16, 16, 200}, 1}};
    Interior::AnimatedLight flicker;
    flicker.nameIndex = 0;
    flicker.stateIndex = 0;
    flicker.stateCount = 2;
    flicker.duration = 1000;
    Interior::AnimatedLight lamp;
    // A byte offset into nameBuffer: "flicker" and its terminator take bytes 0 to 7.
    lamp.nameIndex = 8;
    // The states of the lights lie one after another: flicker owns 0 and 1, lamp owns 2.
    lamp.stateIndex = 2;
    lamp.stateCount = 1;
    lamp.flags = Interior::LightNotTriggerable;
    d.animatedLights = {flicker, lamp};
    // The length is given because construction from a plain literal would stop at the first zero
    // byte; 7 + 1 + 4 + 1 = 13.
    d.nameBuffer = std::string("flicker\0lamp\0", 13);
    d.lightStates = {{255, 200, 100, 0, 0, 1}, {10, 20, 30, 500, 1, 1}, {1, 2, 3, 0, 2, 1}};
    d.lightStateData = {{0, 0, 0}, {5, Interior::NoIntensityMap, 1}, {5, 16, 1}};
    d.stateDataFlags = 7;
    for (U32 i = 0; i < 32; ++i) {
        // The last value is 31 * 8 = 248, so no byte wraps.
        d.stateDataBuffer.push_back(U8(i * 8));
    }
    d.baseAmbient = ColorI(20, 30, 40, 255);
    d.alarmAmbient = ColorI(255, 0, 0, 128);
    d.lightMapExtension = 1;
    d.lightMapExtensionValue = 77;
}

void addBuildingHulls(InteriorDescription& d) {
    HullTables& t = d.hulls;
    // The second hull starts where the first ends in each table: 8 points, 6 surface references, 5
    // planes and 10 string bytes further on.
    t.hulls = {hull(0.0f, 5.0f, 0, 0, 6, 0, 0, 0), hull(5.0f, 10.0f, 8, 6, 5, 5, 8, 10)};
    // Vertex k of either hull has the feature string {1 point: k; no edge; no polygon}.
    for (U32 i = 0; i < 16; ++i) {
        // Hull 0 uses points 0 to 7 and hull 1 points 4 to 11, so they share the four at x = 5.
        t.pointIndices.push_back(i < 8 ? i : i - 4);
        // Strings are four bytes long and serve both hulls: entry 13 is vertex 5 of hull 1 and
        // starts at byte 20.
        t.featureStringStarts.push_back((i % 8) * 4);
        t.polyListPointIndices.push_back(i < 8 ? i : i - 4);
    }
    for (U8 k = 0; k < 8; ++k) {
        t.featureStrings.insert(t.featureStrings.end(), {1, k, 0, 0});
    }
    t.planeIndices = {0, 3, 4, 5, 0x8006, 2, 3, 4, 5, 0x8006};
    t.polyListPlaneRefs = t.planeIndices;
    // Six references for hull 0, the last to a hidden surface, then five for hull 1.
    t.surfaceIndices = {0, 1, 2, 3, 4, Interior::HiddenSurfaceReference | 0, 5, 6, 7, 8, 9};
    // Each poly-list string: one plane and one point of group 1, no polygon; then padding.
    t.polyListStrings = {1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0};
    // The left half of the grid holds hull 0, the right half hull 1.
    for (U32 bin = 0; bin < Interior::HullBinCount; ++bin) {
        d.hullBins[bin] =
            bin / Interior::HullBinsPerSide < 8 ? Interior::HullBin{0, 1} : Interior::HullBin{1, 1};
    }
    // All bins of one half share a single list entry, whereas fillHullBins writes a separate list
    // for each bin.
    d.hullBinIndices = {0, 1};
    d.hullBinMode = 1;
}

void addVehicleSet(InteriorDescription& d) {
    // The vehicle set has its own points, planes, windings and hidden surfaces, so indices in here
    // do not refer to the building's tables.
    VehicleCollision& v = d.vehicle;
    Interior::ConvexHull h = hull(0.0f, 10.0f, 0, 0, 1, 0, 0, 0);
    // The helper sets eight vertices; this hull has the four points listed below.
    h.hullCount = 4;
    v.hulls.hulls = {h};
    v.hulls.featureStrings = {1, 0, 0, 0, 1, 3, 0, 0};
    v.hulls.pointIndices = {0, 1, 2, 3};
    v.hulls.planeIndices = {0, 1, 2, 3};
    // Vertices 0 and 1 share the string at byte 0, vertices 2 and 3 the one at byte 4.
    v.hulls.featureStringStarts = {0, 0, 4, 4};
    v.hulls.surfaceIndices = {Interior::HiddenSurfaceReference | 0};
    v.hulls.polyListPlaneRefs = {0, 3, 5};
    v.hulls.polyListPointIndices = {0, 1, 2, 3};
    v.hulls.polyListStrings = {1, 1, 0, 1, 1, 0};
    v.hiddenSurfaces = {{0, 0, 0, 4}};
    v.points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}};
    v.planes = {Plane3F(0, 0, 1, 0), Plane3F(1, 0, 0, -10)};
    v.windings = {0, 1, 2, 3};
    v.windingSpans = {{0, 4}};
}

} // namespace

InteriorDescription emptyInterior() {
    return InteriorDescription();
}

InteriorDescription twoRoomBuilding() {
    InteriorDescription d;
    d.minPixels = 250;
    addBuildingGeometry(d);
    addBuildingSurfaces(d);
    addBuildingLighting(d);
    SubObjectRecord mirror;
    mirror.mirror.detailLevel = 0;
    mirror.mirror.zone = 1;
    mirror.mirror.alphaLevel = 0.5f;
    mirror.mirror.surfaceCount = 1;
    // Surface 2 is the end wall of the first room at x = 0, and the centroid (0, 5, 2) is the
    // middle of that wall.
    mirror.mirror.surfaceStart = 2;
    mirror.mirror.centroidX = 0.0f;
    mirror.mirror.centroidY = 5.0f;
    mirror.mirror.centroidZ = 2.0f;
    d.subObjects = {mirror};
    addBuildingHulls(d);
    addVehicleSet(d);
    return d;
}

ResourceDescription buildingResource() {
    ResourceDescription r;
    r.hasPreview = true;
    r.preview = {8, 8, 99};
    r.detailLevels = {twoRoomBuilding(), emptyInterior()};
    // The number matches the level's place in the list.
    r.detailLevels[1].detailLevel = 1;
    r.subObjects = {emptyInterior()};
    r.subObjects[0].points = {{0, 0, 0}, {1, 0, 0}};

    TriggerDescription trigger;
    trigger.name = "doorTrigger";
    trigger.datablock = "DoorTriggerData";
    // The second property has a long key and a long value of different lengths, so mixing up the
    // two lengths cannot go unnoticed.
    trigger.properties = {{"open", "1"}, {std::string(40, 'k'), std::string(35, 'v')}};
    trigger.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The planes face out of the tetrahedron. For the slanted one, (1, 0, 0) gives 0.577 - 0.577 =
    // 0, while the origin gives -0.577 and lies behind it.
    trigger.planes = {Plane3F(0, 0, -1, 0), Plane3F(0, -1, 0, 0), Plane3F(-1, 0, 0, 0),
                      Plane3F(0.577f, 0.577f, 0.577f, -0.577f)};
    trigger.edges = {{0, 1, 0, 1}, {2, 3, 2, 3}};
    trigger.offset = Point3F(2, 3, 0);
    r.triggers = {trigger};

    ChildDescription child;
    child.name = "platform";
    child.datablock = "PathedDefault";
    child.interiorIndex = 0;
    child.offset = Point3F(1, 1, 0);
    child.properties = {{"speed", "4"}};
    child.triggerIds = {0};
    InteriorChildRecord::WayPoint start;
    start.position = Point3F(0, 0, 0);
    start.msToNext = 2000;
    InteriorChildRecord::WayPoint end;
    end.position = Point3F(0, 0, 8);
    // A quarter turn about z, since 0.7071 is both the sine and the cosine of 45 degrees.
    end.rotation = Quat4F(0.0f, 0.0f, 0.7071f, 0.7071f);
    end.msToNext = 1000;
    end.smoothingType = 1;
    child.wayPoints = {start, end};
    // The sum of the way points' msToNext, 2000 + 1000; change them together.
    child.totalMilliseconds = 3000;
    r.children = {child};

    ForceFieldDescription field;
    field.name = "shield";
    // The link to the trigger is by name, so it must match the trigger's name exactly.
    field.triggerNames = {"doorTrigger"};
    field.boundsMax = Point3F(1, 1, 1);
    field.sphereCenter = Point3F(0.5f, 0.5f, 0.5f);
    // Half the diagonal of the unit cube is about 0.866, so the sphere encloses the bounds.
    field.sphereRadius = 0.9f;
    field.normals = {{0, 0, 1}};
    field.planes = {{0, 0.0f}, {0, -1.0f}};
    field.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    field.bspNodes = {{0, 0xC000, 0x8000}};
    field.solidLeaves = {{0, 1}};
    field.windings = {0, 1, 2, 3};
    field.surfaces = {{0, 4, 0, 0, 0xF}};
    field.solidLeafSurfaces = {0};
    field.color = ColorI(255, 0, 0, 128);
    r.forceFields = {field};

    r.specNodes = {{"spawnPoint", Point3F(1, 2, 3)}};
    r.vehicleFlag = 1;
    r.entityFlag = 2;
    r.entities = {{"Lamp", "StaticShape", Point3F(4, 5, 1), {{"lit", "true"}}}};
    return r;
}

// nodeCount must be above zero when there are surfaces, because their planes are picked modulo
// nodeCount. It must not exceed 32768, as higher node indices would run into the leaf codes, and
// surfaceCount must fit 16 bits.
ResourceDescription largeBuilding(U32 nodeCount, U32 surfaceCount) {
    InteriorDescription d;
    d.boundsMax = Point3F(F32(surfaceCount), 1.0f, 1.0f);
    d.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (U32 i = 0; i < nodeCount; ++i) {
        // One plane per node, with the normal cycling through the three axes, so node i can use
        // plane i.
        d.planes.push_back({U16(i % 3), -F32(i)});
    }
    // One step more than there are surfaces, for the far edge of the last one: 3 surfaces need 8
    // points.
    for (U32 i = 0; i <= surfaceCount; ++i) {
        d.points.push_back(Point3F(F32(i), 0.0f, 0.0f));
        d.points.push_back(Point3F(F32(i), 1.0f, 0.0f));
    }
    // A complete binary tree: children 2i + 1 and 2i + 2, leaves of zone 1 and solid.
    for (U32 i = 0; i < nodeCount; ++i) {
        const U32 front = 2 * i + 1;
        const U32 back = 2 * i + 2;
        // With 7 nodes, node 2 has the children 5 and 6, while node 3 would need 7 and 8 and gets
        // the two leaves instead.
        d.bspNodes.push_back(node(U16(i), front < nodeCount ? U16(front) : 0x8001,
                                  back < nodeCount ? U16(back) : 0xC000));
    }
    d.solidLeaves = {{0, 1}};
    d.solidLeafSurfaces = {0};
    d.materials = {"floor.png"};
    Interior::TexGenPlanes texGen;
    d.texGenEquations = {texGen};
    d.lightMaps = {{{256, 256, 5}, 1}};
    for (U32 i = 0; i < surfaceCount; ++i) {
        SurfaceRecord record;
        Interior::Surface& s = record.surface;
        s.windingStart = U32(d.windings.size());
        s.windingCount = 4;
        // Neighbours share an edge: surface 0 uses points 0 to 3 and surface 1 points 2 to 5.
        d.windings.insert(d.windings.end(), {2 * i, 2 * i + 1, 2 * i + 2, 2 * i + 3});
        s.planeRef = U16(i % nodeCount);
        s.fanMask = 0xF;
        s.lightMapOffsetX = U8((i % 64) * 4);
        // A 256 x 256 map holds 64 x 64 tiles. Surface 64 starts the second row at (0, 4), and
        // from surface 4096 on the tiles repeat, which keeps the offsets within a byte.
        s.lightMapOffsetY = U8((i / 64 % 64) * 4);
        s.lightMapSizeX = 4;
        s.lightMapSizeY = 4;
        // The packing of addBuildingSurfaces with axis pair 1 and shifts 3 and 5: 0x2000 + 0xC0 +
        // 5.
        record.lightMapEncoding = 0x20C5;
        d.surfaces.push_back(record);
        d.normalLightMapIndex.push_back(0);
        d.zoneSurfaces.push_back(U16(i));
    }
    d.zones = {zone(0, 0, 0, 0), zone(0, 0, 0, U16(surfaceCount))};
    ResourceDescription r;
    r.detailLevels = {d};
    return r;
}

} // namespace InteriorFiles

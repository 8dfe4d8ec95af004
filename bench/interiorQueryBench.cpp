// Interior query speed on a row of 50 rooms joined by doorways (51 zones with the outside):
// the point, box, surface, ray, hull and polygon queries, the convex of one hull, and both
// portal walks (the rendering walk under a Mesa context) from the first room.
#include "collision/concretePolyList.h"
#include "collision/convexFeatureSet.h"
#include "core/memStream.h"
#include "dgl/viewGL.h"
#include "interior/boxPolyhedron.h"
#include "interior/interior.h"
#include "interior/interiorConvex.h"
#include "interior/interiorTestBuildings.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"
#include "textureWorld.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr U32 Rooms = 50;

// Loaded on the first call and kept for all the benchmarks. The stream reads from the memory of
// the local string, so the read has to finish before the lambda returns.
Interior& building() {
    static std::unique_ptr<Interior> interior = [] {
        ScratchBlock::create();
        TestBuildings::RowOptions options;
        options.rooms = Rooms;
        std::string bytes =
            InteriorFiles::buildInteriorRecord(TestBuildings::roomRow(options)).bytes;
        MemStream stream(U32(bytes.size()), bytes.data(), true, false);
        std::unique_ptr<Interior> loaded(new Interior);
        if (!loaded->read(stream)) {
            loaded.reset();
        }
        return loaded;
    }();
    return *interior;
}

void zoneOfPoint(benchmark::State& state) {
    Interior& interior = building();
    U32 room = 0;
    for (auto _ : state) {
        // 7 and 50 share no factor, so the walk visits all 50 rooms before it repeats one: 7, 14,
        // up to 49, then 6. Neighbouring queries therefore land in different rooms. Rooms are 10
        // apart in x, so room 49 is probed at x = 493.
        room = (room + 7) % Rooms;
        benchmark::DoNotOptimize(interior.zoneOfPoint(Point3F(10.0f * room + 3.0f, 4, 2)));
    }
}

// The box is 12 long, more than one room, and is centred at x = 245 in room 24. Being turned about
// both x and z, it lines up with no wall, so the query cannot treat it as an axis-aligned box.
void zonesInTurnedBox(benchmark::State& state) {
    Interior& interior = building();
    Matrix44F placed;
    MathBackend::eulerPositionToMatrix(Point3F(0.2f, 0, 0.7f), Point3F(245, 5, 2), placed);
    const Box3F box(Point3F(-6, -2, -1), Point3F(6, 2, 1));
    // One entry for each room and one for the outside, enough for every zone to be reported once.
    U16 zones[Rooms + 1];
    for (auto _ : state) {
        U32 count = 0;
        benchmark::DoNotOptimize(interior.zonesInBox(box, placed, zones, count));
    }
}

void surfacesInBox(benchmark::State& state) {
    Interior& interior = building();
    // The box reaches from x = 243 to 257, across the boundary at 250 between rooms 24 and 25, and
    // is one unit high around z = 0. The hull and polygon queries below use the same box, so their
    // times can be compared.
    const Box3F box(Point3F(243, 1, -0.5f), Point3F(257, 9, 0.5f));
    // Allocated at full capacity ahead of the loop, so that the timing covers the query and no
    // allocation.
    std::vector<U32> surfaces(IndexSet::Capacity);
    for (auto _ : state) {
        U32 count = 0;
        benchmark::DoNotOptimize(interior.surfacesInBox(box, surfaces.data(), count));
    }
}

// The ray drops 4.4 over 494 units of x, about 0.09 for each room, and keeps to y = 5, so it
// passes through many rooms and exercises a long descent of the tree.
void rayCastThroughTheRooms(benchmark::State& state) {
    Interior& interior = building();
    RayHitInfo hit;
    for (auto _ : state) {
        // Down the corridor to the floor of the last room.
        benchmark::DoNotOptimize(interior.rayCast(Point3F(5, 5, 3.9f),
                                                  Point3F(499, 5, -0.5f), &hit));
    }
}

void findHullsInBox(benchmark::State& state) {
    Interior& interior = building();
    const Box3F box(Point3F(243, 1, -0.5f), Point3F(257, 9, 0.5f));
    // Sized by the number of hulls in the building, so even a result that names each hull once
    // fits.
    std::vector<U16> hulls(interior.convexHulls.size());
    for (auto _ : state) {
        U32 count = 0;
        benchmark::DoNotOptimize(interior.findHullsInBox(box, hulls.data(), count));
    }
}

void gatherPolygons(benchmark::State& state) {
    Interior& interior = building();
    const Box3F box(Point3F(243, 1, -0.5f), Point3F(257, 9, 0.5f));
    ConcretePolyList list;
    for (auto _ : state) {
        // Without the reset the polygons of earlier iterations would pile up, and each pass would
        // work on a longer list.
        list.reset();
        benchmark::DoNotOptimize(
            interior.gatherPolygons(&list, box, Matrix44F(), Point3F(1, 1, 1)));
    }
}

// Times three operations together: the support vertex, the features in the same direction, and the
// polygons. The convex holds a pointer to the owner, which is declared first and so outlives it.
// Both result holders are emptied in each iteration so that the work stays the same.
void convexOfOneHull(benchmark::State& state) {
    SceneObject owner;
    InteriorConvex convex;
    convex.interior = &building();
    convex.hullIndex = 25;
    convex.setOwner(&owner);
    ConvexFeatureSet feature;
    ConcretePolyList list;
    for (auto _ : state) {
        benchmark::DoNotOptimize(convex.supportVertex(Point3F(0.3f, 0.5f, 0.8f)));
        feature.clear();
        convex.collectFeatures(Matrix44F(), Point3F(0.3f, 0.5f, 0.8f), &feature);
        list.reset();
        convex.emitPolygons(&list);
    }
}

// Starts in zone 1 at (5, 5, 2), inside the first room. The flags hold one byte for each zone of
// the building.
void scopingWalk(benchmark::State& state) {
    Interior& interior = building();
    std::vector<U8> flags(interior.zones.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(interior.scopeZonesFromPoint(1, Point3F(5, 5, 2), flags.data()));
    }
}

void renderingWalk(benchmark::State& state) {
    if (!textureWorldReady()) {
        state.SkipWithError("no GL context");
        return;
    }
    Interior& interior = building();
    SceneRenderPass::Setup setup;
    setup.zoneCount = 1;
    // The half width of 1 at a near distance of 1 makes a horizontal view of 90 degrees, and 1 to
    // 0.75 is the same 4:3 shape as the 320 x 240 viewport.
    setup.frustum[0] = -1;
    setup.frustum[1] = 1;
    setup.frustum[2] = -0.75;
    setup.frustum[3] = 0.75;
    setup.viewport[2] = 320;
    setup.viewport[3] = 240;
    setup.nearPlane = 1;
    setup.farPlane = 1000;
    SceneRenderPass pass(nullptr, setup);
    // The pass has a single zone state, and it takes the base view here, before the walk is given
    // index 0 to start from.
    pass.zoneState(0) = pass.baseState();
    // From the first room down the corridor: x forward, -y right, z up.
    Matrix44F cameraToWorld;
    // Each column is a camera axis in world terms: camera right becomes -y, camera forward becomes
    // +x, camera up stays z, and the fourth column is the eye position.
    cameraToWorld.setColumn(0, Point3F(0, -1, 0));
    cameraToWorld.setColumn(1, Point3F(1, 0, 0));
    cameraToWorld.setColumn(2, Point3F(0, 0, 1));
    cameraToWorld.setColumn(3, Point3F(5, 5, 2));
    // Turns the matrix into world-to-camera, the direction a modelview matrix needs; from here on
    // its name no longer describes it. The matrix mode is selected before the load, since the load
    // goes to the current matrix.
    cameraToWorld.fullInverse();
    glMatrixMode(GL_MODELVIEW);
    ViewGL::replaceCurrentMatrix(cameraToWorld);
    for (auto _ : state) {
        interior.computeZoneVisibility(&pass, 0, 1, Matrix44F(), Point3F(1, 1, 1), false);
    }
    // Read after the timed loop from the static visibility list, so it shows the result of the
    // last walk and adds nothing to the measured time.
    state.counters["visibleZones"] = [&] {
        U32 visible = 0;
        for (const Interior::ZoneVisibility& v : Interior::zoneVisibility()) {
            visible += v.visible;
        }
        return double(visible);
    }();
}

} // namespace

BENCHMARK(zoneOfPoint);
BENCHMARK(zonesInTurnedBox);
BENCHMARK(surfacesInBox);
BENCHMARK(rayCastThroughTheRooms);
BENCHMARK(findHullsInBox);
BENCHMARK(gatherPolygons);
BENCHMARK(convexOfOneHull);
BENCHMARK(scopingWalk);
BENCHMARK(renderingWalk)->Unit(benchmark::kMicrosecond);

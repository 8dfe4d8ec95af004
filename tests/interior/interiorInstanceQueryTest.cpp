// The placed interior's space queries on row buildings written as ".dif" files and placed
// plainly, scaled by (2, 1, 1) and turned a quarter about z: zones of points and boxes,
// inside scale, hull convexes of both hull sets, rays and the vertex lighting under a hit;
// and what a render prepares and lights.
#include "interiorGLContext.h"
#include "interiorTestBuildings.h"

#include "collision/convex.h"
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "interior/interior.h"
#include "interior/interiorConvex.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "interior/interiorSceneLightingHooks.h"
#include "math/mathUtils.h"
#include "platform/scratchBlock.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The scale is kept apart from the transform because the instance takes the two through separate
// calls, setScale and setTransform.
struct Placement {
    const char* name;
    Point3F scale;
    bool turned; // a quarter turn about z, then moved by (100, 50, 0)
};

const Placement Placements[] = {
    {"plain", {1, 1, 1}, false},
    {"scaled", {2, 1, 1}, false},
    {"turned", {1, 1, 1}, true},
    {"scaledAndTurned", {2, 1, 1}, true},
};

// The columns are the images of the axes: x goes to +y and y to -x, so the point (10, 0, 0) lands
// on (100, 60, 0). An unturned placement keeps the default matrix, which leaves points where they
// are.
Matrix44F transformOf(const Placement& placement) {
    Matrix44F m;
    if (placement.turned) {
        m.setColumn(0, Point3F(0, 1, 0));
        m.setColumn(1, Point3F(-1, 0, 0));
        m.setColumn(3, Point3F(100, 50, 0));
    }
    return m;
}

// An object-space point of the building in the world under the placement.
Point3F toWorld(const Placement& placement, const Point3F& p) {
    // The scale acts along the building's own axes, so it has to come before the turn. Under
    // scaledAndTurned, (5, 5, 2) becomes (10, 5, 2) and then (95, 60, 2); turning first would
    // stretch the wrong side.
    Point3F scaled(p.x * placement.scale.x, p.y * placement.scale.y, p.z * placement.scale.z);
    transformOf(placement).transformPointInPlace(scaled);
    return scaled;
}

// Binary mode keeps bytes that look like line ends unchanged. The temporary stream closes at the
// end of the statement, so the file is complete when the function returns.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A scene object of a given box, placed at the origin.
struct BoxObject : SceneObject {
    using SceneObject::setObjBox;
};

// Gives each test its own resource manager, lightmap manager and scene graph. Tests put buildings
// into the graph with place() and make query objects with boxObject(); both return plain pointers
// to objects that the fixture keeps track of.
class InteriorInstanceQueryTest : public testing::Test {
protected:
    void SetUp() override {
        ScratchBlock::create();
        ResManager::create(false);
        // Has to follow ResManager::create, as it registers the ".dif" reader with the manager
        // just made. Without it the files written by place() could not become interiors.
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        InteriorLMManager::init();
        std::filesystem::create_directory("interiors");
        mGraph = std::make_unique<SceneGraph>(false);
        mRoot = std::make_unique<SceneRoot>();
        mGraph->attachObject(mRoot.get());
        // Instances added by place() join this graph, which is how mGraph can find them and count
        // their zones.
        gServerSceneGraph = mGraph.get();
    }
    void TearDown() override {
        // The placed instances go first, while the graph, the lightmap manager and the resources
        // they use still exist. The pointers are tested because an object may already be gone by
        // now.
        for (SimObjectPtr<SimObject>& object : mObjects) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        // The root is detached before it is destroyed, so the graph is not left with a pointer to
        // it.
        mGraph->detachObject(mRoot.get());
        gServerSceneGraph = nullptr;
        mRoot.reset();
        mGraph.reset();
        InteriorLMManager::shutdown();
        ResManager::destroy();
    }

    // Writes the row building of that many rooms (with or without vehicle hulls) and places
    // a server instance of it.
    InteriorInstance* place(const Placement& placement, U32 rooms = 3, bool vehicleHulls = false,
                            bool manageZones = true) {
        TestBuildings::RowOptions options;
        options.rooms = rooms;
        InteriorFiles::ResourceDescription resource;
        resource.detailLevels = {TestBuildings::roomRow(options)};
        resource.vehicleFlag = vehicleHulls ? 1 : 0;
        // The counter gives each building a file of its own, even with equal options. It starts at
        // 0 in each test, and some tests rely on the names: the first building is row0.dif, the
        // second row1.dif.
        const std::string path = "interiors/row" + std::to_string(mFiles++) + ".dif";
        writeFile(path, InteriorFiles::buildInteriorFile(resource).bytes);
        EXPECT_TRUE(ResManager::get()->addFile(path.c_str()));
        auto* interior = new InteriorInstance;
        interior->assignFieldByName("interiorFile", path.c_str());
        interior->assignFieldByName("managezones", manageZones ? "1" : "0");
        EXPECT_TRUE(interior->addToSim());
        // Hands the instance to TearDown for deletion; callers must not delete the pointer they
        // get.
        mObjects.emplace_back(interior);
        interior->setScale(placement.scale);
        interior->setTransform(transformOf(placement));
        return interior;
    }

    // An object whose world box covers the object-space box of the building under placement.
    SceneObject* boxObject(const Placement& placement, const Box3F& objectSpace) {
        auto object = std::make_unique<BoxObject>();
        // Starts from one corner and grows by the other, because a turn can swap which corner is
        // the smaller. Turned, (2, 2, 1) goes to (98, 52, 1) and (4, 4, 3) to (96, 54, 3), so the
        // lowest x comes from the object-space maximum. Two corners are enough because a quarter
        // turn keeps the box aligned with the axes.
        Box3F world(toWorld(placement, objectSpace.min), toWorld(placement, objectSpace.min));
        world.growToIncludePoint(toWorld(placement, objectSpace.max));
        object->setObjBox(world);
        // The object box is already in world coordinates, so the object itself must not move it.
        object->setTransform(Matrix44F());
        mBoxes.push_back(std::move(object));
        // The pointer stays good when mBoxes grows, since the vector moves the owning pointers and
        // not the objects.
        return mBoxes.back().get();
    }

    std::unique_ptr<SceneGraph> mGraph;
    std::unique_ptr<SceneRoot> mRoot;
    WorkingFolder mFolder;
    std::vector<SimObjectPtr<SimObject>> mObjects;
    std::vector<std::unique_ptr<BoxObject>> mBoxes;
    U32 mFiles = 0;
};

TEST_F(InteriorInstanceQueryTest, PointsFindTheirSceneZonesUnderEveryPlacement) {
    struct Case {
        Point3F point; // object space
        S32 room;      // -1: no zone of the interior
    };
    const Case cases[] = {
        {{5, 5, 2}, 0},    {{15, 5, 2}, 1},   {{25, 9, 3}, 2},
        {{35, 5, 2}, -1},  // beyond the open end
        {{5, -0.5f, 2}, -1}, // inside the south wall
    };
    for (const Placement& placement : Placements) {
        SCOPED_TRACE(placement.name);
        // Buildings from earlier placements stay in the graph. That does no harm here because the
        // question goes to this instance and not to the graph.
        InteriorInstance* interior = place(placement);
        // A start of -1 means that the instance got no zones, and the sums below would then be
        // meaningless.
        ASSERT_NE(interior->zoneRangeStart(), -1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.room);
            // Zones are numbered through the whole graph, with the rooms in a row from the
            // instance's start. A point in none of its rooms gives 0.
            const U32 expected = c.room < 0 ? 0 : U32(interior->zoneRangeStart() + c.room);
            EXPECT_EQ(interior->getPointZone(toWorld(placement, c.point)), expected);
        }
    }
}

TEST_F(InteriorInstanceQueryTest, BoxesReportTheZonesTheyReachAndWhetherTheyLeave) {
    struct Case {
        Box3F box; // object space
        std::vector<S32> rooms;
        bool outside;
    };
    // The second box crosses the doorway at x = 10 and so reaches two rooms. The third crosses the
    // open end at x = 30 and reaches the outside as well as room 2.
    const Case cases[] = {
        {{{2, 2, 1}, {4, 4, 3}}, {0}, false},
        {{{8, 2, 1}, {12, 4, 3}}, {0, 1}, false},
        {{{28, 2, 1}, {32, 4, 3}}, {2}, true},
    };
    for (const Placement& placement : Placements) {
        SCOPED_TRACE(placement.name);
        InteriorInstance* interior = place(placement);
        for (const Case& c : cases) {
            SceneObject* object = boxObject(placement, c.box);
            U32 zones[SceneGraph::MaxZonesPerObject];
            U32 count = 0;
            // The result says whether the box reaches outside, not whether zones were found: the
            // first two boxes find zones and give false.
            EXPECT_EQ(interior->getOverlappingZones(object, zones, count), c.outside);
            std::vector<U32> expected;
            for (S32 room : c.rooms) {
                expected.push_back(U32(interior->zoneRangeStart() + room));
            }
            std::vector<U32> got(zones, zones + count);
            // The order in which zones are reported is not part of what is tested.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected);
        }
    }
}

TEST_F(InteriorInstanceQueryTest, ABoxOverMoreThan128ZonesReportsTheFirst128) {
    // 130 rooms of 10 units end at x = 1300, so the box from 1 to 1299 reaches two rooms more than
    // the limit allows.
    InteriorInstance* interior = place(Placements[0], 130);
    SceneObject* object = boxObject(Placements[0], Box3F({1, 2, 1}, {1299, 4, 3}));
    CapturedLog log;
    U32 zones[SceneGraph::MaxZonesPerObject];
    U32 count = 0;
    interior->getOverlappingZones(object, zones, count);
    // The count must stop at the limit as well, since callers read that many entries from the
    // array.
    EXPECT_EQ(count, 128u);
    EXPECT_EQ(log.containing("Too many zones returned for query on interiors/row0.dif.  "
                             "Returning first 128")
                  .size(),
              1u);
}

TEST_F(InteriorInstanceQueryTest, AnInteriorThatDoesNotManageZonesReportsNone) {
    InteriorInstance* interior = place(Placements[0], 3, false, false);
    SceneObject* object = boxObject(Placements[0], Box3F({2, 2, 1}, {4, 4, 3}));
    U32 zones[SceneGraph::MaxZonesPerObject];
    // Starts at 7 to show that the count is set to 0 and not just left alone. The result is true
    // although the box lies within room 0: an interior without zones treats what it holds as
    // outside.
    U32 count = 7;
    EXPECT_TRUE(interior->getOverlappingZones(object, zones, count));
    EXPECT_EQ(count, 0u);
}

TEST_F(InteriorInstanceQueryTest, AnInteriorInTwoZonesIsReportedByItsFile) {
    installInteriorSceneLightingHooks(); // as the program's start-up does
    InteriorInstance* hall = place(Placements[0]);
    InteriorInstance* shed = place(Placements[0], 1);
    // Half in the hall's last room, half outside it.
    Matrix44F straddling;
    // Moves the one-room shed to x = 25 to 35, across the hall's open end at x = 30.
    straddling.setColumn(3, Point3F(25, 0, 0));
    shed->setTransform(straddling);
    // The report depends on the shed being in two zones, so the test stops here if the move did
    // not bring that about.
    ASSERT_EQ(shed->zoneRefCount(), 2u);
    CapturedLog log;
    SceneObject* manager = nullptr;
    U32 zone = 0;
    // Two searches, but one message is expected below: the shed must not be reported again at each
    // search.
    for (U32 i = 0; i < 2; ++i) {
        mGraph->locateZone(toWorld(Placements[0], {5, 5, 2}), manager, zone);
    }
    EXPECT_EQ(manager, hall);
    const std::string expected =
        "ZoneManagers are only allowed to belong to one and only one zone! server ID = " +
        std::to_string(shed->getId()) + " interiors/row1.dif";
    EXPECT_EQ(log.containing(expected.c_str()).size(), 1u);
    EXPECT_TRUE(log.containing("Not an interiorInstance!").empty());
}

TEST_F(InteriorInstanceQueryTest, ThePointsSeenFromARoomAreItsNeighboursThroughThePortals) {
    InteriorInstance* interior = place(Placements[1]);
    // One flag for each zone of the graph, indexed by graph-wide zone number. They start at 0, so
    // a 1 can only come from the call.
    std::vector<U8> flags(mGraph->zoneCount(), 0);
    const bool outside = interior->scopeZonesFromPoint(toWorld(Placements[1], {5, 5, 2}),
                                                       flags.data());
    // From room 0 the doorways line up: every room and the open end are seen.
    EXPECT_TRUE(outside);
    for (S32 room = 0; room < 3; ++room) {
        EXPECT_EQ(flags[interior->zoneRangeStart() + room], 1) << room;
    }
}

TEST_F(InteriorInstanceQueryTest, InsideScaleFallsOffTowardsTheOpenEnd) {
    struct Case {
        const char* what;
        Point3F point; // object space
        F32 scale;
    };
    // The open end's doorway has its centroid at (30, 5, 2).
    const Case cases[] = {
        {"a room whose portals lead to rooms", {5, 5, 2}, 1.0f},
        {"at the doorway", {29.999f, 5, 2}, 0.0f},
        {"five units in", {25, 5, 2}, 0.5f},
        {"outside", {40, 5, 2}, 0.0f},
        {"in a wall", {5, -0.5f, 2}, 1.0f},
    };
    for (const Placement& placement : Placements) {
        SCOPED_TRACE(placement.name);
        InteriorInstance* interior = place(placement);
        for (const Case& c : cases) {
            F32 scale = -1.0f;
            // The call succeeds for points outside and in walls too. The -1 put in beforehand
            // would show a scale that was never written.
            EXPECT_TRUE(interior->getPointInsideScale(toWorld(placement, c.point), &scale));
            EXPECT_NEAR(scale, c.scale, 0.001f) << c.what;
        }
    }
    // Doubling the falloff halves the result for the same point: 5 / 20 = 0.25.
    Con::setVariableValue("Interior::insideDistanceFalloff", "20");
    InteriorInstance* interior = place(Placements[0]);
    F32 scale = -1.0f;
    interior->getPointInsideScale({25, 5, 2}, &scale);
    EXPECT_NEAR(scale, 0.25f, 0.001f);
    // The console variable is not part of the fixture, so the 20 must not stay behind for later
    // tests.
    Con::setVariableValue("Interior::insideDistanceFalloff", "");
}

TEST_F(InteriorInstanceQueryTest, ConvexesComeFromTheHullSetOfTheRequester) {
    struct Case {
        bool vehicleHulls;
        U32 requesterType;
        S32 hull; // of the floor under room 1
    };
    // The sign tells the hull sets apart: -2 is hull 1 of the vehicle set and 1 is hull 1 of the
    // ordinary one. A vehicle falls back to the ordinary hulls when the building has no others,
    // and a player gets the ordinary ones even when it has.
    const Case cases[] = {
        {true, VehicleObjectType, -2},
        {false, VehicleObjectType, 1},
        {true, PlayerObjectType, 1},
    };
    for (const Placement& placement : {Placements[1], Placements[3]}) {
        SCOPED_TRACE(placement.name);
        for (const Case& c : cases) {
            InteriorInstance* interior = place(placement, 3, c.vehicleHulls);
            SceneObject requester;
            // The hull set is chosen by the type of the querier's owner, so the mask is set before
            // the first buildConvex.
            requester.setTypeMask(c.requesterType);
            Convex querier;
            querier.setOwner(&requester);
            // Over the middle of room 1's floor, clear of its neighbours' slabs.
            const Box3F box(toWorld(placement, {13, 3, -0.5f}), toWorld(placement, {17, 7, 0.5f}));
            // The turn can leave the two corners out of order, so a proper box is built from them
            // before the query.
            Box3F world(box.min, box.min);
            world.growToIncludePoint(box.max);
            // The second pass must recognise the convex already in the working list. If it did
            // not, the hull would appear twice below.
            for (U32 pass = 0; pass < 2; ++pass) {
                interior->buildConvex(world, &querier);
            }
            std::vector<S32> hulls;
            WorkingSetNode& head = querier.workingList();
            // The list is a ring with the head as its end mark, so the walk stops on coming back
            // to it. The head carries no convex of its own.
            for (WorkingSetNode* n = head.workingNext; n != &head; n = n->workingNext) {
                // Checked before the cast below, which trusts the type without testing it.
                ASSERT_EQ(n->convex->type(), U32(InteriorConvexType));
                hulls.push_back(static_cast<InteriorConvex*>(n->convex)->hullIndex);
            }
            EXPECT_EQ(hulls, std::vector<S32>{c.hull});
        }
    }
}

TEST_F(InteriorInstanceQueryTest, RayHitsComeBackWithUnitWorldNormals) {
    struct Case {
        Point3F start, end; // object space
        Point3F normal;     // object space
    };
    const Case cases[] = {
        {{5, 5, 2}, {5, 5, -0.5f}, {0, 0, 1}},
        {{5, 5, 2}, {5, -0.5f, 2}, {0, 1, 0}},
        {{5, 5, 2}, {-0.5f, 5, 2}, {1, 0, 0}},
    };
    for (const Placement& placement : Placements) {
        SCOPED_TRACE(placement.name);
        InteriorInstance* interior = place(placement);
        for (const Case& c : cases) {
            RayHitInfo hit;
            // The ray is given in object space, which is why its ends do not go through toWorld,
            // while the normal comes back in world space.
            ASSERT_TRUE(interior->castRay(c.start, c.end, &hit));
            EXPECT_EQ(hit.object, interior);
            Point3F expected = c.normal;
            // Turns the normal without moving it: under a turned placement (0, 1, 0) becomes (-1,
            // 0, 0). The scale needs no part in this, since stretching along the axes does not
            // tilt these walls and floors.
            transformOf(placement).rotateVector(expected);
            EXPECT_NEAR(hit.normal.length(), 1.0f, 1e-5f);
            EXPECT_NEAR((hit.normal - expected).length(), 0.0f, 1e-5f);
        }
        RayHitInfo miss;
        // Both ends lie in the free space of room 0, so there is nothing to hit.
        EXPECT_FALSE(interior->castRay({5, 5, 2}, {6, 6, 3}, &miss));
    }
}

TEST_F(InteriorInstanceQueryTest, VertexLightingIsReadOffTheCornersAroundTheHit) {
    const Placement& placement = Placements[3];
    InteriorInstance* interior = place(placement);
    const Interior* level = interior->detailInterior(0);
    const U32 floor = TestBuildings::rowSurface(0, TestBuildings::Floor);
    const Interior::Surface& surface = level->surfaces[floor];
    // Red grows with x across the floor, green with y; blue is 128 everywhere.
    Vector<ColorI>& colors = *interior->normalVertexColors(0);
    // Colours are stored per winding entry and not per point, so the array has to match the
    // windings in length and is filled with the same index.
    colors.setSize(level->windings.size());
    for (U32 k = 0; k < surface.windingCount; ++k) {
        const Point3F& p = level->points[level->windings[surface.windingStart + k]].point;
        // The floor's corners lie at 0 or 10, which gives the bytes 0 and 255. Values in between,
        // such as 0.25 at x = 2.5, must therefore come from blending the corners.
        colors[surface.windingStart + k] = ColorI(U8(p.x * 25.5f), U8(p.y * 25.5f), 128);
    }
    struct Case {
        Point3F point; // object space, on the floor
        ColorF color;
    };
    const Case cases[] = {
        {{2.5f, 5, 0}, {0.25f, 0.5f, 128 / 255.0f, 1}},
        {{7.5f, 1, 0}, {0.75f, 0.1f, 128 / 255.0f, 1}},
        {{10, 10, 0}, {1, 1, 128 / 255.0f, 1}},
    };
    for (const Case& c : cases) {
        RayHitInfo hit;
        hit.surfaceIndex = S32(floor);
        // The hit is filled in by hand with a surface and a world point. Sampling has to undo both
        // the turn and the scale to find the place among the corners.
        hit.point = toWorld(placement, c.point);
        // No real colour has negative parts, so a channel that was not written would show.
        ColorF normal(-1, -1, -1, -1);
        ColorF alarm(-1, -1, -1, -1);
        interior->sampleVertexLighting(hit, alarm, normal);
        EXPECT_NEAR(normal.red, c.color.red, 0.01f);
        EXPECT_NEAR(normal.green, c.color.green, 0.01f);
        EXPECT_NEAR(normal.blue, c.color.blue, 0.01f);
        EXPECT_EQ(normal.alpha, 1.0f);
        // Without an alarm state the alarm colour is the normal one.
        EXPECT_EQ(alarm.red, normal.red);
        EXPECT_EQ(alarm.green, normal.green);
    }
    // A point off the surface leaves both colours as they were.
    RayHitInfo off;
    off.surfaceIndex = S32(floor);
    // Lies in the floor's plane but under room 1, beyond the edge of room 0's floor at x = 10. The
    // two colours start out different, so one copied over the other would show too.
    off.point = toWorld(placement, {15, 5, 0});
    ColorF normal(0.3f, 0.3f, 0.3f, 1);
    ColorF alarm(0.6f, 0.6f, 0.6f, 1);
    interior->sampleVertexLighting(off, alarm, normal);
    EXPECT_EQ(normal.red, 0.3f);
    EXPECT_EQ(alarm.red, 0.6f);
    // No colours at all: full light.
    colors.clear();
    RayHitInfo bare;
    bare.surfaceIndex = S32(floor);
    bare.point = toWorld(placement, {5, 5, 0});
    interior->sampleVertexLighting(bare, alarm, normal);
    EXPECT_EQ(normal.red, 1.0f);
    EXPECT_EQ(normal.blue, 1.0f);
}

} // namespace

namespace {

// Preparing a render: one image per pass and state key, with the detail level the distance
// gives (a one-level building: 0).
TEST_F(InteriorInstanceQueryTest, PreparingARenderQueuesOneImagePerPassAndKey) {
    openInteriorGLContext();
    InteriorInstance* interior = place(Placements[0]);
    SceneRenderPass::Setup setup;
    setup.zoneCount = mGraph->zoneCount();
    setup.camera = Point3F(5, 5, 2);
    SceneRenderPass pass(nullptr, setup);
    // Marks the zones as drawn, so that the building is not passed over for lying in a zone the
    // pass leaves out.
    for (U32 z = 0; z < pass.zoneStateCount(); ++z) {
        pass.zoneState(z).render = true;
    }
    interior->prepareRenderImages(&pass, 7, 0, true);
    // The same pass and key again: the building can be reached more than once in a walk and must
    // still be queued once. A new key, as below, queues it anew.
    interior->prepareRenderImages(&pass, 7, 0, true);
    EXPECT_EQ(pass.opaqueCount(), 1u);
    interior->prepareRenderImages(&pass, 8, 0, true);
    EXPECT_EQ(pass.opaqueCount(), 2u);

    // "showTerrainInside" opens the outdoor scene through the building, but only when the
    // interior starts the walk (the base state is its own).
    interior->assignFieldByName("showTerrainInside", "1");
    EXPECT_TRUE(interior->showTerrainInside());
    const struct {
        bool modifyBaseState;
        bool outdoorThrough;
    } cases[] = {{false, false}, {true, true}};
    U32 key = 9;
    for (const auto& c : cases) {
        pass.outdoorThrough = false;
        // The key moves on with each call, because a key already used would be taken as prepared.
        // The flag is cleared before each call, so the second case cannot inherit it from the
        // first.
        interior->prepareRenderImages(&pass, key++, 0, c.modifyBaseState);
        EXPECT_EQ(pass.outdoorThrough, c.outdoorThrough) << c.modifyBaseState;
    }
}

} // namespace

namespace {

// A light that stops reaching the interior keeps its surface cache through 1000 more draws
// with lights, then loses it at the next.
TEST_F(InteriorInstanceQueryTest, ADynamicLightsCacheEntryOutlivesItsLightBy1000Draws) {
    openInteriorGLContext();
    InteriorInstance* interior = place(Placements[0]);
    SceneRenderPass::Setup setup;
    setup.zoneCount = mGraph->zoneCount();
    setup.camera = Point3F(5, -50, 2);
    setup.cameraToWorld.setColumn(3, setup.camera);
    // fullInverse works in place, so the matrix is copied first and then inverted.
    setup.worldToCamera = setup.cameraToWorld;
    ASSERT_TRUE(setup.worldToCamera.fullInverse());
    setup.farPlane = 1000.0;
    SceneRenderPass pass(nullptr, setup);
    for (U32 z = 0; z < pass.zoneStateCount(); ++z) {
        pass.zoneState(z).render = true;
    }
    LightManager& lights = *mGraph->getLightManager();
    LightDescription near;
    // Two units above the floor of room 0 with a radius of 3, so it reaches the floor.
    near.position = Point3F(5, 5, 2);
    near.radius = 3.0f;
    near.color = ColorF(1, 1, 1, 1);
    LightDescription far;
    // Too far away and too small to reach the building, so it gets no cache entry. It is there so
    // that a light remains after the near one is removed, as the draws below count only while
    // there are lights.
    far.position = Point3F(500, 500, 500);
    far.radius = 1.0f;
    lights.submitLight(&near);
    lights.submitLight(&far);
    Interior& level = *interior->detailInterior(0);
    // The first draw with the near light makes its cache entry, and the far light adds none.
    interior->renderDynamicLights(&pass, level);
    EXPECT_EQ(interior->dynamicLightCacheSize(), 1u);
    lights.removeLight(&near);
    // The entry goes unused through these 1000 draws and must still be there after the last. The
    // next draw is the one that drops it.
    for (U32 draw = 0; draw < 1000; ++draw) {
        interior->renderDynamicLights(&pass, level);
    }
    EXPECT_EQ(interior->dynamicLightCacheSize(), 1u);
    interior->renderDynamicLights(&pass, level);
    EXPECT_EQ(interior->dynamicLightCacheSize(), 0u);
    // The light was submitted by address and lives on this test's stack, while the graph lasts
    // until TearDown, so it has to be taken out before the test returns.
    lights.removeLight(&far);
}

} // namespace

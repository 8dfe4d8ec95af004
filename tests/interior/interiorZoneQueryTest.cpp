// The point and box queries on row buildings: zones of points, zones and surfaces a box
// reaches, checked against dense sampling of the point query.
#include "interior/boxPolyhedron.h"
#include "interiorQueryTestSupport.h"
#include "math/mRandom.h"
#include "math/mathBackend.h"

#include <algorithm>
#include <set>

namespace {

using TestBuildings::rowSurface;

// Compares both stored forms of the planes point by point. Solid space answers -1, the outside 0,
// and a point exactly on a plane counts as in front of it.
TEST_F(InteriorQueryTest, PointsFindTheirZonesAlikeInBothPlaneForms) {
    struct Case {
        Point3F point;
        S32 zone;
    };
    const Case cases[] = {
        {{5, 5, 2}, 1},     {{15, 5, 2}, 2},    {{25, 5, 2}, 3},
        {{-0.5f, 5, 2}, -1}, // in the west wall
        {{5, 5, -0.5f}, -1}, // in the floor
        {{-5, 5, 2}, 0},     {{35, 5, 2}, 0}, // outside, and past the open end
        {{10, 5, 2}, 1},     // on the plane between rooms 0 and 1: its front side
        {{5, 5, 0}, 1},      // on the floor's plane: the room
    };
    for (bool flipped : {false, true}) {
        std::unique_ptr<Interior> interior = loadRow(3, flipped);
        ASSERT_NE(interior, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "flipped " << flipped << " at " << c.point.x
                                            << ", " << c.point.y << ", " << c.point.z);
            EXPECT_EQ(interior->zoneOfPoint(c.point), c.zone);
        }
    }
}

TEST_F(InteriorQueryTest, SpaceOfNoZoneAndEmptyTreesAnswerNoZone) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    // Node 1 holds the shell plane at x = 30, facing -x. The point at x = 35 gives -35 + 30 = -5
    // and takes the changed back; the one at x = 5 goes on through the front and still finds its
    // room.
    d.bspNodes[1].backIndex = 0x8FFF; // past the open end: space of no zone
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    EXPECT_EQ(interior->zoneOfPoint(Point3F(35, 5, 2)), -1);
    EXPECT_EQ(interior->zoneOfPoint(Point3F(5, 5, 2)), 1);

    std::unique_ptr<Interior> empty = readRecord(InteriorFiles::emptyInterior());
    ASSERT_NE(empty, nullptr);
    U16 zones[4];
    U32 count = 0;
    U32 surfaces[4];
    U32 surfaceCount = 0;
    EXPECT_EQ(empty->zoneOfPoint(Point3F(0, 0, 0)), -1);
    // A tree without zones lists none and reports the outside as reached.
    EXPECT_TRUE(empty->zonesInBox(Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)), Matrix44F(), zones,
                                  count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(empty->surfacesInBox(Box3F(Point3F(0, 0, 0), Point3F(1, 1, 1)), surfaces,
                                      surfaceCount));
}

// The zones a box placed by transform reaches, found by sampling points of it.
struct Sampled {
    // Holds positive zone numbers only; zone 0 goes into the flag below, just as zonesInBox()
    // reports the outside by its return value and not in its list.
    std::set<U16> zones;
    bool outside = false;
};

// Tries a grid of 9 x 9 x 9 points, faces and corners included. Sampling can miss a zone the box
// barely touches but cannot invent one, so it serves as a lower bound on what the box query must
// report.
Sampled sampleBox(const Interior& interior, const Box3F& box, const Matrix44F& transform) {
    Sampled sampled;
    const U32 steps = 8;
    for (U32 i = 0; i <= steps; ++i) {
        for (U32 j = 0; j <= steps; ++j) {
            for (U32 k = 0; k <= steps; ++k) {
                // The fractions run from 0 to 1 across the box in its own space; the transform
                // then takes the point into the interior's space, where zones are looked up.
                Point3F p = box.unnormalizePoint(
                    Point3F(F32(i) / steps, F32(j) / steps, F32(k) / steps));
                transform.transformPointInPlace(p);
                // Points in solid space answer -1 and are left out of both records.
                const S32 zone = interior.zoneOfPoint(p);
                if (zone > 0) {
                    sampled.zones.insert(U16(zone));
                } else if (zone == 0) {
                    sampled.outside = true;
                }
            }
        }
    }
    return sampled;
}

// Checks the query from two sides: it must report at least the sampled zones, and nothing whose
// stretch of x lies clear of the placed box. The flipped building must give the same answers.
TEST_F(InteriorQueryTest, BoxesReachEverySampledZoneAndOnlyZonesTheyTouch) {
    std::unique_ptr<Interior> interior = loadRow(5);
    std::unique_ptr<Interior> flipped = loadRow(5, true);
    ASSERT_TRUE(interior && flipped);
    // The fixed seed lets a failing box number be found again on a rerun.
    MRandomR250 random(77);
    for (U32 n = 0; n < 300; ++n) {
        const Point3F size(0.2f + 14.0f * random.nextUnitFloat(), 0.2f + 6.0f * random.nextUnitFloat(),
                           0.2f + 3.0f * random.nextUnitFloat());
        const Box3F box(Point3F(0, 0, 0), size);
        Matrix44F transform;
        // The ranges reach past the row on purpose: positions run from x = -8 to 58 while the
        // rooms cover 0 to 50, so boxes also land in walls and outside.
        MathBackend::eulerPositionToMatrix(
            Point3F(0.3f * random.nextUnitFloat(), 0.0f, 6.28f * random.nextUnitFloat()),
            Point3F(-8.0f + 66.0f * random.nextUnitFloat(), -4.0f + 16.0f * random.nextUnitFloat(),
                    -3.0f + 8.0f * random.nextUnitFloat()),
            transform);
        U16 zones[8];
        U32 count = 0;
        const bool outside = interior->zonesInBox(box, transform, zones, count);
        const Sampled sampled = sampleBox(*interior, box, transform);
        SCOPED_TRACE(testing::Message() << "box " << n);
        // Only the first count entries are filled. A repeated zone would make the set smaller than
        // count.
        const std::set<U16> found(zones, zones + count);
        EXPECT_EQ(found.size(), count) << "a zone reported twice";
        for (U16 zone : sampled.zones) {
            EXPECT_TRUE(found.count(zone)) << "zone " << zone << " sampled, not reported";
        }
        // A box with no sampled zone, such as one wholly inside a wall, must also answer outside.
        // The reverse is not checked, since the samples may miss a sliver that the query finds.
        if (sampled.outside || sampled.zones.empty()) {
            EXPECT_TRUE(outside);
        }
        // Each reported room's box, grown a little, meets the placed box's bounds.
        Box3F bounds = box;
        // Turns the copy into the axis-aligned bounds of the placed box, in place.
        MathBackend::transformBox(transform, bounds.min, bounds.max);
        for (U16 zone : found) {
            // Zone z covers x from 10(z - 1) to 10z, so zone 2 is 10 to 20. Rooms differ only
            // along x, so the other axes would not tell them apart.
            EXPECT_GT(bounds.max.x, 10.0f * (zone - 1) - 0.01f) << "zone " << zone;
            EXPECT_LT(bounds.min.x, 10.0f * zone + 0.01f) << "zone " << zone;
        }
        U16 flippedZones[8];
        U32 flippedCount = 0;
        EXPECT_EQ(flipped->zonesInBox(box, transform, flippedZones, flippedCount), outside);
        EXPECT_EQ(std::set<U16>(flippedZones, flippedZones + flippedCount), found);
    }
}

// The wall case shows that a box reaching no zone at all answers true, like one in the open air.
TEST_F(InteriorQueryTest, BoxesInsideAcrossAndOutsideTheBuilding) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    struct Case {
        const char* name;
        Box3F box;
        std::set<U16> zones;
        bool outside;
    };
    const Case cases[] = {
        {"inside room 0", {{2, 2, 1}, {4, 4, 2}}, {1}, false},
        {"across rooms 0 and 1", {{8, 2, 1}, {12, 4, 2}}, {1, 2}, false},
        {"across the open end", {{28, 2, 1}, {32, 4, 2}}, {3}, true},
        {"in the air outside", {{-9, 2, 1}, {-5, 4, 2}}, {}, true},
        {"in the west wall", {{-0.8f, 2, 1}, {-0.2f, 4, 2}}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U16 zones[8];
        U32 count = 0;
        EXPECT_EQ(interior->zonesInBox(c.box, Matrix44F(), zones, count), c.outside);
        EXPECT_EQ(std::set<U16>(zones, zones + count), c.zones);
    }
}

// Surfaces are found through the planes that cut the box, not by their own extent. One floor plane
// serves the whole row, so a box in room 0 that crosses it gets the floors of all three rooms.
TEST_F(InteriorQueryTest, SurfacesOnThePlanesThatCutTheBoxAndNoHiddenOnes) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    const std::set<U32> floors = {rowSurface(0, TestBuildings::Floor),
                                  rowSurface(1, TestBuildings::Floor),
                                  rowSurface(2, TestBuildings::Floor)};
    std::set<U32> floorsAndWest = floors;
    floorsAndWest.insert(TestBuildings::RowWestWall);
    struct Case {
        const char* name;
        Box3F box;
        std::set<U32> surfaces;
    };
    // Touching counts from one side only: a box resting on the floor at z = 0 finds nothing, while
    // one reaching up to z = 0 from below finds the floors. Inside the west wall, x from -0.8 to
    // -0.2 lies between the planes at -1 and 0 and crosses neither.
    const Case cases[] = {
        {"in the room", {{2, 2, 1}, {4, 4, 2}}, {}},
        {"across the floor", {{1, 1, -0.5f}, {4, 4, 0.5f}}, floors},
        {"on the floor from above", {{2, 2, 0}, {4, 4, 1}}, {}},
        {"under the floor, touching it", {{2, 2, -0.5f}, {4, 4, 0}}, floors},
        {"in the corner of floor and west wall", {{-0.5f, 2, -0.5f}, {1, 4, 1}}, floorsAndWest},
        {"outside", {{-9, 2, 1}, {-5, 4, 2}}, {}},
        {"inside the west wall, cut by no plane", {{-0.8f, 2, 1}, {-0.2f, 4, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U32 surfaces[IndexSet::Capacity];
        U32 count = 0;
        // The return value says whether anything was found, so it must agree with the list.
        EXPECT_EQ(interior->surfacesInBox(c.box, surfaces, count), !c.surfaces.empty());
        EXPECT_EQ(std::set<U32>(surfaces, surfaces + count), c.surfaces);
        // Fails if a surface is listed twice, which the set comparison above would hide.
        EXPECT_EQ(std::set<U32>(surfaces, surfaces + count).size(), count);
    }
}

TEST(IndexSet, KeepsInsertionOrderOnceEachUpToItsCapacity) {
    std::unique_ptr<IndexSet> set(new IndexSet);
    // Values sharing their low 12 bits probe on; a repeat changes nothing.
    for (U32 value : {5u, 4101u, 5u, 8197u, 6u, 4101u}) {
        set->insert(value);
    }
    // Six inserts leave four values: 4101 is 5 + 4096 and 8197 is 5 + 8192, so they share low bits
    // with 5 yet stay distinct, while the second 5 and 4101 are dropped.
    ASSERT_EQ(set->count(), 4u);
    EXPECT_EQ(set->at(0), 5u);
    EXPECT_EQ(set->at(1), 4101u);
    EXPECT_EQ(set->at(2), 8197u);
    EXPECT_EQ(set->at(3), 6u);
    set->clear();
    // All 5000 values differ, more than the set holds, so the surplus must be ignored. Anything
    // left over from before clear() would shift the last position checked below.
    for (U32 value = 0; value < 5000; ++value) {
        set->insert(value * 7);
    }
    ASSERT_EQ(set->count(), IndexSet::Capacity);
    EXPECT_EQ(set->at(IndexSet::Capacity - 1), (IndexSet::Capacity - 1) * 7);
}

TEST(BoxPolyhedron, ACutSplitsTheBoxIntoTwoClosedHalves) {
    BoxPolyhedron polyhedron;
    polyhedron.build(Box3F(Point3F(0, 0, 0), Point3F(2, 2, 2)), Matrix44F());
    ASSERT_EQ(polyhedron.points.size(), 8u);
    ASSERT_EQ(polyhedron.edges.size(), 12u);
    // The plane is x - 1 = 0, so the front half is x from 1 to 2. List 0 is the one build() leaves
    // holding the whole box.
    const BoxPolyhedron::CutLists lists = polyhedron.cut(0, Plane3F(1, 0, 0, -1));
    ASSERT_NE(lists.front, -1);
    ASSERT_NE(lists.back, -1);
    // Each half: four edges on the cut (the cap's outline), four crossing parts, four whole.
    for (S32 list : {lists.front, lists.back}) {
        U32 edges = 0;
        U32 onCut = 0;
        // A list is chained through the edges' next indices and ends at -1.
        for (S32 e = polyhedron.listHeads[list]; e != -1; e = polyhedron.edges[e].next) {
            ++edges;
            const BoxPolyhedron::Edge& edge = polyhedron.edges[e];
            const F32 x0 = polyhedron.points[edge.vertex0].position.x;
            const F32 x1 = polyhedron.points[edge.vertex1].position.x;
            // Exact comparison works because the cut falls halfway between 0 and 2, which floats
            // hold exactly. An edge counts only when both its ends lie on the cut.
            onCut += x0 == 1.0f && x1 == 1.0f;
        }
        EXPECT_EQ(edges, 12u);
        EXPECT_EQ(onCut, 4u);
    }
    // A plane the box lies wholly in front of, touching it, leaves one side only.
    const BoxPolyhedron::CutLists touching = polyhedron.cut(lists.front, Plane3F(1, 0, 0, -1));
    // The front half touches its own cutting plane at x = 1 with a whole face, and that contact
    // alone must not create a back part.
    EXPECT_NE(touching.front, -1);
    EXPECT_EQ(touching.back, -1);
}

} // namespace

// ExtrudedPolyList: the swept faces and plane pairs, earliest contacts with their ties and
// restarts, the full list, polygons facing along the motion, the pull-back, and a refused
// hull.
#include "collision/extrudedPolyList.h"
#include "polyListTestSupport.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

using namespace PolyListTest;

namespace {
// A horizontal square of half size 5 at height z, facing up (or down when flipped).
std::vector<Point3F> floorAt(F32 z, bool facingDown = false) {
    std::vector<Point3F> corners = {{5, -5, z}, {-5, -5, z}, {-5, 5, z}, {5, 5, z}};
    if (facingDown) {
        // Swapping two opposite corners of the square reverses its winding, and with it the
        // normal.
        std::swap(corners[0], corners[2]);
    }
    return corners;
}

Matrix44F translation(const Point3F& position) {
    Matrix44F transform;
    transform.setColumn(3, position);
    return transform;
}

// The unit-wide box [-0.5, 0.5]^2 x [0, 1] standing at position, swept by sweep into a
// list attached to contacts.
class Sweep {
public:
    Sweep(const Point3F& position, const Point3F& sweep) {
        hull.buildFromTransformedBox(translation(position), Box3F({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}));
        // The swept planes and the velocity are in place and the contact list is attached before
        // any polygon is emitted, since contacts are found as polygons arrive.
        list.sweepPolyhedron(hull, sweep);
        list.setSweepVelocity(sweep);
        list.attachContactList(&contacts);
    }
    void emit(const std::vector<Point3F>& corners, U32 material = 0) {
        emitPolygon(list, corners, material);
    }

    PlaneHull hull;
    ExtrudedPolyList list;
    // The list keeps a pointer to this member, so a Sweep has to stay where it was built.
    ContactList contacts;
};
} // namespace

TEST(ExtrudedPolyList, SweepBuildsPlanePairsForTheLeadingFaces) {
    struct Case {
        const char* name;
        Point3F sweep;
        U32 activeFaces;
        U32 planePairs;
    };
    // Each active face counts one pair for itself and one for each bordering edge, with shared
    // edges counted once. One face gives 1 + 4 = 5, two neighbours give 2 + 7 = 9, and three
    // around a corner give 3 + 9 = 12.
    const Case cases[] = {
        {"no motion", {0, 0, 0}, 0, 0},
        {"below the threshold", {0, 0, -0.00005f}, 0, 0},
        {"straight down: the bottom and its four edges", {0, 0, -1}, 1, 5},
        {"along a diagonal in the plane: two faces, seven edges", {1, 1, 0}, 2, 9},
        {"along a space diagonal: three faces, nine edges", {1, -1, 1}, 3, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep sweep({0, 0, 0.5f}, c.sweep);
        U32 active = 0;
        U32 masks = 0;
        for (const ExtrudedPolyList::ExtrudedFace& face : sweep.list.faces()) {
            if (face.active) {
                ++active;
                // One face-plane bit and one bit per bordering edge, never shared.
                EXPECT_EQ(masks & face.faceMask, 0u);
                masks |= face.faceMask;
                // The margin is 0.01 in distance, turned into time by the face's speed along its
                // normal, so a slower face gets a longer time margin.
                EXPECT_NEAR(face.timeMargin * face.faceDot, 0.01f, 1e-6f);
            }
        }
        EXPECT_EQ(active, c.activeFaces);
        EXPECT_EQ(sweep.list.extrudedPlanes().size(), 2 * c.planePairs);
    }
}

TEST(ExtrudedPolyList, EarliestContactsKeepTiesAndRestartOnEarlierHits) {
    struct Case {
        const char* name;
        std::vector<F32> floorHeights; // emitted in order; the box bottom starts at 0.5
        S32 count;
        F32 time;
    };
    // The bottom falls from 0.5 at speed 1, so a floor at height h is met at 0.5 - h: 0.2 gives
    // 0.3 and 0.19995 gives 0.30005, close enough for a tie. A floor at 0.505 would give -0.005,
    // which becomes 0. One at -0.6 would give 1.1, past the end and its margin, so the no-hit time
    // 2 remains.
    const Case cases[] = {
        {"one floor", {0.0f}, 1, 0.5f},
        {"0.3 and 0.30005 are one time", {0.2f, 0.19995f}, 2, 0.3f},
        {"0.2 after them stays alone", {0.2f, 0.19995f, 0.3f}, 1, 0.2f},
        {"a later hit adds nothing", {0.3f, 0.0f}, 1, 0.2f},
        {"already touching gives 0", {0.505f}, 1, 0.0f},
        {"beyond the sweep misses", {-0.6f}, 0, 2.0f},
        {"within 0.01 past the end still counts", {-0.505f}, 1, 1.005f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep sweep({0, 0, 0.5f}, {0, 0, -1});
        for (U32 i = 0; i < c.floorHeights.size(); ++i) {
            sweep.emit(floorAt(c.floorHeights[i]), i + 1);
        }
        EXPECT_EQ(sweep.contacts.count, c.count);
        EXPECT_NEAR(sweep.contacts.time, c.time, 1e-5f);
        EXPECT_EQ(sweep.list.holdsNoPolygons(), c.count == 0);
        for (S32 i = 0; i < sweep.contacts.count; ++i) {
            const Collision& contact = sweep.contacts.records[i];
            expectNear(contact.normal, {0, 0, 1});
            EXPECT_EQ(contact.faceIndex, 4); // the bottom
            EXPECT_FLOAT_EQ(contact.faceDot, 1.0f);
        }
    }
}

TEST(ExtrudedPolyList, DroppedBoxHitsTheFloorAndPullsBack) {
    Sweep sweep({0, 0, 0.5f}, {0, 0, -1});
    sweep.emit(floorAt(0.0f), 7);
    ASSERT_EQ(sweep.contacts.count, 1);
    const Collision& contact = sweep.contacts.records[0];
    EXPECT_FLOAT_EQ(sweep.contacts.time, 0.5f);
    EXPECT_EQ(contact.material, 7u);
    expectNear(contact.normal, {0, 0, 1});
    EXPECT_NEAR(contact.point.z, 0.0f, 1e-6f);
    EXPECT_NEAR(sweep.contacts.highestContact, 0.0f, 1e-6f);
    // The face moves at full speed along its normal, so the margin of 0.01 in distance is 0.01 in
    // time.
    sweep.list.pullBackContactTime();
    EXPECT_NEAR(sweep.contacts.time, 0.49f, 1e-6f);

    // A slanted sweep has a face dot of 0.5 on the bottom, so twice the margin in time.
    Sweep slanted({0, 0, 0.5f}, {0, 0, -0.5f});
    slanted.emit(floorAt(0.0f));
    // Falling 0.5 at speed 0.5 takes 1.0, and the margin becomes 0.01 / 0.5 = 0.02.
    EXPECT_FLOAT_EQ(slanted.contacts.time, 1.0f);
    slanted.list.pullBackContactTime();
    EXPECT_NEAR(slanted.contacts.time, 0.98f, 1e-6f);
}

TEST(ExtrudedPolyList, PolygonsFacingAlongTheMotionOrOutsideThePathAreIgnored) {
    struct Case {
        const char* name;
        std::vector<Point3F> corners;
    };
    // The second floor starts at x = 0.6, 0.1 beside the box, and the third lies at 1.7, above the
    // box's top at 1.5 and so behind the motion.
    const Case cases[] = {
        {"a floor facing down, in the path", floorAt(0.0f, true)},
        {"a floor beside the path", {{5, 1, 0}, {0.6f, 1, 0}, {0.6f, 5, 0}, {5, 5, 0}}},
        {"a floor above the box", floorAt(1.7f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sweep sweep({0, 0, 0.5f}, {0, 0, -1});
        sweep.emit(c.corners);
        EXPECT_EQ(sweep.contacts.count, 0);
        EXPECT_EQ(sweep.contacts.time, 2.0f);
    }
}

TEST(ExtrudedPolyList, WallAheadIsMetByTheLeadingFace) {
    // Sliding along +x into a wall at x = 2 whose normal points -x: the +x face meets it
    // from the front, the faces along the motion not at all.
    Sweep sweep({0, 0, 0}, {2, 0, 0});
    sweep.emit({{2, 5, -5}, {2, 5, 5}, {2, -5, 5}, {2, -5, -5}});
    ASSERT_EQ(sweep.contacts.count, 1);
    // The leading face starts at x = 0.5 and has 1.5 to go at speed 2.
    EXPECT_NEAR(sweep.contacts.time, 0.75f, 1e-6f);
    expectNear(sweep.contacts.records[0].normal, {-1, 0, 0});
    EXPECT_EQ(sweep.contacts.records[0].faceIndex, 2);
}

TEST(ExtrudedPolyList, FullListDropsTiesButRestartsOnAnEarlierHit) {
    Sweep sweep({0, 0, 0.5f}, {0, 0, -1});
    for (U32 i = 0; i < 64; ++i) {
        sweep.emit(floorAt(0.0f), i);
    }
    EXPECT_EQ(sweep.contacts.count, 64);
    sweep.emit(floorAt(0.0f), 99);
    EXPECT_EQ(sweep.contacts.count, 64);
    // Materials were numbered in emission order, so 63 in the last record shows that the extra tie
    // did not overwrite it.
    EXPECT_EQ(sweep.contacts.records[63].material, 63u);
    // A nearer wall must not be passed through because the list is full.
    sweep.emit(floorAt(0.1f), 100);
    // A hit at 0.4 is earlier than 0.5, so the 64 records are thrown away and the list starts
    // again with this one.
    EXPECT_EQ(sweep.contacts.count, 1);
    EXPECT_NEAR(sweep.contacts.time, 0.4f, 1e-6f);
    EXPECT_EQ(sweep.contacts.records[0].material, 100u);
}

TEST(ExtrudedPolyList, ResetsForTheNextSweepAndList) {
    Sweep sweep({0, 0, 0.5f}, {0, 0, -1});
    sweep.emit(floorAt(0.0f));
    ContactList fresh;
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.time, 2.0f);
    // Fills the list with stale values. Attaching resets the count and the time but leaves
    // highestContact alone, so a caller that reuses a list keeps the old height.
    fresh.count = 5;
    fresh.time = 0.1f;
    fresh.highestContact = 3.0f;
    sweep.list.attachContactList(&fresh);
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.time, 2.0f);
    EXPECT_EQ(fresh.highestContact, 3.0f);
    // A zero sweep drops the old vertices and leaves no face active, so the floor emitted next,
    // level with the box's bottom, gives no contact.
    sweep.list.sweepPolyhedron(sweep.hull, {0, 0, 0});
    EXPECT_TRUE(sweep.list.vertices().empty());
    sweep.emit(floorAt(0.5f));
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.time, 2.0f);
    // Pulling back an empty list leaves the no-hit time.
    sweep.list.pullBackContactTime();
    EXPECT_EQ(fresh.time, 2.0f);
}

TEST(ExtrudedPolyList, NearlyZeroVelocityTurnsTheFacingTestOff) {
    ExtrudedPolyList list;
    const Plane3F facingAlong(0, 0, -1, 0);
    // A speed of 0.005 is treated as standing still. The direction becomes zero, and then even a
    // plane facing along the motion is accepted.
    list.setSweepVelocity({0, 0, -0.005f});
    EXPECT_EQ(list.velocityDirection(), Point3F(0, 0, 0));
    EXPECT_TRUE(list.acceptsPlane(facingAlong));
    list.setSweepVelocity({0, 0, -3});
    expectNear(list.velocityDirection(), {0, 0, -1});
    EXPECT_FALSE(list.acceptsPlane(facingAlong));
    EXPECT_TRUE(list.acceptsPlane(Plane3F(0, 0, 1, 0)));
}

TEST(ExtrudedPolyList, HullOfMoreThanSixteenPlanePairsIsRefused) {
    PlaneHull hull;
    for (U32 i = 0; i < 17; ++i) {
        // All 17 planes face along the downward sweep and the hull has no edges, so each plane
        // needs exactly one pair.
        hull.planes.pushBack(Plane3F(0, 0, -1, F32(i)));
    }
    ExtrudedPolyList list;
    CapturedLog log;
    EXPECT_FALSE(list.sweepPolyhedron(hull, {0, 0, -1}));
    EXPECT_EQ(log.containing("ExtrudedPolyList::sweepPolyhedron: refused a hull of 17 plane "
                             "pairs, at most 16")
                  .size(),
              1u);
    EXPECT_TRUE(list.extrudedPlanes().empty());
    hull.planes.popBack();
    EXPECT_TRUE(list.sweepPolyhedron(hull, {0, 0, -1}));
    // Sixteen pairs just fit, at two planes a pair.
    EXPECT_EQ(list.extrudedPlanes().size(), 32u);
}

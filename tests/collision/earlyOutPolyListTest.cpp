// EarlyOutPolyList: the collection ends at the first point or polygon found inside.
#include "collision/earlyOutPolyList.h"
#include "polyListTestSupport.h"
#include "support/capturedLog.h"

using namespace PolyListTest;

namespace {
// The box -1..1 on every axis as six outward planes.
void boundUnitBox(EarlyOutPolyList& list) {
    const Point3F normals[6] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (const Point3F& normal : normals) {
        // The first argument is a point on the plane, the second its normal. Each face of this box
        // passes through the tip of its own unit normal, so one value serves for both.
        ASSERT_TRUE(list.addClipPlane(planeThrough(normal, normal)));
    }
}
} // namespace

TEST(EarlyOutPolyList, APointInsideEndsTheCollectionAtOnce) {
    EarlyOutPolyList list;
    ASSERT_TRUE(list.addClipPlane(planeThrough({1, 0, 0}, {1, 0, 0})));
    EXPECT_TRUE(list.holdsNoPolygons());
    EXPECT_EQ(list.appendPoint({5, 0, 0}), 0u);
    EXPECT_TRUE(list.holdsNoPolygons());
    // Inside means x <= 1 here. The point at 5 took index 0 without ending anything, and this one
    // still gets its index, 1, as it ends the collection.
    EXPECT_EQ(list.appendPoint({0, 0, 0}), 1u);
    EXPECT_FALSE(list.holdsNoPolygons());
    // Everything later is ignored.
    EXPECT_EQ(list.appendPoint({-3, 0, 0}), 0u);
    list.openPolygon(0, 0);
    list.appendVertex(0);
    list.closePolygon();
    EXPECT_FALSE(list.holdsNoPolygons());
}

TEST(EarlyOutPolyList, APolygonCrossingTheRegionEndsItAfterClipping) {
    EarlyOutPolyList list;
    boundUnitBox(list);
    // Every corner lies outside the box; the triangle cuts through it.
    emitPolygon(list, {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}});
    EXPECT_FALSE(list.holdsNoPolygons());

    EarlyOutPolyList missed;
    boundUnitBox(missed);
    // The lowest corner is at y = 5, above the box's top at 1, so clipping leaves nothing.
    emitPolygon(missed, {{-10, 5, 0}, {10, 5, 0}, {0, 20, 0}});
    EXPECT_TRUE(missed.holdsNoPolygons());
}

TEST(EarlyOutPolyList, TheFirstInsidePointCountsEvenWhenItsPolygonIsCulled) {
    EarlyOutPolyList list;
    boundUnitBox(list);
    list.setCullNormal({0, 1, 0});
    // The first corner already lies inside when it is appended, which is before the polygon could
    // be culled.
    emitPolygon(list, {{0, 0, 0.5f}, {0, 0, 0}, {0.5f, 0, 0}});
    EXPECT_FALSE(list.holdsNoPolygons());
}

TEST(EarlyOutPolyList, ResetStartsANewCollectionWithTheSamePlanes) {
    EarlyOutPolyList list;
    boundUnitBox(list);
    list.appendPoint({0, 0, 0});
    ASSERT_FALSE(list.holdsNoPolygons());
    list.reset();
    EXPECT_TRUE(list.holdsNoPolygons());
    // Without the planes nothing would put this point outside.
    list.appendPoint({5, 5, 5});
    EXPECT_TRUE(list.holdsNoPolygons()) << "the six planes still bound the region";

    CapturedLog log;
    // Six planes are in place and 26 more fill the list to 32, so the next one is the 33rd.
    for (U32 i = 6; i < 32; ++i) {
        ASSERT_TRUE(list.addClipPlane(planeThrough({F32(i), 0, 0}, {1, 0, 0})));
    }
    EXPECT_FALSE(list.addClipPlane(planeThrough({0, 0, 0}, {1, 0, 0})));
    EXPECT_EQ(log.containing("EarlyOutPolyList::addClipPlane: refused plane 33").size(), 1u);
}

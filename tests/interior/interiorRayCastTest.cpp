// The ray cast on row buildings: hits, normals, surfaces, materials and fractions, and
// random segments checked against sampling of the point query.
#include "dgl/materialPropertyMap.h"
#include "interiorQueryTestSupport.h"
#include "math/mRandom.h"
#include "sim/rayHitInfo.h"

#include <cmath>
#include <string>

namespace {

using TestBuildings::rowSurface;

// One segment and the hit expected of it. When hits is false the later fields are fillers that the
// test does not read. face is -1 where the hit names no surface, and t is the fraction of the way
// from start to end.
struct RayCase {
    const char* name;
    Point3F start;
    Point3F end;
    bool hits;
    Point3F point;
    Point3F normal;
    S32 face;
    F32 t;
};

TEST_F(InteriorQueryTest, RaysStopAtTheFirstSolidWithTheNormalFacingTheirStart) {
    // The fractions follow from the rooms' planes: from z = 2 to -0.5 the floor at 0 lies 2 / 2.5
    // = 0.8 along, and from y = -5 to 5 the shell at -1 lies 4 / 10 = 0.4 along. A start already
    // in solid hits at 0 with the normal against the ray; with too little length to give a
    // direction the normal is straight up.
    const RayCase cases[] = {
        {"down to the floor", {5, 5, 2}, {5, 5, -0.5f}, true, {5, 5, 0}, {0, 0, 1},
         S32(rowSurface(0, TestBuildings::Floor)), 0.8f},
        {"up to room 1's ceiling", {15, 5, 2}, {15, 5, 10}, true, {15, 5, 4}, {0, 0, -1},
         S32(rowSurface(1, TestBuildings::Ceiling)), 0.25f},
        {"west to the end wall", {5, 5, 2}, {-5, 5, 2}, true, {0, 5, 2}, {1, 0, 0},
         S32(TestBuildings::RowWestWall), 0.5f},
        {"onto an edge between two floors", {10, 5, 2}, {10, 5, -1}, true, {10, 5, 0},
         {0, 0, 1}, S32(rowSurface(0, TestBuildings::Floor)), 2.0f / 3.0f},
        {"into the shell from outside", {5, -5, 2}, {5, 5, 2}, true, {5, -1, 2}, {0, -1, 0}, -1,
         0.4f},
        {"out through the open end", {5, 5, 2}, {50, 5, 2}, false, {}, {}, 0, 0},
        {"from inside the floor", {5, 5, -0.5f}, {5, 5, 2}, true, {5, 5, -0.5f}, {0, 0, -1}, -1,
         0.0f},
        {"of no length in the floor", {5, 5, -0.5f}, {5, 5, -0.5f}, true, {5, 5, -0.5f},
         {0, 0, 1}, -1, 0.0f},
        {"too short to measure", {5, 5, -0.5f}, {5, 5, -0.5000005f}, true, {5, 5, -0.5f},
         {0, 0, 1}, -1, 0.0f},
        {"along the floor's plane", {2, 5, 0.001f}, {8, 5, 0.001f}, false, {}, {}, 0, 0},
    };
    for (bool flipped : {false, true}) {
        std::unique_ptr<Interior> interior = loadRow(3, flipped);
        ASSERT_NE(interior, nullptr);
        for (const RayCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (flipped ? ", flipped" : ""));
            RayHitInfo hit;
            // No real fraction is negative, so the -1 still being there after a miss shows that
            // the cast did not write to the hit.
            hit.t = -1.0f;
            ASSERT_EQ(interior->rayCast(c.start, c.end, &hit), c.hits);
            if (!c.hits) {
                EXPECT_EQ(hit.t, -1.0f) << "a miss leaves the hit alone";
                continue;
            }
            EXPECT_NEAR((hit.point - c.point).length(), 0.0f, 1e-4f);
            EXPECT_NEAR((hit.normal - c.normal).length(), 0.0f, 1e-5f);
            EXPECT_EQ(hit.surfaceIndex, c.face);
            EXPECT_NEAR(hit.t, c.t, 1e-5f);
        }
    }
}

// The expected index is the material's place in the property map, matched without regard to case:
// "stone" against {"wood", "STONE"} gives 1, while the name stays as the building spells it. An
// empty map gives index 0, and a name of 200 letters is cut to TextureNameLength.
TEST_F(InteriorQueryTest, HitSurfacesNameTheirMaterialThroughThePropertyMap) {
    const std::string longName(200, 'm');
    struct Case {
        std::string material;
        std::vector<const char*> mapped;
        U32 index;
        std::string name;
    };
    const Case cases[] = {
        {"stone", {}, 0, "stone"},
        {"stone", {"wood", "STONE"}, 1, "stone"},
        {longName, {}, 0, longName.substr(0, RayHitInfo::TextureNameLength)},
    };
    MaterialPropertyMap* map = MaterialPropertyMap::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material.substr(0, 20));
        InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
        d.materials = {c.material};
        std::unique_ptr<Interior> interior = readRecord(d);
        ASSERT_NE(interior, nullptr);
        // The map is one shared instance, so entries of the previous case must go first. It is
        // filled after the building has been read, which means the index has to be looked up later
        // than the load.
        map->mappings.clear();
        for (const char* name : c.mapped) {
            map->mappings.pushBack({name});
        }
        RayHitInfo hit;
        // 99 is none of the expected indices, so the cases that expect 0 show that the cast wrote
        // it.
        hit.material = 99;
        ASSERT_TRUE(interior->rayCast(Point3F(5, 5, 2), Point3F(5, 5, -1), &hit));
        EXPECT_EQ(hit.material, c.index);
        EXPECT_EQ(std::string(hit.textureName), c.name);
    }
    map->mappings.clear();
}

TEST_F(InteriorQueryTest, HitsOnPlanesWhoseSurfacesAreAllHiddenNameNoSurface) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    // The floor's solid leaf bounded only by the hidden surface.
    const Interior::BSPSolidLeaf floorLeaf = d.solidLeaves[3];
    // The leaf's first entry now refers to hidden surface 0, and the count of 1 below keeps the
    // leaf's other entries out of the search. The ray still stops at the floor, but with surface
    // -1, the material left at 7 and an empty texture name.
    d.solidLeafSurfaces[floorLeaf.surfaceIndex] = Interior::HiddenSurfaceReference | 0;
    d.solidLeaves[3] = {floorLeaf.surfaceIndex, 1};
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    RayHitInfo hit;
    hit.material = 7;
    ASSERT_TRUE(interior->rayCast(Point3F(1.2f, 1.2f, 1), Point3F(1.2f, 1.2f, -1), &hit));
    EXPECT_EQ(hit.surfaceIndex, -1);
    EXPECT_EQ(hit.material, 7u);
    EXPECT_STREQ(hit.textureName, "");
}

// Whether the point and the points 0.02 around it along each axis are all solid.
bool deepInSolid(const Interior& interior, const Point3F& p) {
    // zoneOfPoint gives -1 in solid. Asking on both sides along each axis keeps points that merely
    // graze a face from counting as solid, where rounding could decide either way.
    for (U32 axis = 0; axis < 3; ++axis) {
        for (F32 offset : {-0.02f, 0.0f, 0.02f}) {
            Point3F q = p;
            q[axis] += offset;
            if (interior.zoneOfPoint(q) != -1) {
                return false;
            }
        }
    }
    return true;
}

// The cast is checked against a second source, the point query: no sample before the hit may be
// deep in solid, and the point just past it must be solid. The same row with flipped planes must
// then give the same answer.
TEST_F(InteriorQueryTest, RandomSegmentsHitWhereTheyTurnSolidAndFlippedPlanesAgree) {
    std::unique_ptr<Interior> interior = loadRow(4);
    std::unique_ptr<Interior> flipped = loadRow(4, true);
    ASSERT_TRUE(interior && flipped);
    // The fixed seed gives the same segments on each run, so the segment number in a failure
    // message can be found again.
    MRandomR250 random(2024);
    auto pick = [&]() {
        return Point3F(-4.0f + 50.0f * random.nextUnitFloat(),
                       -3.0f + 16.0f * random.nextUnitFloat(),
                       -3.0f + 10.0f * random.nextUnitFloat());
    };
    const U32 samples = 2000;
    for (U32 n = 0; n < 400; ++n) {
        const Point3F start = pick();
        const Point3F end = pick();
        SCOPED_TRACE(testing::Message() << "segment " << n);
        RayHitInfo hit;
        const bool hits = interior->rayCast(start, end, &hit);
        const F32 length = (end - start).length();
        // The margin is 0.05 units turned into a fraction of the segment: for a length of 10 it is
        // 0.005.
        const F32 margin = 0.05f / length;
        // The box that pick draws from has a diagonal of about 53.4, so neighbouring samples are
        // at most about 0.027 apart, less than the 0.04 that deepInSolid spans along an axis.
        for (U32 i = 0; i <= samples; ++i) {
            const F32 f = F32(i) / samples;
            if (hits && f >= hit.t - margin) {
                break;
            }
            Point3F p;
            p.interpolate(start, end, f);
            ASSERT_FALSE(deepInSolid(*interior, p)) << "solid at " << f << " before the hit";
        }
        if (hits) {
            Point3F inside;
            // The cap at 1 keeps the probe on the segment when the hit is within the margin of its
            // end.
            inside.interpolate(start, end, std::min(hit.t + margin, 1.0f));
            EXPECT_EQ(interior->zoneOfPoint(inside), -1) << "no solid just past the hit";
            // A number equals minus its own absolute value only when it is not positive. A normal
            // pointing along the ray, say with 0.5, would be compared with -0.5 and fail.
            EXPECT_NEAR(mDot(hit.normal, end - start) / length, -std::fabs(mDot(
                hit.normal, end - start) / length), 1e-5f) << "the normal faces the start";
        }
        RayHitInfo other;
        ASSERT_EQ(flipped->rayCast(start, end, &other), hits);
        if (hits) {
            // These are compared with == and not within a tolerance: the direction a plane is
            // stored in must not change the result.
            EXPECT_EQ(other.point, hit.point);
            EXPECT_EQ(other.normal, hit.normal);
            EXPECT_EQ(other.surfaceIndex, hit.surfaceIndex);
        }
    }
}

} // namespace

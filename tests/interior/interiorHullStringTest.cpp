// Hull strings damaged in each of their fields refuse the file with an error naming the
// hull, the table and the vertex.
#include "interiorQueryTestSupport.h"
#include "support/capturedLog.h"

#include <functional>

namespace {

using InteriorFiles::ResourceDescription;

// In a row building every hull's feature string is 71 bytes: the point count at 0, points at
// 1-8, the edge count at 9, edges at 10-33, the polygon count at 34, polygon k at 35 + 6k
// (count, plane byte, four positions). Its poly-list string is 84 bytes: plane count at 0,
// plane masks at 1-6, the point count at 7-8, point masks at 9-16, the polygon count at 17,
// polygon k at 18 + 11k (count, mask, plane position, four two-byte positions).
constexpr U32 FeatureBytes = 71;
constexpr U32 PolyListBytes = 84;

TEST_F(InteriorQueryTest, DamagedHullStringsRefuseTheFile) {
    struct Case {
        const char* name;
        const char* message;
        std::function<void(InteriorFiles::InteriorDescription&)> damage;
    };
    auto feature = [](InteriorFiles::InteriorDescription& d, U32 hull, U32 at) -> U8& {
        return d.hulls.featureStrings[hull * FeatureBytes + at];
    };
    auto polyList = [](InteriorFiles::InteriorDescription& d, U32 hull, U32 at) -> U8& {
        return d.hulls.polyListStrings[hull * PolyListBytes + at];
    };
    const char* const feature0 = "convexHulls entry 0 has a damaged string in hullFeatureStrings";
    const char* const feature2 = "convexHulls entry 2 has a damaged string in hullFeatureStrings";
    const char* const polyList2 = "convexHulls entry 2 has a damaged string in polyListStrings";
    const Case cases[] = {
        {"a point past the hull", feature0,
         [&](auto& d) { feature(d, 0, 3) = 8; }},
        {"an edge past the points", feature0, [&](auto& d) { feature(d, 0, 12) = 8; }},
        {"a polygon point past the points", feature0,
         [&](auto& d) { feature(d, 0, 35 + 2) = 9; }},
        {"a plane byte past the plane list", feature2,
         [&](auto& d) { feature(d, 2, 35 + 6 * 5 + 1) = 6; }},
        {"a feature string past the table", feature2, [&](auto& d) { feature(d, 2, 34) = 7; }},
        {"more planes than the hull's list", polyList2, [&](auto& d) { polyList(d, 2, 0) = 7; }},
        {"more points than the hull's list", polyList2, [&](auto& d) { polyList(d, 2, 8) = 9; }},
        {"a polygon's plane past the planes", polyList2,
         [&](auto& d) { polyList(d, 2, 18 + 2) = 6; }},
        {"a polygon's point past the points", polyList2,
         [&](auto& d) { polyList(d, 2, 18 + 4) = 8; }},
        {"a poly-list string past the table", polyList2,
         [&](auto& d) { polyList(d, 2, 17) = 7; }},
        {"a hull of no vertex", "convexHulls entry 1 has no vertex",
         [&](auto& d) { d.hulls.hulls[1].hullCount = 0; }},
        {"a damaged vehicle string",
         "vehicleHulls entry 0 has a damaged string in vehicleHullFeatureStrings at vertex 0",
         [&](auto& d) { d.vehicle.hulls.featureStrings[9] = 0xFF; }},
    };
    ResourceDescription undamaged;
    undamaged.detailLevels = {TestBuildings::roomRow({})};
    undamaged.vehicleFlag = 1;
    ASSERT_NE(readFile(undamaged), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceDescription r = undamaged;
        c.damage(r.detailLevels[0]);
        CapturedLog log;
        EXPECT_EQ(readFile(r), nullptr);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
}

} // namespace

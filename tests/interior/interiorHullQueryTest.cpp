// The hull searches through the bins and over the vehicle set, surface outlines and the
// polygons gathered near a box, on row buildings.
#include "collision/concretePolyList.h"
#include "interiorQueryTestSupport.h"
#include "support/capturedLog.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

using TestBuildings::rowSurface;

// Searches from an empty list and returns the hull numbers in the order they were reported. The
// buffer has one slot more than the building has hulls, so a single hull reported twice still fits
// and is left for asSet to notice.
std::vector<U16> hullsIn(Interior& interior, const Box3F& box) {
    std::vector<U16> out(interior.convexHulls.size() + 1);
    U32 count = 0;
    const bool found = interior.findHullsInBox(box, out.data(), count);
    EXPECT_EQ(found, count != 0);
    out.resize(count);
    return out;
}

// Compares the sizes before the set swallows duplicates: a hull that lies in several bins must
// still be reported once per search.
std::set<U16> asSet(const std::vector<U16>& hulls) {
    EXPECT_EQ(std::set<U16>(hulls.begin(), hulls.end()).size(), hulls.size())
        << "a hull reported twice";
    return std::set<U16>(hulls.begin(), hulls.end());
}

// Hull k lies under room k: x in [10k, 10k + 10], y in [0, 10], z in [-1, 0].
struct HullCase {
    const char* name;
    Box3F box;
    std::set<U16> hulls;
};
// Contact counts as meeting: a box starting at x = 20 touches the end of hull 1, [10, 20], and the
// start of hull 2, [20, 30], so both are expected. The vehicle test uses the same table and adds
// to its expectations.
const HullCase HullCases[] = {
    {"outside the bounds in x and y", {{40, 40, -1}, {50, 50, 0}}, {}},
    {"above the floors, in their bins", {{2, 2, 1}, {4, 4, 2}}, {}},
    {"touching hull 0's top", {{2, 2, 0}, {4, 4, 1}}, {0}},
    {"touching hull 1's end", {{20, 2, -0.5f}, {21, 4, 0}}, {1, 2}},
    {"across hulls 0 and 1", {{5, 2, -0.5f}, {15, 4, 0.5f}}, {0, 1}},
    {"over everything, each hull in many bins", {{-5, -5, -5}, {50, 50, 5}}, {0, 1, 2}},
};

TEST_F(InteriorQueryTest, BinnedHullsTouchingTheBoxAreFoundOnce) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    for (const HullCase& c : HullCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asSet(hullsIn(*interior, c.box)), c.hulls);
    }
    // A caller's earlier entries stay and count.
    U16 out[4] = {7};
    // The list already holds the 7, so the search has to append behind it. The box at x = 40 meets
    // no hull, yet the result is true, because it tells whether the list holds anything and not
    // whether this search added to it.
    U32 count = 1;
    EXPECT_TRUE(interior->findHullsInBox(Box3F(Point3F(40, 40, 0), Point3F(41, 41, 1)), out,
                                         count));
    EXPECT_EQ(count, 1u);
}

TEST_F(InteriorQueryTest, BuildingsOfNoExtentSearchEveryBinOfThatAxis) {
    for (U32 axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis == 0 ? "no x extent" : "no y extent");
        InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
        // Flattens the bounds but leaves the hulls where they are, so no bin width can be derived
        // from the extent on this axis. The large box must still find the three hulls, and the
        // small one at x = 12 to 13 just hull 1, which shows that each candidate is still tested
        // against the box.
        d.boundsMax[axis] = d.boundsMin[axis];
        std::unique_ptr<Interior> interior = readRecord(d);
        ASSERT_NE(interior, nullptr);
        EXPECT_EQ(asSet(hullsIn(*interior, Box3F(Point3F(-5, -5, -5), Point3F(50, 50, 5)))),
                  std::set<U16>({0, 1, 2}));
        EXPECT_EQ(asSet(hullsIn(*interior, Box3F(Point3F(12, 2, -0.5f), Point3F(13, 3, 0)))),
                  std::set<U16>({1}));
    }
}

TEST_F(InteriorQueryTest, TheSearchAfter65535StartsTheTagsAgain) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    const Box3F everything(Point3F(-5, -5, -5), Point3F(50, 50, 5));
    const Box3F nearHull0(Point3F(1, 1, -0.5f), Point3F(2, 2, 0));
    // Hull 2 keeps the first search's tag while 65,534 searches pass it by.
    EXPECT_EQ(hullsIn(*interior, everything).size(), 3u);
    EXPECT_EQ(interior->hullSearchTag, 1u);
    // With the first search this makes 65,535 searches, one tag each. ASSERT stops at the first
    // wrong count instead of repeating the failure thousands of times.
    for (U32 search = 2; search <= 65535; ++search) {
        U16 out[3];
        U32 count = 0;
        interior->findHullsInBox(nearHull0, out, count);
        ASSERT_EQ(count, 1u) << "search " << search;
    }
    EXPECT_EQ(interior->hullSearchTag, 65535u);
    // This search gets tag 1 again, the tag hull 2 still carries from the first search. Unless the
    // hulls' tags are reset when the count starts over, hull 2 would pass for already visited and
    // be missing here.
    EXPECT_EQ(asSet(hullsIn(*interior, everything)), std::set<U16>({0, 1, 2}));
    EXPECT_EQ(interior->hullSearchTag, 1u);
}

TEST_F(InteriorQueryTest, VehicleHullsAreSearchedOneByOne) {
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {TestBuildings::roomRow({})};
    resource.vehicleFlag = 1;
    // Raises hull 0 in the vehicle set alone. The box at z = 1 to 2 then meets it, while the
    // ordinary set gives nothing there, so a search through the wrong set shows.
    resource.detailLevels[0].vehicle.hulls.hulls[0].maxZ = 3.0f;
    std::unique_ptr<InteriorResource> file = readFile(resource);
    ASSERT_NE(file, nullptr);
    Interior& interior = *file->getDetailLevel(0);
    ASSERT_TRUE(interior.hasVehicleCollision());
    for (const HullCase& c : HullCases) {
        SCOPED_TRACE(c.name);
        std::set<U16> expected = c.hulls;
        // Tests the box against the raised hull 0. The missing comparisons for max.y and max.z
        // would hold for each box in the table, as none lies wholly below y = 0 or z = -1.
        if (c.box.min.z <= 3.0f && c.box.max.x >= 0.0f && c.box.min.x <= 10.0f &&
            c.box.min.y <= 10.0f) {
            expected.insert(0); // the vehicle set's hull 0 reaches up to z = 3
        }
        U16 out[3];
        U32 count = 0;
        EXPECT_EQ(interior.findVehicleHullsInBox(c.box, out, count), !expected.empty());
        EXPECT_EQ(std::set<U16>(out, out + count), expected);
    }
}

TEST_F(InteriorQueryTest, OutlinesGoRoundTheStripAndKeepTheMaskedPositions) {
    struct Case {
        U8 points;
        U32 fanMask;
        std::vector<U32> outline; // positions in the strip
    };
    // The outline starts at position 0, climbs the odd positions and comes back down the even
    // ones. Mask bits count steps along that outline, not strip positions: for five points the
    // steps are 0, 1, 3, 4, 2, so 0b10110 keeps steps 1, 2 and 4, which are positions 1, 3 and 2.
    const Case cases[] = {
        {3, 0b111, {0, 1, 2}},         {3, 0b101, {0, 2}},
        {4, 0b1111, {0, 1, 3, 2}},     {5, 0b11111, {0, 1, 3, 4, 2}},
        {5, 0b10110, {1, 3, 2}},       {6, 0b111111, {0, 1, 3, 5, 4, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << U32(c.points) << " points, mask " << c.fanMask);
        InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
        Interior::Surface& s = d.surfaces[0].surface;
        // The strip is appended behind the existing windings, so the other surfaces keep theirs.
        s.windingStart = U32(d.windings.size());
        s.windingCount = c.points;
        s.fanMask = c.fanMask;
        for (U32 i = 0; i < c.points; ++i) {
            d.windings.push_back(10 + i); // strip position i names point 10 + i
        }
        std::unique_ptr<Interior> interior = readRecord(d);
        ASSERT_NE(interior, nullptr);
        U32 out[Interior::MaxSurfaceWinding];
        // Starts at a wrong value because surfaceOutline sets the count, unlike the hull searches,
        // which append to it.
        U32 count = 99;
        interior->surfaceOutline(0, out, count);
        std::vector<U32> expected;
        for (U32 position : c.outline) {
            expected.push_back(10 + position);
        }
        EXPECT_EQ(std::vector<U32>(out, out + count), expected);
    }
}

// A list that maps its own box.
class MappingPolyList : public ConcretePolyList {
public:
    // Returning true makes gatherPolygons use this mapping and box in place of its own arguments.
    // mBox must be set before the list is handed over.
    bool getSurfaceMapping(Matrix44F& mapping, Box3F& box) override {
        mapping = Matrix44F();
        box = mBox;
        return true;
    }
    Box3F mBox;
};

// The polygons of a list as point lists, with their planes' normals.
struct Gathered {
    // The three vectors run in parallel: entry i of each belongs to polygon i of the list.
    std::vector<std::vector<Point3F>> polygons;
    std::vector<Point3F> normals;
    std::vector<U32> keys;
};

// Resolves two steps of indirection: a polygon names a run in the index list, and each index there
// names a vertex. The points keep the order of that run.
Gathered gathered(const ConcretePolyList& list) {
    Gathered g;
    for (const PolyListPolygon& polygon : list.polygons()) {
        std::vector<Point3F> points;
        for (U32 i = 0; i < polygon.vertexCount; ++i) {
            points.push_back(list.vertices()[list.indices()[polygon.vertexStart + i]]);
        }
        g.polygons.push_back(points);
        g.normals.push_back(polygon.plane.normal());
        g.keys.push_back(polygon.surfaceKey);
    }
    return g;
}

TEST_F(InteriorQueryTest, PolygonsNearABoxComeFromTheHullsThatMeetIt) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    const Point3F one(1, 1, 1);
    {
        SCOPED_TRACE("room 0's floor: its surface and the hidden one");
        ConcretePolyList list;
        EXPECT_TRUE(interior->gatherPolygons(&list, Box3F(Point3F(2, 2, -0.2f),
                                                          Point3F(3, 3, 0.5f)),
                                             Matrix44F(), one));
        const Gathered g = gathered(list);
        // Hull 0 carries the floor's four-point surface and a hidden triangle, in that order. Both
        // are flat on z = 0 and face up.
        ASSERT_EQ(g.polygons.size(), 2u);
        EXPECT_EQ(g.polygons[0].size(), 4u);
        EXPECT_EQ(g.polygons[1].size(), 3u);
        for (const Point3F& p : g.polygons[0]) {
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_TRUE(p.x == 0.0f || p.x == 10.0f);
        }
        for (const Point3F& normal : g.normals) {
            EXPECT_EQ(normal, Point3F(0, 0, 1));
        }
        EXPECT_EQ(g.keys[0], interior->surfaces[0].planeRef);
    }
    {
        SCOPED_TRACE("far from every hull");
        ConcretePolyList list;
        EXPECT_FALSE(interior->gatherPolygons(&list, Box3F(Point3F(2, 2, 2), Point3F(3, 3, 3)),
                                              Matrix44F(), one));
        EXPECT_TRUE(list.polygons().empty());
    }
    {
        SCOPED_TRACE("in world units under scale 2: room 2's floor");
        ConcretePolyList list;
        // Scale 2 puts room 2 at x = 40 to 60 in the world. Divided by the scale, the box covers x
        // = 24 to 26, y = 4 to 6, which is within hull 2 alone.
        EXPECT_TRUE(interior->gatherPolygons(&list, Box3F(Point3F(48, 8, -0.2f),
                                                          Point3F(52, 12, 0.2f)),
                                             Matrix44F(), Point3F(2, 2, 2)));
        const Gathered g = gathered(list);
        ASSERT_EQ(g.polygons.size(), 1u);
        EXPECT_EQ(g.polygons[0][0].x >= 20.0f, true);
    }
    {
        SCOPED_TRACE("a list with its own box: the arguments are ignored");
        MappingPolyList list;
        list.mBox = Box3F(Point3F(12, 2, -0.2f), Point3F(13, 3, 0.2f));
        // The box passed here would give room 0's two polygons. A single polygon with the key of
        // room 1's floor shows that the list's own box was used.
        EXPECT_TRUE(interior->gatherPolygons(&list, Box3F(Point3F(2, 2, -0.2f),
                                                          Point3F(3, 3, 0.5f)),
                                             Matrix44F(), one));
        const Gathered g = gathered(list);
        ASSERT_EQ(g.polygons.size(), 1u);
        EXPECT_EQ(g.keys[0], interior->surfaces[rowSurface(1, TestBuildings::Floor)].planeRef);
    }
}

TEST_F(InteriorQueryTest, OutlinesOfFewerThanThreePointsGiveNoPolygon) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    // Keeps the first two outline steps, which cannot form a polygon. Surface 0 must drop out
    // without taking the rest of its hull with it.
    d.surfaces[0].surface.fanMask = 0b0011;
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    ConcretePolyList list;
    interior->gatherPolygons(&list, Box3F(Point3F(2, 2, -0.2f), Point3F(3, 3, 0.5f)),
                             Matrix44F(), Point3F(1, 1, 1));
    const Gathered g = gathered(list);
    ASSERT_EQ(g.polygons.size(), 1u);
    EXPECT_EQ(g.polygons[0].size(), 3u) << "only the hidden surface";
}

TEST_F(InteriorQueryTest, GatheringWithoutScratchRoomFailsAndSaysSo) {
    std::unique_ptr<Interior> interior = loadRow(3);
    ASSERT_NE(interior, nullptr);
    ConcretePolyList list;
    CapturedLog log;
    {
        // Lives in its own scope, so it is gone before the list and the log are checked.
        ScratchExhausted full;
        EXPECT_FALSE(interior->gatherPolygons(&list, Box3F(Point3F(2, 2, -0.2f),
                                                           Point3F(3, 3, 0.5f)),
                                              Matrix44F(), Point3F(1, 1, 1)));
    }
    EXPECT_TRUE(list.polygons().empty());
    // The message speaks of 3 hulls although the box meets just hull 0: room is asked for by the
    // building's hull count, not by what the search finds.
    EXPECT_EQ(log.containing("Interior::gatherPolygons: no scratch room for 3 hulls").size(), 1u);
}

} // namespace

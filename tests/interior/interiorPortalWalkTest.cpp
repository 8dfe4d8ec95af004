// The polygon clipper of the portal walks, and the scoping walk on row buildings: doorways
// in line, an opening out of sight, a point on a portal's plane, and twenty turned octagons.
#include "interior/csgPlane.h"
#include "interiorQueryTestSupport.h"

#include <cmath>
#include <vector>

namespace {

using Polygon = std::vector<Point3F>;

// The clipper's buffer holding the polygon.
Vector<Point3F> clipBuffer(const Polygon& polygon) {
    Vector<Point3F> points;
    for (const Point3F& p : polygon) {
        points.pushBack(p);
    }
    return points;
}

TEST(CSGPlane, ClippingKeepsTheFrontFromItsFirstPointInFront) {
    const Plane3F up(0, 0, 1, 0);
    struct Case {
        const char* name;
        Polygon in;
        Polygon out;
    };
    const Case cases[] = {
        {"wholly in front: unchanged, from the first point in front",
         {{0, 0, 0.001f}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0.001f}},
         {{1, 0, 1}, {1, 1, 1}, {0, 1, 0.001f}, {0, 0, 0.001f}}},
        {"within the tolerance everywhere", {{0, 0, 0.004f}, {1, 0, -0.004f}, {1, 1, 0}}, {}},
        {"wholly behind", {{0, 0, -1}, {1, 0, -1}, {1, 1, -2}}, {}},
        {"half behind: a crossing point each way",
         {{0, 0, -1}, {1, 0, -1}, {1, 0, 1}, {0, 0, 1}},
         {{1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}}},
        {"from a point on the plane into the back", {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}},
         {{0, 0, 1}, {1, 0, 0}, {0, 0, 0}}},
        {"two points behind in a row of five",
         {{0, 0, 1}, {1, 0, 1}, {2, 0, -1}, {1, 0, -1}, {-1, 0, 1}},
         {{0, 0, 1}, {1, 0, 1}, {1.5f, 0, 0}, {0, 0, 0}, {-1, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector<Point3F> points = clipBuffer(c.in);
        CSGPlane::clipWindingToPlaneFront(up, points);
        // The walks refill one buffer per polygon: it keeps its storage, also when emptied.
        EXPECT_GE(points.capacity(), c.in.size());
        ASSERT_EQ(points.size(), c.out.size());
        for (U32 i = 0; i < points.size(); ++i) {
            EXPECT_NEAR((points[i] - c.out[i]).length(), 0.0f, 1e-6f) << "point " << i;
        }
    }
}

TEST(CSGPlane, APolygonOf128PointsGrowsByTheCutsPoint) {
    Vector<Point3F> circle;
    for (U32 i = 0; i < 128; ++i) {
        const F32 angle = 6.2831853f * F32(i) / 128.0f;
        circle.pushBack(Point3F(100.0f * std::cos(angle), 100.0f * std::sin(angle), 0));
    }
    // Cuts off one point: the edges to its two neighbours cross the plane.
    CSGPlane::clipWindingToPlaneFront(Plane3F(-1, 0, 0, 99.94f), circle);
    EXPECT_EQ(circle.size(), 129u);
    for (const Point3F& p : circle) {
        EXPECT_LE(p.x, 99.94f + 1e-3f);
    }
}

// Flags of every zone seen from point.
std::vector<U8> scoped(const Interior& interior, S32 zone, const Point3F& point, bool* result) {
    std::vector<U8> flags(interior.zones.size(), 0);
    *result = interior.scopeZonesFromPoint(zone, point, flags.data());
    return flags;
}

TEST_F(InteriorQueryTest, ScopingSeesWhatTheOpeningsLetThrough) {
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow({});
    // Portal 1's opening becomes a window near the wall y = 10, z in [1, 3].
    const Interior::WindingSpan span = d.windingSpans[d.portals[1].spanStart];
    for (U32 i = 0; i < 4; ++i) {
        Point3F& corner = d.points[d.windings[span.windingStart + i]];
        corner.y = corner.y < 5.0f ? 8.5f : 9.5f;
        corner.z = corner.z < 2.0f ? 1.0f : 3.0f;
    }
    std::unique_ptr<Interior> interior = readRecord(d);
    ASSERT_NE(interior, nullptr);
    struct Case {
        const char* name;
        S32 zone;
        Point3F point;
        std::vector<U8> flags; // zones 0 to 3
        bool outside;
    };
    const Case cases[] = {
        {"from low y: the window, not the end beyond it", 1, {1, 1, 2}, {0, 1, 1, 1}, false},
        {"from high y: the window is out of sight", 1, {1, 9, 2}, {0, 1, 1, 0}, false},
        {"from room 2: out the end, not past the window", 3, {25, 5, 2}, {1, 0, 1, 1}, true},
        {"on portal 0's plane: through it unclipped", 1, {10, 9, 2}, {0, 1, 1, 1}, false},
        {"of no zone: everything", -1, {5, 5, 2}, {1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool outside = false;
        EXPECT_EQ(scoped(*interior, c.zone, c.point, &outside), c.flags);
        EXPECT_EQ(outside, c.outside);
    }
}

// Octagon openings, each turned a little more and sized to look alike from x = 1: their
// intersection seen from there keeps gaining corners along the path.
InteriorFiles::InteriorDescription octagonRow(U32 rooms) {
    TestBuildings::RowOptions options;
    options.rooms = rooms;
    options.width = 600.0f;
    options.height = 600.0f;
    InteriorFiles::InteriorDescription d = TestBuildings::roomRow(options);
    for (U32 p = 0; p < d.portals.size(); ++p) {
        Interior::WindingSpan& span = d.windingSpans[d.portals[p].spanStart];
        const F32 x = d.points[d.windings[span.windingStart]].x;
        const F32 radius = 2.0f * (x - 1.0f) / 9.0f;
        span.windingStart = U32(d.windings.size());
        span.windingCount = 8;
        // Clockwise seen from the portal's front (smaller x, where -y is to the right).
        for (U32 j = 0; j < 8; ++j) {
            const F32 angle = 6.2831853f * F32(j) / 8.0f + 0.37f * F32(p);
            d.windings.push_back(U32(d.points.size()));
            d.points.push_back(Point3F(x, 300.0f + radius * std::cos(angle),
                                       300.0f + radius * std::sin(angle)));
            d.pointVisibility.push_back(0);
        }
    }
    return d;
}

TEST_F(InteriorQueryTest, ScopingPassesTwentyTurnedOctagons) {
    std::unique_ptr<Interior> interior = readRecord(octagonRow(20));
    ASSERT_NE(interior, nullptr);
    bool outside = false;
    const std::vector<U8> flags = scoped(*interior, 1, Point3F(1, 300, 300), &outside);
    EXPECT_EQ(flags, std::vector<U8>(21, 1));
    EXPECT_TRUE(outside);
    // Far off the axis only the first opening is in sight.
    std::vector<U8> firstOnly(21, 0);
    firstOnly[1] = firstOnly[2] = 1;
    EXPECT_EQ(scoped(*interior, 1, Point3F(1, 320, 300), &outside), firstOnly);
    EXPECT_FALSE(outside);
}

TEST_F(InteriorQueryTest, PortalsAllOnOnePlaneThroughThePointEndTheWalk) {
    std::unique_ptr<Interior> interior = readRecord(roomsJoinedOnOnePlane());
    ASSERT_NE(interior, nullptr);
    bool outside = false;
    const std::vector<U8> flags = scoped(*interior, 1, Point3F(10, 5, 2), &outside);
    for (U32 z = 1; z <= 12; ++z) {
        EXPECT_EQ(flags[z], 1) << "zone " << z;
    }
}

} // namespace

// InteriorConvex on the floor hulls of a row building: bounds, support vertices, contact
// features and the polygons of the plane groups a list accepts, for both hull sets.
#include "collision/concretePolyList.h"
#include "collision/convexFeatureSet.h"
#include "interior/interiorConvex.h"
#include "interiorQueryTestSupport.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"

#include <cmath>
#include <set>

namespace {

// The tests set up their own InteriorConvex through make, against one interior and one owner kept
// here. The regular and the vehicle hull describe the same box, so one set of expected numbers
// serves both.
class InteriorConvexTest : public InteriorQueryTest {
protected:
    void SetUp() override {
        InteriorQueryTest::SetUp();
        InteriorFiles::ResourceDescription resource;
        resource.detailLevels = {TestBuildings::roomRow({})};
        resource.vehicleFlag = 1;
        mFile = readFile(resource);
        // A fatal failure in SetUp keeps the test body from running, so make can use mFile
        // unchecked.
        ASSERT_NE(mFile, nullptr);
        Matrix44F placed;
        // The shift of 100 in x tells the spaces apart: x from 0 to 10 is the interior's own
        // space, 100 to 110 the world.
        placed.setColumn(3, Point3F(100, 0, 0));
        mOwner.setTransform(placed);
    }
    // Hull 0 of the regular set (index 0) or of the vehicle set (index -1): the box
    // x, y in [0, 10], z in [-1, 0].
    void make(InteriorConvex& convex, S32 hullIndex) {
        // A plain pointer into mFile, so the convex must not be used after the file is replaced.
        convex.interior = mFile->getDetailLevel(0);
        convex.hullIndex = hullIndex;
        convex.setOwner(&mOwner);
        // The bounds come from regular hull 0 even for index -1, which works because both boxes
        // are equal.
        const Interior::ConvexHull& hull = convex.interior->convexHulls[0];
        convex.bounds = Box3F(Point3F(hull.minX, hull.minY, hull.minZ),
                              Point3F(hull.maxX, hull.maxY, hull.maxZ));
    }

    // Declared in the fixture so that it outlives the convexes, which are locals of the test
    // bodies.
    std::unique_ptr<InteriorResource> mFile;
    SceneObject mOwner;
};

TEST_F(InteriorConvexTest, TheSupportVertexIsTheFirstOfEqualMaxima) {
    struct Case {
        Point3F direction;
        Point3F vertex;
    };
    // Vertices are in the interior's own space, without the owner's 100. For (-1, 0, 1) the
    // corners (0, 0, 0) and (0, 10, 0) tie at 0, and the one listed first is the answer.
    const Case cases[] = {
        {{1, 1, 1}, {10, 10, 0}},
        {{1, 0, 0}, {10, 0, -1}},  // four corners tie: the first in the hull's list
        {{0, 0, 0}, {0, 0, -1}},   // every corner ties
        {{-1, 0, 1}, {0, 0, 0}},
    };
    for (S32 hullIndex : {0, -1}) {
        InteriorConvex convex;
        make(convex, hullIndex);
        EXPECT_EQ(convex.type(), 3u);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "hull " << hullIndex << " towards "
                                            << c.direction.x << ", " << c.direction.y << ", "
                                            << c.direction.z);
            EXPECT_EQ(convex.supportVertex(c.direction), c.vertex);
        }
    }
}

TEST_F(InteriorConvexTest, BoundsScaleTheBoxBeforePlacingIt) {
    InteriorConvex convex;
    make(convex, 0);
    // An identity matrix lets the scale show alone: x from 0 to 10 becomes 0 to 20. The second box
    // below takes its place from the owner instead.
    const Box3F scaled = convex.boundsUnder(Matrix44F(), Point3F(2, 1, 1));
    EXPECT_EQ(scaled.min, Point3F(0, 0, -1));
    EXPECT_EQ(scaled.max, Point3F(20, 10, 0));
    const Box3F world = convex.objectBounds();
    EXPECT_EQ(world.min, Point3F(100, 0, -1));
    EXPECT_EQ(world.max, Point3F(110, 10, 0));
}

TEST_F(InteriorConvexTest, FeaturesAreTheStringsPointsEdgesAndOutwardFanTriangles) {
    for (S32 hullIndex : {0, -1}) {
        SCOPED_TRACE(testing::Message() << "hull " << hullIndex);
        InteriorConvex convex;
        make(convex, hullIndex);
        ConvexFeatureSet feature;
        // A value other than 0 beforehand, so that the 0 expected afterwards shows that the call
        // set it.
        feature.material = 9;
        Matrix44F transform;
        // Lifting by 5 moves the box to z from 4 to 5. The features follow the matrix passed in
        // and not the owner's, so corner (10, 10, 0) lands at (10, 10, 5).
        transform.setColumn(3, Point3F(0, 0, 5));
        convex.collectFeatures(transform, Point3F(0, 0, 1), &feature);
        EXPECT_EQ(feature.material, 0u);
        EXPECT_EQ(feature.object, &mOwner);
        ASSERT_EQ(feature.vertices.size(), 8u);
        EXPECT_EQ(feature.vertices[7], Point3F(10, 10, 5));
        // A box has 12 edges, and its six four-cornered faces fan into two triangles each, which
        // also makes 12.
        EXPECT_EQ(feature.edges.size(), 12u);
        ASSERT_EQ(feature.faces.size(), 12u);
        const Point3F centre(5, 5, 4.5f);
        for (const ConvexFeatureSet::Face& face : feature.faces) {
            const Point3F centroid = (feature.vertices[face.vertex[0]] +
                                      feature.vertices[face.vertex[1]] +
                                      feature.vertices[face.vertex[2]]) *
                                     (1.0f / 3.0f);
            EXPECT_NEAR(face.normal.length(), 1.0f, 1e-6f);
            // For a convex body, the way from its centre to a face's centroid runs along the
            // outward normal: the top gives 5 - 4.5 = 0.5. A reversed winding would turn the sign.
            EXPECT_GT(mDot(face.normal, centroid - centre), 0.0f) << "an inward face";
        }
    }
}

// A list that accepts only the planes it is told.
class PickyPolyList : public ConcretePolyList {
public:
    bool acceptsPlaneIndex(U32 index) override { return accepted.count(index) != 0; }
    // Counts every plane offered, accepted or not, and passes it on so that the base list still
    // stores it.
    U32 appendPlane(const Plane3F& plane) override {
        ++planesAppended;
        return ConcretePolyList::appendPlane(plane);
    }
    std::set<U32> accepted;
    U32 planesAppended = 0;
};

TEST_F(InteriorConvexTest, PolygonsFollowThePlaneGroupsTheListAccepts) {
    // The hull's planes in string order: -x, +x, -y, +y, -z, +z; groups 1 << plane.
    struct Case {
        const char* name;
        std::set<U32> accepted;
        U32 points;
        U32 polygons;
    };
    // Points are shared between polygons: six faces need just the box's 8 corners. Opposite sides
    // have no corner in common, so two of them already use all 8, and the top alone uses 4.
    const Case cases[] = {
        {"every plane", {0, 1, 2, 3, 4, 5}, 8, 6},
        {"the top only", {5}, 4, 1},
        {"two opposite sides", {0, 1}, 8, 2},
        {"none", {}, 0, 0},
    };
    for (S32 hullIndex : {0, -1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "hull " << hullIndex << ", " << c.name);
            InteriorConvex convex;
            make(convex, hullIndex);
            PickyPolyList list;
            list.accepted = c.accepted;
            convex.emitPolygons(&list);
            EXPECT_EQ(list.currentObject(), &mOwner);
            // All six planes are appended even when none is accepted; acceptance limits the points
            // and polygons alone.
            EXPECT_EQ(list.planesAppended, 6u);
            EXPECT_EQ(list.vertices().size(), c.points);
            ASSERT_EQ(list.polygons().size(), c.polygons);
            for (const PolyListPolygon& polygon : list.polygons()) {
                EXPECT_EQ(polygon.vertexCount, 4u);
                for (U32 i = 0; i < 4; ++i) {
                    const Point3F& p = list.vertices()[list.indices()[polygon.vertexStart + i]];
                    EXPECT_NEAR(polygon.plane.distanceTo(p), 0.0f, 1e-4f);
                    EXPECT_GE(p.x, 100.0f) << "points in the owner's world place";
                }
            }
        }
    }
}

TEST_F(InteriorConvexTest, AStringOfNoPlaneEmitsNothing) {
    InteriorFiles::ResourceDescription resource;
    resource.detailLevels = {TestBuildings::roomRow({})};
    InteriorFiles::HullTables& hulls = resource.detailLevels[0].hulls;
    // Hull 0 is pointed at a string of its own at the end of the table. The start is taken before
    // the push, so it is the index of the value pushed next, a plane count of 0.
    hulls.hulls[0].polyListStringStart = U32(hulls.polyListStrings.size());
    hulls.polyListStrings.push_back(0);
    // Replaces the fixture's file, so it must come before make takes its pointer.
    mFile = readFile(resource);
    ASSERT_NE(mFile, nullptr);
    InteriorConvex convex;
    make(convex, 0);
    PickyPolyList list;
    list.accepted = {0, 1, 2, 3, 4, 5};
    convex.emitPolygons(&list);
    EXPECT_TRUE(list.vertices().empty());
    EXPECT_TRUE(list.polygons().empty());
    EXPECT_EQ(list.planesAppended, 0u);
}

TEST_F(InteriorConvexTest, WithoutScratchRoomTheSupportVertexStaysAndPolygonsStop) {
    InteriorConvex convex;
    make(convex, 0);
    PickyPolyList list;
    list.accepted = {0, 1, 2, 3, 4, 5};
    CapturedLog log;
    {
        // Lasts to the closing brace, so that just these two calls run without scratch room. The
        // support vertex is the same as with room, tie included.
        ScratchExhausted full;
        EXPECT_EQ(convex.supportVertex(Point3F(1, 0, 0)), Point3F(10, 0, -1));
        convex.emitPolygons(&list);
    }
    // The planes go in before room for the points is asked for, so they remain in the list
    // although no polygon follows.
    EXPECT_EQ(list.planesAppended, 6u);
    EXPECT_TRUE(list.polygons().empty());
    EXPECT_EQ(log.containing("InteriorConvex::emitPolygons: no scratch room for 8 points").size(),
              1u);
}

} // namespace

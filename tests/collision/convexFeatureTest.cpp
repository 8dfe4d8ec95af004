// Box convex features and the contacts between features: which feature a direction picks,
// vertex-face contacts and their edges, edge-edge contacts and segment closest points.
#include "collision/boxConvex.h"
#include "collision/contactList.h"
#include "collision/convexFeatureSet.h"
#include "polyListTestSupport.h"

#include <algorithm>
#include <vector>

using namespace PolyListTest;

namespace {
// Follows contact finding from a box to its records. BoxConvex::collectFeatures turns a direction
// into a ConvexFeatureSet holding a corner, an edge or a face, and the set then tests its
// vertices, edges and triangles against a point or another set and adds records to a ContactList.
// Further tests pin the corner and face tables, the support vertex and the closest points of two
// segments. Order matters throughout: vertices come out in table order, and swapping the two sets
// changes whose object and material a contact carries.
const Box3F UnitBox({-1, -1, -1}, {1, 1, 1});

Matrix44F moved(const Point3F& position) {
    Matrix44F transform;
    transform.setColumn(3, position);
    return transform;
}
} // namespace

TEST(BoxConvex, DirectionPicksVertexEdgeOrFace) {
    struct Case {
        const char* name;
        Point3F direction;
        std::vector<Point3F> vertices;
        U32 edges;
        // Doubles as a switch: a zero normal makes the loop expect an empty face list and skip the
        // winding check.
        Point3F faceNormal; // zero: no faces
    };
    const Case cases[] = {
        {"a corner", {1, 1, 1}, {{1, 1, 1}}, 0, {0, 0, 0}},
        {"a corner seen from below", {-1, 0.5f, -2}, {{-1, 1, -1}}, 0, {0, 0, 0}},
        {"an edge", {1, 1, 0}, {{1, 1, 1}, {1, 1, -1}}, 1, {0, 0, 0}},
        {"the x-maximum face", {1, 0.05f, 0.05f},
         {{1, 1, -1}, {1, -1, -1}, {1, -1, 1}, {1, 1, 1}}, 4, {1, 0, 0}},
        {"the z-minimum face", {0.01f, -0.02f, -1},
         {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, 4, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxConvex box;
        box.setFromBox(UnitBox);
        ConvexFeatureSet feature;
        // The box stands at x = 10, so the features have to come back with the transform applied
        // to their points.
        box.collectFeatures(moved({10, 0, 0}), c.direction, &feature);
        ASSERT_EQ(feature.vertices.size(), c.vertices.size());
        for (U32 i = 0; i < c.vertices.size(); ++i) {
            // Compared index by index, so the order of the corners counts as well as their
            // positions.
            expectNear(feature.vertices[i], c.vertices[i] + Point3F(10, 0, 0));
        }
        EXPECT_EQ(feature.edges.size(), c.edges);
        if (c.faceNormal.isNearlyZero()) {
            EXPECT_TRUE(feature.faces.empty());
            continue;
        }
        // A face is stored as two triangles, though only the four outer edges are listed and not
        // the diagonal.
        ASSERT_EQ(feature.faces.size(), 2u);
        for (const ConvexFeatureSet::Face& face : feature.faces) {
            expectNear(face.normal, c.faceNormal);
            // Wound clockwise seen from outside: the corners turn against the normal.
            Point3F turn;
            mCrossProduct(feature.vertices[face.vertex[1]] - feature.vertices[face.vertex[0]],
                          feature.vertices[face.vertex[2]] - feature.vertices[face.vertex[1]],
                          turn);
            // If a triangle takes the first three corners of the x-maximum face, its edges are (0,
            // -2, 0) and (0, 0, 2). Their cross product is (-4, 0, 0), which gives -4 against the
            // normal (1, 0, 0).
            EXPECT_LT(mDot(turn, face.normal), 0.0f);
        }
    }
}

TEST(BoxConvex, BoxThinnerThanTheBandOnEveryAxisGivesNoFeature) {
    BoxConvex box;
    box.setFromBox(Box3F({0, 0, 0}, {0.04f, 0.04f, 0.04f}));
    ConvexFeatureSet feature;
    // Even a direction that is not zero may yield nothing, so whoever uses the feature set must
    // cope with an empty one.
    box.collectFeatures(Matrix44F(), {1, 2, 3}, &feature);
    EXPECT_TRUE(feature.vertices.empty());
}

TEST(BoxConvex, SupportAndPolygonsFollowTheTables) {
    BoxConvex box;
    box.setFromBox(Box3F({0, 0, 0}, {2, 4, 6}));
    // A zero component picks the maximum side, so the zero direction gives the corner (2, 4, 6).
    // In the next check y is zero and stays at 4 while x and z go to 0.
    expectNear(box.supportVertex({0, 0, 0}), {2, 4, 6});
    expectNear(box.supportVertex({-1, 0, -1}), {0, 4, 0});
    for (U32 face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const BoxFace& entry = BoxFaceTable[face];
        // Each face's corners share the face's side on its axis.
        const U32 side = entry.negate ? 0u : 1u;
        // A corner number holds one bit per axis, set for the maximum side. Corner 5, binary 101,
        // is at the maximum on axes 0 and 2 and at the minimum on axis 1.
        for (U32 corner : entry.corners) {
            EXPECT_EQ((corner >> entry.axis) & 1u, side);
        }
        // Each corner's faces hold the corner, and its neighbours differ in one bit.
        for (U32 corner = 0; corner < 8; ++corner) {
            for (U32 i = 0; i < 3; ++i) {
                const U32 differ = corner ^ BoxCornerTable[corner].neighbours[i];
                // One differing bit means one step along one axis: the neighbours of corner 5 are
                // 4, 7 and 1.
                EXPECT_TRUE(differ == 1 || differ == 2 || differ == 4);
                const BoxFace& own = BoxFaceTable[BoxCornerTable[corner].faces[i]];
                // std::find returns the end pointer when the corner is absent, so inequality means
                // the face holds it.
                EXPECT_NE(std::find(own.corners, own.corners + 4, corner), own.corners + 4);
            }
        }
    }
}

TEST(ConvexFeatureSet, VertexFaceContactsNeedThePointInsideTheEdges) {
    struct Case {
        const char* name;
        Point3F point;
        bool flip;
        S32 contacts;
        F32 distance;
    };
    // The inside test is strict. A point on the diagonal lies on the border of both triangles and
    // so counts for neither, just like a point on an outer edge. The tolerance of 0.01 applies to
    // height alone: 0.005 passes and 0.02 does not.
    const Case cases[] = {
        {"above the face", {0.3f, 0.1f, 1.005f}, false, 1, 0.005f},
        {"just inside, flipped", {0.3f, -0.6f, 0.995f}, true, 1, -0.005f},
        {"on the face diagonal", {0.2f, 0.2f, 1.0f}, false, 0, 0},
        {"on an edge", {1.0f, 0.2f, 1.0f}, false, 0, 0},
        {"outside the face", {1.2f, 0.2f, 1.0f}, false, 0, 0},
        {"beyond the tolerance", {0.3f, 0.1f, 1.02f}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxConvex box;
        box.setFromBox(UnitBox);
        ConvexFeatureSet top;
        box.collectFeatures(Matrix44F(), {0, 0, 1}, &top);
        top.material = 5;
        ContactList list;
        top.addVertexFaceContacts(c.point, &list, c.flip, 0.01f);
        ASSERT_EQ(list.count, c.contacts);
        if (c.contacts) {
            // The distance is signed, negative below the face, and flip leaves it alone: the
            // flipped case at height 0.995 still gives -0.005 while its normal turns to -z.
            EXPECT_NEAR(list.records[0].distance, c.distance, 1e-6f);
            expectNear(list.records[0].normal, {0, 0, c.flip ? -1.0f : 1.0f});
            EXPECT_EQ(list.records[0].material, 5u);
        }
    }
}

TEST(ConvexFeatureSet, ClosestPointsOnSegments) {
    struct Case {
        const char* name;
        Point3F p0, p1, q0, q1;
        // Squared distance, with 1e10 standing for no result.
        F32 squared;
        Point3F onP, onQ;
    };
    // The closest points are not clamped to the segment ends. In "beyond an end of the first" the
    // lines come closest at x = 0 while that segment starts at x = 2, so the answer is no result
    // and not the distance from the end.
    const Case cases[] = {
        {"crossing at height 1", {-1, 0, 1}, {1, 0, 1}, {0, -1, 0}, {0, 1, 0}, 1, {0, 0, 1},
         {0, 0, 0}},
        {"skewed", {0, 0, 2}, {4, 0, 2}, {1, -1, 0}, {1, 3, 0}, 4, {1, 0, 2}, {1, 0, 0}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 1e10f, {}, {}},
        {"beyond an end of the first", {2, 0, 1}, {3, 0, 1}, {0, -1, 0}, {0, 1, 0}, 1e10f, {}, {}},
        {"beyond an end of the second", {-1, 0, 1}, {1, 0, 1}, {0, 2, 0}, {0, 3, 0}, 1e10f, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3F onP;
        Point3F onQ;
        EXPECT_FLOAT_EQ(closestPointsOnSegments(c.p0, c.p1, c.q0, c.q1, onP, onQ), c.squared);
        // The output points are looked at only when there is a result, so callers should test the
        // returned value before using them.
        if (c.squared < 1e10f) {
            expectNear(onP, c.onP);
            expectNear(onQ, c.onQ);
        }
    }
}

TEST(ConvexFeatureSet, EdgeEdgeContacts) {
    struct Case {
        const char* name;
        Point3F s0, s1; // the segment of feature A
        // Zero covers the crossing case too: the points coincide, so no direction is left from
        // which to take a normal.
        S32 contacts;
        F32 distance;
        Point3F normal;
    };
    // Feature B: one edge along y at the origin. Feature A: one edge given per case.
    const Case cases[] = {
        {"0.005 above", {-1, 0, 0.005f}, {1, 0, 0.005f}, 1, 0.005f, {0, 0, 1}},
        {"0.005 below", {-1, 0, -0.005f}, {1, 0, -0.005f}, 1, 0.005f, {0, 0, -1}},
        {"crossing: no normal", {-1, 0, 0}, {1, 0, 0}, 0, 0, {}},
        {"parallel", {0, -1, 0.005f}, {0, 1, 0.005f}, 0, 0, {}},
        {"beyond the tolerance", {-1, 0, 0.02f}, {1, 0, 0.02f}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConvexFeatureSet a;
        a.vertices.pushBack(c.s0);
        a.vertices.pushBack(c.s1);
        // Edges hold indices into the set's own vertices, so both points have to be there before
        // the edge can be used.
        a.edges.pushBack({{0, 1}});
        ConvexFeatureSet b;
        b.vertices.pushBack({0, -1, 0});
        b.vertices.pushBack({0, 1, 0});
        b.edges.pushBack({{0, 1}});
        b.material = 9;
        ContactList list;
        a.addContacts(b, &list, 0.01f);
        ASSERT_EQ(list.count, c.contacts);
        if (c.contacts) {
            // Features without faces contain every point, so the distance counts as inside.
            EXPECT_NEAR(list.records[0].distance, -c.distance, 1e-6f);
            // The normal points from B's edge towards A's, so it changes sign when A passes below.
            expectNear(list.records[0].normal, c.normal);
            EXPECT_EQ(list.records[0].material, 9u);
        }
    }
}

TEST(ConvexFeatureSet, VertexOfBInsideAFaceOfATakesBsObjectAndTheReversedNormal) {
    BoxConvex box;
        box.setFromBox(UnitBox);
    ConvexFeatureSet a;
    box.collectFeatures(Matrix44F(), {0, 0, 1}, &a);
    a.material = 1;
    ConvexFeatureSet b;
    // Off the diagonal x = y, where the face test finds no contact, and 0.003 below the face,
    // within the tolerance of 0.01.
    b.vertices.pushBack({0.5f, -0.2f, 0.997f});
    b.material = 2;
    // Serves only as a recognisable address to compare with the record. It points at no
    // SceneObject, so it must be passed on and never followed.
    SceneObject* const objectB = reinterpret_cast<SceneObject*>(&b);
    b.object = objectB;
    ContactList list;
    a.addContacts(b, &list, 0.01f);
    ASSERT_EQ(list.count, 1);
    // The face's own normal is +z. It is reversed because here the vertex belongs to B, which
    // keeps the normal pointing towards A as in the edge contacts.
    expectNear(list.records[0].normal, {0, 0, -1});
    EXPECT_EQ(list.records[0].object, objectB);
    EXPECT_EQ(list.records[0].material, 2u);
    EXPECT_NEAR(list.records[0].distance, -0.003f, 1e-6f);
}

TEST(ConvexFeatureSet, StopsAtSixtyFourContacts) {
    BoxConvex box;
        box.setFromBox(UnitBox);
    ConvexFeatureSet top;
    box.collectFeatures(Matrix44F(), {0, 0, 1}, &top);
    ContactList list;
    for (U32 i = 0; i < 70; ++i) {
        // Each call on its own would yield one contact, at distance 0 inside the face, so the last
        // six of the 70 are dropped and the earlier records remain.
        top.addVertexFaceContacts({0.3f, 0.1f, 1.0f}, &list, false, 0.01f);
    }
    EXPECT_EQ(list.count, 64);
}

// DepthSortList: which polygons it keeps, the near-to-far order (moves and splits) checked
// by sampling depths along view rays, the partition of a view-plane square across the
// receivers, the surface mapping, and the debug drawing on a recording GL table.
#include "collision/depthSortList.h"
#include "console/consoleVariables.h"
#include "platform/glEntryTable.h"
#include "polyListTestSupport.h"

#include <cmath>
#include <string>

using namespace PolyListTest;

namespace {
// The view box x in [-5, 5], y in [0, 10], z in [-5, 5], the view transform identity.
void startList(DepthSortList& list) {
    list.clear();
    list.set(Matrix44F(), Point3F(10, 10, 10));
    // With an identity object transform and unit scale, the points a test emits are already in the
    // list's space.
    list.applyObjectTransform(Matrix44F(), Point3F(1, 1, 1));
}

// A quad over x in [x0, x1], z in [z0, z1] at depth y = depth + slopeX x + slopeZ z, wound
// so that it faces the viewer.
std::vector<Point3F> facingQuad(F32 x0, F32 x1, F32 z0, F32 z1, F32 depth, F32 slopeX = 0,
                                F32 slopeZ = 0) {
    // Depth is linear in x and z: depth 5 with slopeZ 1 gives y = 1 at z = -4 and y = 9 at z = 4.
    auto at = [&](F32 x, F32 z) { return Point3F(x, depth + slopeX * x + slopeZ * z, z); };
    return {at(x0, z0), at(x0, z1), at(x1, z1), at(x1, z0)};
}

// Depth of polygon p along the view ray through (x, z), or false when the ray misses it.
bool depthAt(const DepthSortList& list, U32 p, F32 x, F32 z, F32& depth) {
    const std::vector<Point3F> corners = cornersOf(list, p);
    for (size_t i = 0; i < corners.size(); ++i) {
        // The first edge runs from the last corner to the first, which closes the outline.
        const Point3F& a = corners[(i + corners.size() - 1) % corners.size()];
        const Point3F& b = corners[i];
        // The sign tells on which side of edge a-b the ray passes, seen in x and z, and a positive
        // value is outside for the winding of facingQuad. For the edge x = x0 going up in z it is
        // positive when x < x0. A ray exactly on an edge counts as a hit, so rays along a cut may
        // meet both pieces.
        if ((x - a.x) * (a.z - b.z) + (z - a.z) * (b.x - a.x) > 0.0f) {
            return false;
        }
    }
    const Plane3F& plane = list.polygons()[p].plane;
    // Solves the plane equation for y. The division holds because the list drops polygons whose
    // normal has almost no y part, so plane.y is not near zero for those it keeps.
    depth = -(plane.d + plane.x * x + plane.z * z) / plane.y;
    return true;
}

// Along every ray of a grid, the polygons it meets come in the sort order near to far.
void expectNearToFar(const DepthSortList& list) {
    for (F32 x = -4.9f; x < 5.0f; x += 0.23f) {
        for (F32 z = -4.9f; z < 5.0f; z += 0.23f) {
            F32 previous = -1e9f;
            for (U32 position = 0; position < list.sortOrder().size(); ++position) {
                F32 depth = 0;
                if (!depthAt(list, list.sortOrder()[position], x, z, depth)) {
                    continue;
                }
                // The slack of 0.02 covers rounding and polygons that meet along a cut, where the
                // depths are nearly equal and either order will do.
                EXPECT_GE(depth, previous - 0.02f) << "ray " << x << " " << z;
                previous = depth;
            }
        }
    }
}

// Hands the list a plane of the caller's choice instead of one worked out from the corners, so the
// facing test can be tried with normals that do not fit the quad. The plane has to be given while
// the polygon is open.
void emitWithPlane(DepthSortList& list, const std::vector<Point3F>& corners,
                   const Plane3F& plane) {
    std::vector<U32> indices;
    for (const Point3F& corner : corners) {
        indices.push_back(list.appendPoint(corner));
    }
    list.openPolygon(0, 0);
    for (U32 index : indices) {
        list.appendVertex(index);
    }
    list.usePlane(plane);
    list.closePolygon();
}

// Shoelace sum over x and z alone. Depth plays no part, so a piece on a sloping receiver measures
// the same as the part of the square it came from. The absolute value makes the winding
// irrelevant.
F32 areaXZ(const Vector<Point3F>& points, const PolyListPolygon& piece) {
    F32 twice = 0;
    for (U32 i = 0; i < piece.vertexCount; ++i) {
        const Point3F& a = points[piece.vertexStart + i];
        const Point3F& b = points[piece.vertexStart + (i + 1) % piece.vertexCount];
        twice += a.x * b.z - b.x * a.z;
    }
    return std::fabs(twice) * 0.5f;
}
} // namespace

TEST(DepthSortList, SetBuildsTheViewBoxPlanes) {
    DepthSortList list;
    list.set(Matrix44F(), Point3F(2, 4, 6));
    // The planes face outward, so inside points have distances of zero or less: {-1, 0, 0, -1}
    // means x >= -1 and {0, 1, 0, -4} means y <= 4. The size (2, 4, 6) is centred on x and z, but
    // y runs from 0 to 4.
    const Plane3F expected[6] = {{-1, 0, 0, -1}, {1, 0, 0, -1}, {0, -1, 0, 0},
                                 {0, 1, 0, -4},  {0, 0, -1, -3}, {0, 0, 1, -3}};
    ASSERT_EQ(list.clipPlanes().size(), 6u);
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.clipPlanes()[i].normal(), expected[i].normal());
        EXPECT_EQ(list.clipPlanes()[i].d, expected[i].d);
    }
    EXPECT_EQ(list.cullNormal(), Point3F(0, 1, 0));
    // This is half the size on every axis, y included, although the box is not centred on y = 0.
    EXPECT_EQ(list.halfExtent(), Point3F(1, 2, 3));
}

TEST(DepthSortList, KeepsOnlyPolygonsFacingTheViewer) {
    struct Case {
        const char* name;
        Plane3F plane;
        bool kept;
    };
    // The second and third cases bracket the limit on the normal's y part: -0.06 still faces the
    // viewer enough and -0.04 does not.
    const Case cases[] = {
        {"facing straight at the viewer", {0, -1, 0, 2}, true},
        {"just steep enough", {0, -0.06f, 0.998f, 0}, true},
        {"nearly edge-on", {0, -0.04f, 1, 0}, false},
        {"edge-on", {1, 0, 0, 0}, false},
        {"facing away", {0, 1, 0, -2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthSortList list;
        startList(list);
        emitWithPlane(list, facingQuad(-1, 1, -1, 1, 2), c.plane);
        EXPECT_EQ(list.polygons().size(), c.kept ? 1u : 0u);
        // The sort order and the extents run alongside the polygons, so a dropped polygon must
        // leave no entry in either.
        EXPECT_EQ(list.sortOrder().size(), list.polygons().size());
        EXPECT_EQ(list.extents().size(), list.polygons().size());
        if (!c.kept) {
            // The corner indices were added before the polygon was judged, so dropping it has to
            // take them back.
            EXPECT_TRUE(list.indices().empty());
        }
    }
}

TEST(DepthSortList, ClipsToTheViewBoxAndRecordsExtents) {
    DepthSortList list;
    startList(list);
    // The quad sticks out at x = -8 and z = 7 and is cut back to -5 and 5. Its other two sides lie
    // inside and stay, and being flat it has the same least and greatest depth.
    emitPolygon(list, facingQuad(-8, 2, -1, 7, 3));
    ASSERT_EQ(list.polygons().size(), 1u);
    const DepthSortList::Extents& e = list.extents()[0];
    EXPECT_FLOAT_EQ(e.xMin, -5);
    EXPECT_FLOAT_EQ(e.xMax, 2);
    EXPECT_FLOAT_EQ(e.yMin, 3);
    EXPECT_FLOAT_EQ(e.yMax, 3);
    EXPECT_FLOAT_EQ(e.zMin, -1);
    EXPECT_FLOAT_EQ(e.zMax, 5);
}

TEST(DepthSortList, SortsNearToFar) {
    struct Case {
        const char* name;
        std::vector<std::vector<Point3F>> polygons; // in emission order
        U32 sortedCount;                            // polygons after splits
        std::vector<U32> firstPolygons;             // expected order of the emitted ones
    };
    // In the second case the slope has depth 5 + z, so its nearest point is at 1, nearer than the
    // square at 4. Under the square, at z from 2 to 3, the slope is 7 to 8 deep, so the square
    // must come first and sorting by nearest depth alone would fail. In the X case the slopes
    // cross at z = 0, and cutting one of them there makes three polygons.
    const Case cases[] = {
        {"parallel squares emitted far first",
         {facingQuad(-2, 2, -2, 2, 3), facingQuad(-1, 1, -1, 1, 1)},
         2,
         {1, 0}},
        {"a near square over the far end of a slope, moved before it",
         {facingQuad(-2, 2, -4, 4, 5, 0, 1), facingQuad(-1, 1, 2, 3, 4)},
         2,
         {1, 0}},
        {"apart on screen: order by nearest depth",
         {facingQuad(1, 2, 1, 2, 3), facingQuad(-2, -1, -2, -1, 2)},
         2,
         {1, 0}},
        {"two slopes crossing in an X are split",
         {facingQuad(-2, 2, -2, 2, 2, 0, 0.5f), facingQuad(-2, 2, -2, 2, 2, 0, -0.5f)},
         3,
         {}},
        {"three slopes crossing",
         {facingQuad(-3, 3, -3, 3, 4, 0.6f, 0), facingQuad(-3, 3, -3, 3, 4, -0.6f, 0),
          facingQuad(-3, 3, -3, 3, 4, 0, 0.6f)},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthSortList list;
        startList(list);
        for (const std::vector<Point3F>& polygon : c.polygons) {
            emitPolygon(list, polygon);
        }
        // Nothing is split while polygons are emitted, so any growth in number below comes from
        // sortByDepth.
        ASSERT_EQ(list.polygons().size(), c.polygons.size());
        list.sortByDepth();
        // A sortedCount of 0 means the number of pieces is left open and there only have to be
        // more than were emitted.
        if (c.sortedCount > 0) {
            EXPECT_EQ(list.polygons().size(), c.sortedCount);
        } else {
            EXPECT_GT(list.polygons().size(), c.polygons.size());
        }
        EXPECT_EQ(list.sortOrder().size(), list.polygons().size());
        EXPECT_EQ(list.extents().size(), list.polygons().size());
        for (U32 i = 0; i < c.firstPolygons.size(); ++i) {
            // The sort order holds polygon indices, so {1, 0} says that the second emitted polygon
            // comes first. An empty expectation leaves the order to the ray check.
            EXPECT_EQ(list.sortOrder()[i], c.firstPolygons[i]) << "position " << i;
        }
        expectNearToFar(list);
    }
}

TEST(DepthSortList, PartitionsASquareAcrossTheReceivers) {
    struct Receiver {
        std::vector<Point3F> corners;
        F32 area; // of the square's pieces on it
    };
    struct Case {
        const char* name;
        std::vector<Receiver> receivers;
    };
    // Seen along y the square has an area of 4. The small near receiver takes 1 of it and leaves 3
    // to the large one behind. In the last case the half with nothing behind it yields no piece,
    // so just 2 is accounted for.
    const Case cases[] = {
        {"side by side, one sloping",
         {{facingQuad(-2, 0, -2, 2, 2), 2.0f}, {facingQuad(0, 2, -2, 2, 4, 0.5f, 0), 2.0f}}},
        {"a small near square over a large far one",
         {{facingQuad(-4, 4, -4, 4, 6), 3.0f}, {facingQuad(-0.5f, 0.5f, -0.5f, 0.5f, 1), 1.0f}}},
        {"half the square over nothing", {{facingQuad(-2, 0, -2, 2, 3), 2.0f}}},
    };
    // Lies on the near side of the view box at y = 0, wound like facingQuad.
    const Point3F square[4] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DepthSortList list;
        startList(list);
        for (const Receiver& receiver : c.receivers) {
            emitPolygon(list, receiver.corners);
        }
        Vector<PolyListPolygon> pieces;
        Vector<Point3F> points;
        list.partitionByDepth(square, 4, pieces, points);
        std::vector<F32> areas(c.receivers.size(), 0.0f);
        for (const PolyListPolygon& piece : pieces) {
            // Each piece lies on the plane of exactly one receiver.
            S32 on = -1;
            for (U32 r = 0; r < c.receivers.size() && on < 0; ++r) {
                bool all = true;
                for (U32 i = 0; i < piece.vertexCount; ++i) {
                    // Assumes that polygon r is still receiver r after the partition. A piece
                    // belongs to a receiver when all its points are within 1e-4 of that plane.
                    all = all && std::fabs(list.polygons()[r].plane.distanceTo(
                                     points[piece.vertexStart + i])) < 1e-4f;
                }
                on = all ? S32(r) : -1;
            }
            // A piece on no receiver ends the test here, before -1 could be used as an index.
            ASSERT_GE(on, 0);
            areas[on] += areaXZ(points, piece);
        }
        for (U32 r = 0; r < c.receivers.size(); ++r) {
            EXPECT_NEAR(areas[r], c.receivers[r].area, 1e-4f) << "receiver " << r;
        }
    }
}

TEST(DepthSortList, SurfaceMappingIsTheInverseListTransformAndTheBox) {
    DepthSortList list;
    Matrix44F view;
    view.setColumn(3, Point3F(1, 2, 3));
    list.set(view, Point3F(2, 4, 6));
    list.applyObjectTransform(Matrix44F(), Point3F(1, 1, 1));
    Matrix44F mapping;
    Box3F box;
    ASSERT_TRUE(list.getSurfaceMapping(mapping, box));
    Point3F origin;
    mapping.getColumn(3, origin);
    // The view moves by (1, 2, 3) and the object transform adds nothing, so the inverse moves by
    // the negated amounts.
    EXPECT_EQ(origin, Point3F(-1, -2, -3));
    // The box is the view box set above: the size (2, 4, 6) centred on x and z, with y starting at
    // 0.
    EXPECT_EQ(box.min, Point3F(-1, 0, -3));
    EXPECT_EQ(box.max, Point3F(1, 4, 3));
}

namespace {
// A global, because the GL entries are plain function pointers with no room for a pointer to the
// test.
std::vector<std::string> gDepthSortListCalls;

// The index count is enough to tell the fixture's two polygons apart: 4 is the quad and 3 the
// triangle.
void recordDrawElementsDepthSortList(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    gDepthSortListCalls.push_back("polygon " + std::to_string(count));
}
void recordDepthMask(GLboolean flag) {
    gDepthSortListCalls.push_back(flag ? "depth writes on" : "depth writes off");
}
void recordBegin(GLenum mode) {
    gDepthSortListCalls.push_back("loop");
}
void ignoreVertex(GLfloat, GLfloat, GLfloat) {}
void ignoreEnd() {}

class DepthSortListDrawing : public testing::Test {
protected:
    void SetUp() override {
        // The whole table is saved before any entry is replaced, so TearDown can put it back with
        // one assignment.
        mSaved = gGLEntries;
        gDepthSortListCalls.clear();
        gGLEntries.glDrawElements.activePointer = recordDrawElementsDepthSortList;
        gGLEntries.glDepthMask.activePointer = recordDepthMask;
        gGLEntries.glBegin.activePointer = recordBegin;
        gGLEntries.glVertex3f.activePointer = ignoreVertex;
        gGLEntries.glEnd.activePointer = ignoreEnd;
        startList(mList);
        emitPolygon(mList, facingQuad(-1, 1, -1, 1, 2));
        // The triangle lies at depth 5 behind the quad at depth 2, so the sorted order equals the
        // emission order: quad, then triangle.
        emitPolygon(mList, {{-1, 5, -1}, {0, 5, 1}, {1, 5, -1}});
        mList.sortByDepth();
    }
    void TearDown() override {
        gGLEntries = mSaved;
        Con::setVariableValue("$only", "");
    }

    GLEntryTable mSaved;
    DepthSortList mList;
};
} // namespace

TEST_F(DepthSortListDrawing, DrawsTheSortedPolygonsThenTheBox) {
    struct Case {
        const char* only;
        bool depthWrite;
        std::vector<std::string> polygons;
    };
    // Both an empty $only and -1 draw all polygons, while 1 picks the triangle. With 7 no polygon
    // matches, yet the depth mask is still set and the box still drawn.
    const Case cases[] = {
        {"", true, {"depth writes on", "polygon 4", "polygon 3"}},
        {"-1", false, {"depth writes off", "polygon 4", "polygon 3"}},
        {"1", true, {"depth writes on", "polygon 3"}},
        {"7", true, {"depth writes on"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.only);
        // SetUp clears the record once for the whole test, so each case has to start it afresh.
        gDepthSortListCalls.clear();
        Con::setVariableValue("$only", c.only);
        mList.debugDraw(c.depthWrite);
        std::vector<std::string> expected = c.polygons;
        // The box adds six outline loops after the polygons, whatever $only selects.
        expected.insert(expected.end(), 6, "loop");
        EXPECT_EQ(gDepthSortListCalls, expected);
    }
}

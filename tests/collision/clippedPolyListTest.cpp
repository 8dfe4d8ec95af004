// ClippedPolyList: the clipping table, culling, the refused 33rd plane, reset, and the
// debug drawing on a recording GL table.
#include "collision/clippedPolyList.h"
#include "platform/glEntryTable.h"
#include "polyListTestSupport.h"
#include "support/capturedLog.h"

#include <string>

using namespace PolyListTest;

namespace {
// Clip region x <= 1 (outside where x > 1).
const Plane3F XAtOne = planeThrough({1, 0, 0}, {1, 0, 0});
} // namespace

TEST(ClippedPolyList, ClipsPolygonsAgainstThePlanes) {
    struct Case {
        const char* name;
        std::vector<Plane3F> planes;
        std::vector<Point3F> corners;
        std::vector<Point3F> kept; // empty: the polygon is removed
        // Vertices that clipping adds beyond the corners handed in, counted even when one lands on
        // an existing corner.
        U32 newVertices;
    };
    // In the on-plane case the edge from (1, 0, 0) to (2, 1, 0) is cut at its own start, which
    // repeats that corner, and the edge from (2, 1, 0) to (0, 1, 0) is cut half way at (1, 1, 0).
    // That makes two new vertices and a loop of four. The square is cut at (1, 0, 0) and (1, 2,
    // 0).
    const Case cases[] = {
        {"no planes keep everything",
         {},
         {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}},
         {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}},
         0},
        {"inside stays unchanged",
         {XAtOne},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         0},
        {"an on-plane vertex is kept and made again at t = 0",
         {XAtOne},
         {{1, 0, 0}, {2, 1, 0}, {0, 1, 0}},
         {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         2},
        {"a straddling square gains two vertices",
         {XAtOne},
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}},
         2},
        {"all outside one plane is removed", {XAtOne}, {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClippedPolyList list;
        // The planes go in before the polygon because each vertex carries an outsideMask with one
        // bit per plane.
        for (const Plane3F& plane : c.planes) {
            ASSERT_TRUE(list.addClipPlane(plane));
        }
        emitPolygon(list, c.corners);
        // Corners that were clipped off stay in the vertex array: the removed triangle still
        // leaves its three points, though no polygon or index refers to them.
        EXPECT_EQ(list.vertices().size(), c.corners.size() + c.newVertices);
        if (c.kept.empty()) {
            EXPECT_TRUE(list.holdsNoPolygons());
            EXPECT_TRUE(list.indices().empty());
            continue;
        }
        ASSERT_EQ(list.polygons().size(), 1u);
        const std::vector<Point3F> corners = cornersOf(list, 0);
        ASSERT_EQ(corners.size(), c.kept.size());
        // The same cycle, starting at the first expected corner.
        U32 offset = 0;
        // Clipping may start the loop at another corner, so the comparison turns it to line up.
        // The search uses exact equality and stops at the first match, so the doubled (1, 0, 0)
        // must not be split across the end of the stored loop. Without a match, offset reaches the
        // size and the assertion below ends the test before the modulo lookup.
        while (offset < corners.size() && !(corners[offset] == c.kept[0])) {
            ++offset;
        }
        ASSERT_LT(offset, corners.size());
        for (U32 i = 0; i < corners.size(); ++i) {
            expectNear(corners[(offset + i) % corners.size()], c.kept[i]);
        }
        EXPECT_EQ(list.indices().size(), c.kept.size()) << "the loops clipped away are gone";
    }
}

TEST(ClippedPolyList, ThreePlanesAroundTheCentreKeepTheInnerPart) {
    // A large triangle whose corners each lie outside a different one of three planes
    // bounding a small region around its centre.
    const std::vector<Point3F> triangle = {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}};
    // The normals point out of the region kept, which is x >= -1, x <= 1 and y <= 1. There is no
    // bound below, so the triangle's base at y = -10 survives.
    const std::vector<Plane3F> aroundCentre = {planeThrough({-1, 0, 0}, {-1, 0, 0}),
                                               planeThrough({1, 0, 0}, {1, 0, 0}),
                                               planeThrough({0, 1, 0}, {0, 1, 0})};
    ClippedPolyList list;
    for (const Plane3F& plane : aroundCentre) {
        ASSERT_TRUE(list.addClipPlane(plane));
    }
    emitPolygon(list, triangle);
    ASSERT_EQ(list.polygons().size(), 1u);
    for (const Point3F& corner : cornersOf(list, 0)) {
        for (const Plane3F& plane : aroundCentre) {
            // Inside means a distance of zero or less, and the small tolerance allows for rounding
            // at the cut points.
            EXPECT_LE(plane.distanceTo(corner), 1e-5f);
        }
    }
    // At x = -1 and x = 1 the slanted sides have climbed to y = 8, above the cut at y = 1, so none
    // of their length remains and the corners are (-1, -10), (1, -10), (1, 1) and (-1, 1).
    EXPECT_EQ(list.polygons()[0].vertexCount, 4u) << "the rectangle x -1..1, y -10..1";

    // Moved so that the region misses it after the first planes cut it: nothing is left.
    ClippedPolyList missing;
    for (const Plane3F& plane : aroundCentre) {
        missing.addClipPlane(plane);
    }
    // All of this triangle has y >= 5, so the plane y <= 1 must remove whatever the two x planes
    // leave, and the index array has to end empty as well.
    emitPolygon(missing, {{-10, 5, 0}, {10, 5, 0}, {0, 20, 0}});
    EXPECT_TRUE(missing.holdsNoPolygons());
    EXPECT_TRUE(missing.indices().empty());
}

TEST(ClippedPolyList, CullNormalDropsPolygonsFacingAlongIt) {
    ClippedPolyList list;
    list.setCullNormal({0, 1, 0});
    // Normal (0, 1, 0): (a - b) x (c - b) with these corners.
    emitPolygon(list, {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}});
    // Culling acts on the polygon and not on its points, so the three vertices stay in the list.
    EXPECT_EQ(list.vertices().size(), 3u);
    EXPECT_TRUE(list.holdsNoPolygons());
    // The same corners in reverse order turn the normal to (0, -1, 0), against the cull normal,
    // and the polygon is kept.
    emitPolygon(list, {{1, 0, 0}, {0, 0, 0}, {0, 0, 1}});
    ASSERT_EQ(list.polygons().size(), 1u);
    EXPECT_NEAR(list.polygons()[0].plane.y, -1.0f, 1e-6f);
}

TEST(ClippedPolyList, AThirtyThirdClipPlaneIsRefused) {
    ClippedPolyList list;
    // A vertex mask has 32 bits and each plane takes one, which is where the limit comes from.
    for (U32 i = 0; i < 32; ++i) {
        ASSERT_TRUE(list.addClipPlane(planeThrough({F32(i), 0, 0}, {1, 0, 0})));
    }
    CapturedLog log;
    EXPECT_FALSE(list.addClipPlane(XAtOne));
    EXPECT_EQ(list.clipPlanes().size(), 32u);
    // The refusal is logged exactly once and names the plane by its count from one, while the 32
    // planes already held stay as they were.
    EXPECT_EQ(log.containing("ClippedPolyList::addClipPlane: refused plane 33").size(), 1u);
    // Plane i bounds x <= i: the masks use all 32 bits and no more.
    list.appendPoint({30.5f, 0, 0});
    list.appendPoint({31.5f, 0, 0});
    // 30.5 lies beyond the planes x <= 0 to x <= 30, which sets bits 0 to 30 and leaves bit 31
    // clear. 31.5 lies beyond all 32.
    EXPECT_EQ(list.vertices()[0].outsideMask, 0x7FFFFFFFu);
    EXPECT_EQ(list.vertices()[1].outsideMask, 0xFFFFFFFFu);
}

TEST(ClippedPolyList, ResetKeepsTheClipPlanesAndTheCullNormal) {
    ClippedPolyList list;
    list.addClipPlane(XAtOne);
    list.setCullNormal({0, 0, 1});
    // This winding gives the normal (0, 0, 1), equal to the cull normal, so what reset has to
    // clear here is the three vertices.
    emitPolygon(list, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    list.reset();
    EXPECT_TRUE(list.holdsNoPolygons());
    EXPECT_TRUE(list.vertices().empty());
    // Clip planes and cull normal are settings and outlive reset; a caller reusing a list for
    // another region has to clear the planes by other means.
    EXPECT_EQ(list.clipPlanes().size(), 1u);
    EXPECT_EQ(list.cullNormal().z, 1.0f);
}

namespace {
// A recording GL table: the calls debugDraw makes, as text.
std::vector<std::string> gCalls;

// The pointer is left out of the text because its address changes between runs. The stride of 16
// expected below is three floats and the 32-bit outside mask.
void recordVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    gCalls.push_back("vertexPointer " + std::to_string(size) + " " + std::to_string(stride));
}
void recordEnableClientState(GLenum array) {
    gCalls.push_back("enableClientState " + std::to_string(array));
}
void recordDisableClientState(GLenum array) {
    gCalls.push_back("disableClientState " + std::to_string(array));
}
// Only red and alpha are written down, so a change to green or blue alone would go unnoticed.
void recordColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gCalls.push_back("color4 " + std::to_string(r) + " " + std::to_string(a));
}
void recordColor3f(GLfloat r, GLfloat g, GLfloat b) {
    gCalls.push_back("color3 " + std::to_string(r));
}
void recordEnable(GLenum cap) {
    gCalls.push_back("enable " + std::to_string(cap));
}
void recordDisable(GLenum cap) {
    gCalls.push_back("disable " + std::to_string(cap));
}
void recordBlendFunc(GLenum source, GLenum destination) {
    gCalls.push_back("blendFunc " + std::to_string(source) + " " + std::to_string(destination));
}
// Reads the first index through the pointer, which works only while the indices are 32-bit values
// in client memory. That index tells which polygon a call draws.
void recordDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    gCalls.push_back("drawElements " + std::to_string(mode) + " " + std::to_string(count) + " " +
                     std::to_string(*static_cast<const GLuint*>(indices)));
}

// Swaps nine GL entries for recorders and puts the whole table back afterwards, also when a test
// fails. The recorders are plain functions without a context argument, so they share the global
// gCalls, which SetUp empties.
class RecordingGL : public testing::Test {
protected:
    void SetUp() override {
        // The copy must be taken before the first entry is replaced, or TearDown would restore a
        // recorder.
        mSaved = gGLEntries;
        gCalls.clear();
        gGLEntries.glVertexPointer.activePointer = recordVertexPointer;
        gGLEntries.glEnableClientState.activePointer = recordEnableClientState;
        gGLEntries.glDisableClientState.activePointer = recordDisableClientState;
        gGLEntries.glColor4f.activePointer = recordColor4f;
        gGLEntries.glColor3f.activePointer = recordColor3f;
        gGLEntries.glEnable.activePointer = recordEnable;
        gGLEntries.glDisable.activePointer = recordDisable;
        gGLEntries.glBlendFunc.activePointer = recordBlendFunc;
        gGLEntries.glDrawElements.activePointer = recordDrawElements;
    }
    void TearDown() override { gGLEntries = mSaved; }

    GLEntryTable mSaved;
};
} // namespace

TEST_F(RecordingGL, DebugDrawFillsThenOutlinesEachPolygon) {
    ClippedPolyList list;
    emitPolygon(list, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // This polygon's vertices follow the triangle's three, so its draw calls start at index 3.
    emitPolygon(list, {{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}});
    list.debugDraw();
    // Exact sequence, with the GL constants as decimal text: 32884 is GL_VERTEX_ARRAY, 3042
    // GL_BLEND, 2884 GL_CULL_FACE, 770 and 771 the source alpha and one-minus-source-alpha
    // factors, 9 GL_POLYGON and 2 GL_LINE_LOOP. All fills come before all outlines, so state is
    // switched once per pass and not once per polygon.
    const std::vector<std::string> expected = {
        "vertexPointer 3 16",       "enableClientState 32884",
        "color4 1.000000 0.250000", "enable 3042",
        "blendFunc 770 771",        "disable 2884",
        "drawElements 9 3 0",       "drawElements 9 4 3",
        "color3 0.600000",          "disable 3042",
        "drawElements 2 3 0",       "drawElements 2 4 3",
        "disableClientState 32884",
    };
    // Comparing whole vectors makes an extra, missing or reordered call fail, so any change to the
    // drawing has to be repeated in the table.
    EXPECT_EQ(gCalls, expected);
}

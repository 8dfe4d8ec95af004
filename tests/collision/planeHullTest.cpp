// PlaneHull: the hull of a transformed box, and the recorded GL of its two drawings and of
// the swept contacts.
#include "collision/extrudedPolyList.h"
#include "collision/planeHull.h"
#include "platform/glEntryTable.h"
#include "polyListTestSupport.h"

#include <string>
#include <vector>

using namespace PolyListTest;

namespace {
// A box of size (2, 3, 4) from (1, 1, 1), turned a quarter about z and moved by (10, 0, 0).
PlaneHull turnedHull() {
    Matrix44F transform(false);
    transform(0, 1) = -1; // x' = -y
    transform(1, 0) = 1;  // y' = x
    transform(2, 2) = 1;
    transform(3, 3) = 1;
    transform.setColumn(3, {10, 0, 0});
    PlaneHull hull;
    // The sides differ in length and the box is turned, so a swapped axis or a missed rotation
    // moves the expected points.
    hull.buildFromTransformedBox(transform, Box3F({1, 1, 1}, {3, 4, 5}));
    return hull;
}
} // namespace

TEST(PlaneHull, BuildsPointsPlanesAndEdgesInTheirOrder) {
    const PlaneHull hull = turnedHull();
    // p = (10 - 1, 1, 1); ax = (0, 2, 0), ay = (-3, 0, 0), az = (0, 0, 4).
    const std::vector<Point3F> points = {{9, 1, 1}, {6, 1, 1}, {6, 3, 1}, {9, 3, 1},
                                         {9, 1, 5}, {6, 1, 5}, {6, 3, 5}, {9, 3, 5}};
    // Stops the test on a wrong count, since the loop below indexes the points unchecked.
    ASSERT_EQ(hull.points.size(), 8u);
    for (U32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expectNear(hull.points[i], points[i]);
    }
    // In terms of the box's own axes the order is -ax, +ay, +ax, -ay, -az, +az. The face numbers
    // in the edge table below refer to it.
    const std::vector<Point3F> normals = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0},
                                          {1, 0, 0},  {0, 0, -1}, {0, 0, 1}};
    ASSERT_EQ(hull.planes.size(), 6u);
    for (U32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        expectNear(hull.planes[i].normal(), normals[i]);
        // Every corner lies on or behind every plane.
        for (const Point3F& point : hull.points) {
            EXPECT_LE(hull.planes[i].distanceTo(point), 1e-5f);
        }
    }
    ASSERT_EQ(hull.edges.size(), 12u);
    // Each row is two faces, then two vertices. The rows come in threes for i = 0 to 3: the bottom
    // edge {i, 4, i, i+1}, the top edge {5, i, i+4, i+5} and the upright {i-1, i, i, i+4}, with
    // indices wrapping within each ring of four. For i = 3 that gives {3, 4, 3, 0}, {5, 3, 7, 4}
    // and {2, 3, 3, 7}.
    const U32 expected[12][4] = {{0, 4, 0, 1}, {5, 0, 4, 5}, {3, 0, 0, 4}, {1, 4, 1, 2},
                                 {5, 1, 5, 6}, {0, 1, 1, 5}, {2, 4, 2, 3}, {5, 2, 6, 7},
                                 {1, 2, 2, 6}, {3, 4, 3, 0}, {5, 3, 7, 4}, {2, 3, 3, 7}};
    for (U32 i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const PlaneHull::Edge& edge = hull.edges[i];
        EXPECT_EQ(edge.face[0], expected[i][0]);
        EXPECT_EQ(edge.face[1], expected[i][1]);
        EXPECT_EQ(edge.vertex[0], expected[i][2]);
        EXPECT_EQ(edge.vertex[1], expected[i][3]);
        // Both end points lie on both faces.
        for (U32 end = 0; end < 2; ++end) {
            for (U32 face = 0; face < 2; ++face) {
                // Checks the table against the geometry, so a wrong entry shows even if the
                // expected rows shared it.
                EXPECT_NEAR(hull.planes[edge.face[face]].distanceTo(hull.points[edge.vertex[end]]),
                            0.0f, 1e-5f);
            }
        }
    }
}

namespace {
// The log is global because the GL entries are plain function pointers and have no object to carry
// it. SetUp empties it for each test.
std::vector<std::string> gHullCalls;

std::string text(F32 value) {
    char buffer[32];
    // %g drops trailing zeros and keeps six digits, so 1.0f becomes "1" and -0.2f becomes "-0.2"
    // despite its rounding.
    snprintf(buffer, sizeof(buffer), "%g", value);
    return buffer;
}
void recordHullVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    gHullCalls.push_back("vertexPointer " + std::to_string(size) + " " + std::to_string(stride));
}
void recordHullEnableClientState(GLenum array) {
    gHullCalls.push_back("enableClientState");
}
void recordHullDisableClientState(GLenum array) {
    gHullCalls.push_back("disableClientState");
}
void recordHullColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    gHullCalls.push_back("color " + text(r) + " " + text(g) + " " + text(b) + " " + text(a));
}
void recordHullColor3f(GLfloat r, GLfloat g, GLfloat b) {
    gHullCalls.push_back("color " + text(r) + " " + text(g) + " " + text(b));
}
void recordHullDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
    // Reads the first two entries as 32-bit indices, so it fits draws of one line per call; mode
    // and count are not logged.
    const GLuint* values = static_cast<const GLuint*>(indices);
    gHullCalls.push_back("lines " + std::to_string(values[0]) + "-" + std::to_string(values[1]));
}
void recordHullBegin(GLenum mode) {
    // Any mode other than GL_LINES is logged as a loop.
    gHullCalls.push_back(mode == GL_LINES ? "begin lines" : "begin loop");
}
void recordEnd() {
    gHullCalls.push_back("end");
}
void recordVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    gHullCalls.push_back("vertex " + text(x) + " " + text(y) + " " + text(z));
}

class PlaneHullDrawing : public testing::Test {
protected:
    void SetUp() override {
        // The whole table is kept, so TearDown restores it in one assignment. Entries not replaced
        // below still lead wherever they led before, so a drawing that uses another GL call needs
        // a recorder here.
        mSaved = gGLEntries;
        gHullCalls.clear();
        gGLEntries.glVertexPointer.activePointer = recordHullVertexPointer;
        gGLEntries.glEnableClientState.activePointer = recordHullEnableClientState;
        gGLEntries.glDisableClientState.activePointer = recordHullDisableClientState;
        gGLEntries.glColor4f.activePointer = recordHullColor4f;
        gGLEntries.glColor3f.activePointer = recordHullColor3f;
        gGLEntries.glDrawElements.activePointer = recordHullDrawElements;
        gGLEntries.glBegin.activePointer = recordHullBegin;
        gGLEntries.glEnd.activePointer = recordEnd;
        gGLEntries.glVertex3f.activePointer = recordVertex3f;
    }
    void TearDown() override { gGLEntries = mSaved; }

    GLEntryTable mSaved;
};

PlaneHull unitHull() {
    PlaneHull hull;
    hull.buildFromTransformedBox(Matrix44F(), Box3F({0, 0, 0}, {1, 1, 1}));
    return hull;
}
} // namespace

TEST_F(PlaneHullDrawing, DebugDrawDrawsEdgesThenNormals) {
    unitHull().debugDraw(ColorF(1, 0, 0, 1), ColorF(0, 1, 0, 0.5f));
    // Three floats per point and 12 bytes from one to the next: the hull's points are handed over
    // as they lie in memory.
    std::vector<std::string> expected = {"vertexPointer 3 12", "enableClientState",
                                         "color 1 0 0 1"};
    // The same order as the vertex pairs in the edge table of the build test.
    const char* edges[12] = {"0-1", "4-5", "0-4", "1-2", "5-6", "1-5",
                             "2-3", "6-7", "2-6", "3-0", "7-4", "3-7"};
    for (const char* edge : edges) {
        expected.push_back(std::string("lines ") + edge);
    }
    expected.push_back("disableClientState");
    expected.push_back("color 0 1 0 0.5");
    expected.push_back("begin lines");
    // From each face's centre, 0.2 along its normal.
    const char* normals[6][2] = {{"0 0.5 0.5", "-0.2 0.5 0.5"}, {"0.5 1 0.5", "0.5 1.2 0.5"},
                                 {"1 0.5 0.5", "1.2 0.5 0.5"},  {"0.5 0 0.5", "0.5 -0.2 0.5"},
                                 {"0.5 0.5 0", "0.5 0.5 -0.2"}, {"0.5 0.5 1", "0.5 0.5 1.2"}};
    for (const auto& normal : normals) {
        expected.push_back(std::string("vertex ") + normal[0]);
        expected.push_back(std::string("vertex ") + normal[1]);
    }
    expected.push_back("end");
    EXPECT_EQ(gHullCalls, expected);
}

TEST_F(PlaneHullDrawing, DrawSweptOutlinesTheLeadingEdgesPaths) {
    // Sweeping down: only the bottom leads, so its four edges, each with its moved copy.
    unitHull().drawSwept({0, 0, -2}, 0.5f);
    // The loop runs along edge 0-1 at the start and back along it at the end of the sweep; the two
    // last vertices are the same edge at time 0.5.
    const std::vector<std::string> firstEdge = {
        "color 0.5 0.5 0.5", "begin loop",        "vertex 0 0 0",       "vertex 0 1 0",
        "vertex 0 1 -2",     "vertex 0 0 -2",     "end",                "color 0.5 0.5 0",
        "begin lines",       "vertex 0 0 -1",     "vertex 0 1 -1",      "end"};
    ASSERT_EQ(gHullCalls.size(), 4 * firstEdge.size());
    EXPECT_EQ(std::vector<std::string>(gHullCalls.begin(), gHullCalls.begin() + 12), firstEdge);

    // Past the end of the sweep the moved edges are left out.
    gHullCalls.clear();
    unitHull().drawSwept({0, 0, -2}, 2.0f);
    // The colour, the begin, four vertices and the end remain for each edge, 28 calls in all.
    EXPECT_EQ(gHullCalls.size(), 4 * 7u);
}

TEST_F(PlaneHullDrawing, DrawContactsDrawsEachNormal) {
    PlaneHull hull = unitHull();
    ExtrudedPolyList list;
    ContactList contacts;
    list.sweepPolyhedron(hull, {0, 0, -1});
    list.setSweepVelocity({0, 0, -1});
    list.attachContactList(&contacts);
    // This winding faces the square up, against the sweep. The hull's bottom goes from z = 0 to -1
    // and meets it halfway.
    emitPolygon(list, {{5, -5, -0.5f}, {-5, -5, -0.5f}, {-5, 5, -0.5f}, {5, 5, -0.5f}});
    ASSERT_EQ(contacts.count, 1);
    // A fixed point keeps the expected text independent of where the contact was found. The normal
    // is still the computed one, (0, 0, 1), so the line ends one unit higher.
    contacts.records[0].point.set(1, 2, 3);
    list.drawContacts();
    const std::vector<std::string> expected = {"color 1 1 0", "begin lines", "vertex 1 2 3",
                                               "vertex 1 2 4", "end"};
    EXPECT_EQ(gHullCalls, expected);
}

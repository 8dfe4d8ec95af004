// The collision test tool: the cell volume of a box and its cuts by splitting-plane trees,
// the swept test against a wall ahead of the camera, the clipped test around the camera, and
// what is drawn when only renderAlways is on.
#include "collision/collisionTest.h"

#include "collision/splitTreeNode.h"
#include "console/consoleVariables.h"
#include "platform/glEntryTable.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace {

// A square wall in the plane y = wallY facing -y, or a leaf or split tree for the cells.
class TestObject : public SceneObject {
public:
    F32 wallY = 0.0f;
    bool hasWall = false;
    // Not owned: the tests point it at nodes on their own stack, which must outlive the collision
    // call.
    SplitTreeNode* tree = nullptr;
    // Counts calls even when there is no wall to give, so zero proves the object was never asked.
    U32 emitted = 0;

    // Ignores the query box and sphere and hands over the whole wall, leaving clipping, sweeping
    // or rejecting to the list under test.
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        ++emitted;
        if (!hasWall) {
            return false;
        }
        // Object and transform are set before the first appendPoint because the list maps points
        // as they are appended.
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        // This order makes (a - b) x (c - b) point along -y, in agreement with the plane passed to
        // usePlane below.
        const Point3F corners[4] = {
            {-10, wallY, -10}, {-10, wallY, 10}, {10, wallY, 10}, {10, wallY, -10}};
        U32 indices[4];
        for (U32 i = 0; i < 4; ++i) {
            indices[i] = list->appendPoint(corners[i]);
        }
        list->openPolygon(0, 0);
        for (U32 index : indices) {
            list->appendVertex(index);
        }
        // The distance to this plane is wallY - y: zero on the wall and positive on the side with
        // smaller y, where the camera stands.
        list->usePlane(Plane3F(0, -1, 0, wallY));
        list->closePolygon();
        return true;
    }
    SplitTreeNode* buildCollisionTree(ChunkAllocator*, const Box3F&) override { return tree; }
};

// The switches are statics shared by every test in the program, so the fixture calls this both
// before and after each test.
void switchAllOff() {
    // The size is the reach from the centre to each side: 2 gives a box from -2 to 2.
    CollisionTestTool::smBoxSize = 2.0f;
    CollisionTestTool::smTestPolytope = false;
    CollisionTestTool::smTestClippedPolyList = false;
    CollisionTestTool::smTestExtrudedPolyList = false;
    CollisionTestTool::smTestDepthSortList = false;
    CollisionTestTool::smDepthSort = false;
    CollisionTestTool::smDepthRender = false;
    CollisionTestTool::smRenderAlways = false;
}

// The edges of one cell.
std::vector<CellVolume::Edge> cellEdges(const CellVolume& volume, U32 cell) {
    std::vector<CellVolume::Edge> edges;
    // All cells keep their edges in one array, and each cell's own are chained through next until
    // a negative index, so neighbouring array entries need not belong to the same cell.
    for (S32 e = volume.cells()[cell].firstEdge; e >= 0; e = volume.edges()[e].next) {
        edges.push_back(volume.edges()[e]);
    }
    return edges;
}

// Every corner of a closed box-like cell meets exactly three of its edges.
void expectClosed(const CellVolume& volume, U32 cell) {
    // Counts edge ends per vertex index. A box has 12 edges, so 24 ends over 8 corners give 3
    // each; a missing or doubled edge changes the count at its two ends.
    std::map<U32, U32> degree;
    for (const CellVolume::Edge& edge : cellEdges(volume, cell)) {
        ++degree[edge.vertex[0]];
        ++degree[edge.vertex[1]];
    }
    for (const auto& entry : degree) {
        EXPECT_EQ(entry.second, 3u) << "cell " << cell << " vertex " << entry.first;
    }
}

class CollisionTestToolTest : public testing::Test {
protected:
    void SetUp() override { switchAllOff(); }
    void TearDown() override { switchAllOff(); }
};

} // namespace

TEST_F(CollisionTestToolTest, ABoxIsOneCellOfTwelveChainedEdges) {
    CellVolume volume;
    volume.buildFromTransformedBox(Matrix44F(), Box3F(Point3F(-1, -2, -3), Point3F(1, 2, 3)));
    ASSERT_EQ(volume.vertices().size(), 8u);
    ASSERT_EQ(volume.faces().size(), 6u);
    ASSERT_EQ(volume.cells().size(), 1u);
    // -1 marks the box itself, which no leaf of a tree has claimed yet.
    EXPECT_EQ(volume.cells()[0].leafValue, -1);
    const std::vector<CellVolume::Edge> edges = cellEdges(volume, 0);
    ASSERT_EQ(edges.size(), 12u);
    expectClosed(volume, 0);
    // Each edge lies on both faces it names.
    for (const CellVolume::Edge& edge : edges) {
        for (U32 face : edge.face) {
            EXPECT_EQ(volume.faces()[face].outer, 1);
            for (U32 end : edge.vertex) {
                EXPECT_NEAR(volume.faces()[face].plane.distanceTo(volume.vertices()[end].point),
                            0.0f, 1e-5f);
            }
        }
    }
}

TEST_F(CollisionTestToolTest, ATreeOfOneLeafAddsACopyOfTheBoxAndTheVolumeIsDrawn) {
    SplitTreeNode leaf;
    leaf.leafValue = 4;
    TestObject object;
    object.tree = &leaf;
    CollisionTestTool& tool = CollisionTestTool::instance();
    CollisionTestTool::smTestPolytope = true;
    SceneObject* objects[] = {&object};
    tool.collideWith(Matrix44F(), objects, 1);
    // Cell 0 remains the uncut box and cell 1 is the copy made for the leaf, carrying the leaf's
    // value and the object that supplied the tree.
    ASSERT_EQ(tool.cellVolume().cells().size(), 2u);
    EXPECT_EQ(tool.cellVolume().cells()[1].leafValue, 4);
    EXPECT_EQ(tool.cellVolume().cells()[1].object, &object);
    EXPECT_EQ(cellEdges(tool.cellVolume(), 1).size(), 12u);

    // Drawn as lines: both cells' edges, two array elements each.
    static U32 elements;
    // Reset here because a static keeps its count if the test is run again in the same process.
    elements = 0;
    const GLEntryTable saved = gGLEntries;
    // A lambda converts to a plain function pointer only without captures, which is why the
    // counter is static.
    gGLEntries.glArrayElement.activePointer = [](GLint) { ++elements; };
    gGLEntries.glBegin.activePointer = [](GLenum) {};
    gGLEntries.glEnd.activePointer = [] {};
    gGLEntries.glColor3f.activePointer = [](GLfloat, GLfloat, GLfloat) {};
    gGLEntries.glVertexPointer.activePointer = [](GLint, GLenum, GLsizei, const GLvoid*) {};
    gGLEntries.glEnableClientState.activePointer = [](GLenum) {};
    gGLEntries.glDisableClientState.activePointer = [](GLenum) {};
    EXPECT_FALSE(tool.render()); // nothing clipped, no contact: no wire cube
    // No assertion that could leave the test stands between the swap and this line, so the real
    // table always comes back.
    gGLEntries = saved;
    // Two cells of 12 edges with two ends each make 48 calls.
    EXPECT_EQ(elements, 2u * 24u);
}

TEST_F(CollisionTestToolTest, ASplitPartsTheBoxIntoTwoClosedCells) {
    SplitTreeNode front;
    front.leafValue = 7;
    SplitTreeNode back;
    back.leafValue = 9;
    SplitTreeNode split;
    // The front is the side where x - 0.5 is positive, so leaf 7 must receive the part from 0.5 to
    // 1 and leaf 9 the part from -1 to 0.5.
    split.plane = Plane3F(1, 0, 0, -0.5f); // x = 0.5
    split.front = &front;
    split.back = &back;
    CellVolume volume;
    volume.buildFromTransformedBox(Matrix44F(), Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)));
    volume.intersect(nullptr, &split);
    // The source box stays as cell 0 and the two halves follow it.
    ASSERT_EQ(volume.cells().size(), 3u);
    // The four edges along x each cross the plane once. With 8 corners that makes 12, which holds
    // only if both halves share the crossing points and reuse the old corners.
    EXPECT_EQ(volume.vertices().size(), 12u); // four crossings
    for (U32 cell = 1; cell < 3; ++cell) {
        SCOPED_TRACE(cell);
        // The order of the halves is left open, so the side is read from the leaf value; the check
        // after the loop makes sure both leaves appear.
        const bool isFront = volume.cells()[cell].leafValue == 7;
        EXPECT_TRUE(isFront || volume.cells()[cell].leafValue == 9);
        const std::vector<CellVolume::Edge> edges = cellEdges(volume, cell);
        ASSERT_EQ(edges.size(), 12u);
        expectClosed(volume, cell);
        for (const CellVolume::Edge& edge : edges) {
            for (U32 end : edge.vertex) {
                const F32 x = volume.vertices()[end].point.x;
                EXPECT_TRUE(isFront ? x >= 0.5f - 1e-5f : x <= 0.5f + 1e-5f) << x;
            }
        }
    }
    EXPECT_NE(volume.cells()[1].leafValue, volume.cells()[2].leafValue);
}

TEST_F(CollisionTestToolTest, TheSweptBoxMeetsAWallHalfWayAndIsPulledBack) {
    TestObject wall;
    wall.hasWall = true;
    // The front of the box starts at y = 2 and the sweep is 3 long, so it meets the wall after
    // 1.5, at time 0.5.
    wall.wallY = 3.5f;
    CollisionTestTool::smTestExtrudedPolyList = true;
    CollisionTestTool& tool = CollisionTestTool::instance();
    SceneObject* objects[] = {&wall};
    tool.collideWith(Matrix44F(), objects, 1); // the camera at the origin looking along +y
    ASSERT_GT(tool.contacts().count, 0);
    // The time is a fraction of the sweep, so a pull-back of 0.01 units becomes 0.01 / 3 and the
    // result is about 0.4967.
    EXPECT_NEAR(tool.contacts().time, 0.5f - 0.01f / 3.0f, 1e-5f);
    // The test box covers the sweep: y from -2 to 3 + 2.
    EXPECT_FLOAT_EQ(tool.testBox().min.y, -2.0f);
    EXPECT_FLOAT_EQ(tool.testBox().max.y, 5.0f);
    EXPECT_FLOAT_EQ(tool.testSphereRadius(), 3.0f + 3.0f);
}

TEST_F(CollisionTestToolTest, TheClippedTestKeepsThePartOfAWallInsideTheBox) {
    TestObject wall;
    wall.hasWall = true;
    wall.wallY = 1.0f;
    Matrix44F camera;
    // Moves the test box to z from 3 to 7, so a box that ignored the camera would fail the z
    // checks below.
    camera.setColumn(3, Point3F(0, 0, 5));
    CollisionTestTool::smTestClippedPolyList = true;
    CollisionTestTool& tool = CollisionTestTool::instance();
    SceneObject* objects[] = {&wall};
    // Six planes a frame would pass the list's limit of 32 in the sixth frame if they were not
    // cleared, and the polygon count of one shows that old polygons go too.
    for (U32 frame = 0; frame < 40; ++frame) { // the clip planes do not pile up
        tool.collideWith(camera, objects, 1);
    }
    EXPECT_EQ(tool.clippedList().clipPlanes().size(), 6u);
    ASSERT_EQ(tool.clippedList().polygons().size(), 1u);
    const PolyListPolygon& polygon = tool.clippedList().polygons()[0];
    EXPECT_EQ(polygon.vertexCount, 4u);
    for (U32 i = 0; i < polygon.vertexCount; ++i) {
        const U32 index = tool.clippedList().indices()[polygon.vertexStart + i];
        const Point3F& point = tool.clippedList().vertices()[index].point;
        // The wall spans 20 units, so corners exactly 2 from the centre can only come from
        // clipping.
        EXPECT_NEAR(std::abs(point.x), 2.0f, 1e-4f);
        EXPECT_NEAR(std::abs(point.z - 5.0f), 2.0f, 1e-4f);
        EXPECT_FLOAT_EQ(point.y, 1.0f);
    }
    EXPECT_EQ(tool.drawCentre().z, 5.0f);
}

TEST_F(CollisionTestToolTest, WithOnlyRenderAlwaysNothingIsCollectedButTheCubeIsDrawn) {
    TestObject wall;
    wall.hasWall = true;
    CollisionTestTool::registerVariables();
    // Set by name and as text, so this covers both the binding to the statics and the conversion
    // to bool and float.
    Con::setVariableValue("$Collision::renderAlways", "1");
    Con::setVariableValue("$Collision::boxSize", "3.5");
    EXPECT_TRUE(CollisionTestTool::smRenderAlways);
    EXPECT_FLOAT_EQ(CollisionTestTool::smBoxSize, 3.5f);
    SceneObject* objects[] = {&wall};
    CollisionTestTool::instance().collideWith(Matrix44F(), objects, 1);
    // The object has a wall to offer, so a zero count means collection was skipped and not that it
    // found nothing.
    EXPECT_EQ(wall.emitted, 0u);
    EXPECT_TRUE(CollisionTestTool::instance().render());
}

TEST_F(CollisionTestToolTest, TheDepthSortTestGathersOnlyWhatLiesAheadOfTheCamera) {
    struct Case {
        F32 wallY;
        bool gathered;
    };
    // The camera looks along +y, so -3 lies behind it; 19 is still within the depth gathered and
    // 25 is past it.
    const Case cases[] = {{3.5f, true}, {19.0f, true}, {-3.0f, false}, {25.0f, false}};
    CollisionTestTool::smTestDepthSortList = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallY);
        TestObject wall;
        wall.hasWall = true;
        wall.wallY = c.wallY;
        SceneObject* objects[] = {&wall};
        CollisionTestTool::instance().collideWith(Matrix44F(), objects, 1);
        // The tool and its list are shared by all cases. The third follows two that gathered a
        // wall, so polygons left over from the previous call would make it fail.
        EXPECT_EQ(CollisionTestTool::instance().depthSortList().polygons().size() > 0, c.gathered);
    }
}

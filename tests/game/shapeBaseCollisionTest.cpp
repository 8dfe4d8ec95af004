// A shape object's collision: rays through the server container against its line-of-sight
// details (falling back to the collision detail), its collision polygons placed by its
// transform and scale, and the convexes it hands to a working set, with their support
// points, features and polygons, dropped when the datablock changes.
#include "game/shapeBase.h"

#include "collision/concretePolyList.h"
#include "collision/convexFeatureSet.h"
#include "game/shapeBaseConvex.h"
#include "shapeBaseTestSupport.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ShapeFiles;

namespace {

// The lower four corners come first, then the upper four in the same order around the cube. The
// face indices refer to this order, and so do the checks of vertex 0, the lowest corner, and
// vertex 6, the highest.
const std::vector<Point3F> CubeCorners = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
};

// The cube's triangles wound clockwise from outside, as collision meshes are.
std::vector<U16> clockwiseCubeFaces() {
    // Twelve triangles, two for each side, listed counterclockwise as seen from outside.
    std::vector<U16> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    for (size_t i = 0; i < faces.size(); i += 3) {
        // Swapping the last two indices turns a triangle's winding round: 0, 2, 1 becomes 0, 1, 2.
        std::swap(faces[i + 1], faces[i + 2]);
    }
    return faces;
}

// The test cube with its details named; the second detail a cube of half size.
ShapeDescription collisionCube(const std::string& first, const std::string& second) {
    // A detail holds only an index into the shape's table of names, so renaming a detail means
    // changing the entry its index points to.
    ShapeDescription shape = cubeShape();
    shape.names[U32(shape.details[0].nameIndex)] = first;
    shape.names[U32(shape.details[1].nameIndex)] = second;
    std::vector<Point3F> half;
    for (const Point3F& corner : CubeCorners) {
        half.push_back(corner * 0.5f);
    }
    // The two details differ in size, so the place where a ray hits tells which of them was used.
    shape.meshes[0] = triangleMesh(CubeCorners, clockwiseCubeFaces(), 0);
    shape.meshes[1] = triangleMesh(half, clockwiseCubeFaces(), 0);
    return shape;
}

// Keeps every object and datablock it makes in lists, so a test can ask for as many as it needs
// and leave the deleting to TearDown.
class ShapeBaseCollisionTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        // Three shapes for three situations: a collision detail alone, a collision detail with a
        // line-of-sight detail, and the plain test cube whose details keep their own names.
        write("shapes/solid.dts", collisionCube("Collision-1", "detail1"));
        write("shapes/sighted.dts", collisionCube("Collision-1", "LOS-9"));
        write("shapes/plain.dts", cubeShape());
    }
    // Taken down from user to used: objects, then the datablocks they refer to, then the loaded
    // shapes, and the resource manager last.
    void TearDown() override {
        for (ShapeBase* object : mObjects) {
            object->deleteSelf();
        }
        for (ShapeBaseData* data : mData) {
            data->deleteSelf();
        }
        ResManager::get()->purgeAll();
        ResManager::destroy();
    }
    void write(const std::string& path, const ShapeDescription& shape) {
        ShapeTestFiles::writeShape(mWorking, path, shape);
    }
    // Makes a new datablock at each call, even for a file used before. It is registered first and
    // then loads its shape; a failure to load is reported with the error text.
    ShapeBaseData* data(const char* file) {
        ShapeBaseData* data = new ShapeBaseData;
        data->shapeFile = internString(file);
        EXPECT_TRUE(data->assignDataBlockId() && data->addToSim());
        char error[256] = {};
        EXPECT_TRUE(data->preloadResources(true, error, sizeof(error))) << error;
        mData.push_back(data);
        return data;
    }
    // A server object of the shape at (10, 0, 0) with scale 2, in the server container.
    ShapeBase* placed(const char* file) {
        // The datablock is set before the object joins the sim, and the transform and scale before
        // it enters the world. At scale 2 around x = 10 the cube covers x from 8 to 12 and y and z
        // from -2 to 2, and the half-size detail covers x from 9 to 11.
        ShapeBase* object = new ShapeBase;
        EXPECT_TRUE(object->setDataBlock(data(file)));
        EXPECT_TRUE(object->addToSim());
        Matrix44F at;
        at.setColumn(3, Point3F(10, 0, 0));
        object->setTransform(at);
        object->setScale(Point3F(2, 2, 2));
        object->addToWorld();
        mObjects.push_back(object);
        return object;
    }

    WorkingFolder mWorking;
    std::vector<ShapeBaseData*> mData;
    std::vector<ShapeBase*> mObjects;
};

} // namespace

TEST_F(ShapeBaseCollisionTest, RaysHitTheLineOfSightDetailOrTheCollisionDetail) {
    struct Case {
        const char* file;
        bool geometry;
        bool hit;
        F32 t; // the face at x = 8, or the half-size detail's at x = 9
    };
    // The ray is 20 units long, so the face at x = 8 is met at 8 / 20 = 0.4 and the one at x = 9
    // at 9 / 20 = 0.45. The plain cube has neither kind of detail and lets the ray through.
    const Case cases[] = {
        {"shapes/solid.dts", true, true, 0.4f},
        {"shapes/sighted.dts", true, true, 0.45f},
        {"shapes/plain.dts", false, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ShapeBase* object = placed(c.file);
        EXPECT_EQ(object->hasCollisionGeometry(), c.geometry);
        RayHitInfo info;
        const bool hit = Container::serverContainer().rayCast(Point3F(0, 0, 0), Point3F(20, 0, 0),
                                                              ShapeBaseObjectType, &info);
        EXPECT_EQ(hit, c.hit);
        if (hit) {
            EXPECT_EQ(info.object, object);
            EXPECT_NEAR(info.t, c.t, 1e-5f);
            EXPECT_NEAR((info.normal - Point3F(-1, 0, 0)).length(), 0.0f, 1e-5f);
        }
        // All cases place their object at the same spot, so one left in the world would be met by
        // the next case's ray.
        object->removeFromWorld();
    }
}

TEST_F(ShapeBaseCollisionTest, CollisionPolygonsArePlacedByTheObject) {
    ShapeBase* object = placed("shapes/solid.dts");
    ConcretePolyList list;
    ASSERT_TRUE(object->emitPolygons(&list, object->getWorldBox(), Point3F(), 0.0f));
    // The triangles share their corners: 12 polygons but only 8 vertices. Vertex 0 goes from (-1,
    // -1, -1) through scale 2 and the shift by 10 to (8, -2, -2).
    ASSERT_EQ(list.polygons().size(), 12u);
    EXPECT_EQ(list.polygons()[0].object, object);
    ASSERT_EQ(list.vertices().size(), 8u);
    EXPECT_EQ(list.vertices()[0], Point3F(8, -2, -2));
    EXPECT_EQ(list.vertices()[6], Point3F(12, 2, 2));

    ConcretePolyList none;
    // Without a collision detail the call returns false and leaves the list empty.
    EXPECT_FALSE(placed("shapes/plain.dts")->emitPolygons(&none, Box3F(), Point3F(), 0.0f));
    EXPECT_TRUE(none.polygons().empty());
}

TEST_F(ShapeBaseCollisionTest, AWorkingSetGetsOneConvexPerCollisionDetail) {
    ShapeBase* object = placed("shapes/solid.dts");
    Convex querier;
    // This box lies clear of the object, so nothing may be added to the working set.
    object->collectConvexes(Box3F(Point3F(20, 20, 20), Point3F(21, 21, 21)), &querier);
    EXPECT_EQ(querier.findInWorkingSet(object, ShapeConvexType), nullptr);
    const Box3F near(Point3F(7, -1, -1), Point3F(9, 1, 1));
    object->collectConvexes(near, &querier);
    // Asking a second time with the same box must find the convex already there and not add
    // another.
    object->collectConvexes(near, &querier);
    ShapeBaseConvex* convex =
        static_cast<ShapeBaseConvex*>(querier.findInWorkingSet(object, ShapeConvexType));
    ASSERT_NE(convex, nullptr);
    U32 count = 0;
    // The working list is a ring closed by the querier's own node, so the walk ends when it comes
    // back to that node.
    for (WorkingSetNode* node = querier.workingList().workingNext; node != &querier.workingList();
         node = node->workingNext) {
        ++count;
    }
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(convex->hullId(), 0u);

    // The support point comes back in the shape's own unscaled space, while the bounds below are
    // in the world with the scale applied.
    EXPECT_EQ(convex->supportVertex(Point3F(1, 1, 1)), Point3F(1, 1, 1));
    const Box3F bounds = convex->objectBounds();
    EXPECT_EQ(bounds.min, Point3F(8, -2, -2));
    EXPECT_EQ(bounds.max, Point3F(12, 2, 2));
    Point3F translation;
    convex->ownerTransform().getColumn(3, translation);
    EXPECT_EQ(translation, Point3F(10, 0, 0));

    // The corner's neighbourhood: the six triangles of the three sides meeting there.
    ConvexFeatureSet feature;
    Matrix44F world = convex->ownerTransform();
    convex->collectFeatures(world, Point3F(1, 1, 1), &feature);
    EXPECT_EQ(feature.object, object);
    EXPECT_EQ(feature.faces.size(), 6u);
    for (const ConvexFeatureSet::Face& face : feature.faces) {
        // The sides meeting at the corner (1, 1, 1) face along +x, +y and +z, so each normal has a
        // positive product with that direction.
        EXPECT_GT(mDot(face.normal, Point3F(1, 1, 1)), 0.0f);
        for (U32 corner : face.vertex) {
            ASSERT_LT(corner, feature.vertices.size());
            // In unscaled size, the lowest sum on these three sides is 1 - 1 - 1 = -1, while the
            // opposite corner gives -3. The limit of -1.5 admits seven corners and keeps the
            // eighth out.
            EXPECT_GT(mDot(feature.vertices[corner] - Point3F(10, 0, 0), Point3F(1, 1, 1)), -1.5f);
        }
    }

    ConcretePolyList list;
    convex->emitPolygons(&list);
    EXPECT_EQ(list.polygons().size(), 12u);

    // A new datablock takes the old shape's convexes out of every working set.
    EXPECT_TRUE(object->setDataBlock(data("shapes/sighted.dts")));
    // The querier is asked again instead of using the pointer from above, which belongs to the old
    // shape.
    EXPECT_EQ(querier.findInWorkingSet(object, ShapeConvexType), nullptr);
}

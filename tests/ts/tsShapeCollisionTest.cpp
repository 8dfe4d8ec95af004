// Tests of a shape's collision details: the "Collision-%d" and "LOS-%d" lookup, the rest-pose
// bounds checked against the shape's, and the convex data of a detail.
#include "ts/tsShape.h"

#include "shapeTestFiles.h"
#include "support/capturedLog.h"

#include <string>

using namespace ShapeFiles;

namespace {

// The cube with its two details renamed.
ShapeDescription cubeWithDetails(const std::string& fine, const std::string& coarse) {
    // A detail finds its name through nameIndex, so replacing the text in the table renames the
    // detail and leaves the rest of the shape as it was.
    ShapeDescription shape = cubeShape();
    shape.names[U32(shape.details[0].nameIndex)] = fine;
    shape.names[U32(shape.details[1].nameIndex)] = coarse;
    return shape;
}

class ShapeCollisionTest : public ShapeFileTest {};

} // namespace

TEST_F(ShapeCollisionTest, CollisionAndLineOfSightDetailsByName) {
    struct Case {
        const char* name;
        ShapeDescription shape;
        // The expected detail indices for slot 0, and below for slot 1; -1 stands for a slot
        // without a detail.
        S32 collision0;
        S32 los0;
        S32 collision1;
        Box3F bounds0;
        // Null when no warning about a collision detail may be logged.
        const char* message;
    };
    // The default translation lifts the cube by 5, so its bounds at rest reach from z 4 to 6. The
    // shape's own bounds are widened to z 7 to hold them, or the case would end in the warning of
    // the last one.
    ShapeDescription raised = cubeWithDetails("Collision-1", "detail1");
    raised.defaultTrans = {Point3F(0, 0, 5)};
    raised.bounds = Box3F(Point3F(-2, -2, -2), Point3F(2, 2, 7));
    // Here the shape's bounds are half the size of the cube. The collision bounds are then
    // expected to shrink to those of the shape, with a warning.
    ShapeDescription small = cubeWithDetails("Collision-1", "detail1");
    small.bounds = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
    const Box3F unit(Point3F(-1, -1, -1), Point3F(1, 1, 1));
    // Names count from one and slots from zero, so "Collision-1" fills slot 0, and the warning
    // prints that slot as "Collision-0". "LOS-9" is the line-of-sight detail of slot 0; without it
    // the slot uses its collision detail for sight too, which is why los0 is 0 in "collision
    // only".
    const Case cases[] = {
        {"none", cubeShape(), -1, -1, -1, Box3F(), nullptr},
        {"collision only", cubeWithDetails("Collision-1", "detail1"), 0, 0, -1, unit, nullptr},
        {"with line of sight", cubeWithDetails("Collision-1", "LOS-9"), 0, 1, -1, unit, nullptr},
        {"second slot", cubeWithDetails("detail2", "Collision-2"), -1, -1, 1, unit, nullptr},
        {"rest pose", raised, 0, 0, -1, Box3F(Point3F(-1, -1, 4), Point3F(1, 1, 6)), nullptr},
        {"beyond the shape", small, 0, 0, -1, small.bounds,
         "Warning: shape cube.dts collision detail 0 (Collision-0) bounds exceed those of shape."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSShape* shape = load(c.shape);
        ASSERT_NE(shape, nullptr);
        // Capturing starts after the load, so messages logged while loading are not counted.
        CapturedLog log;
        shape->findCollisionDetails("cube.dts");
        EXPECT_EQ(shape->collisionDetails[0], c.collision0);
        EXPECT_EQ(shape->losDetails[0], c.los0);
        EXPECT_EQ(shape->collisionDetails[1], c.collision1);
        for (U32 i = 2; i < TSShape::CollisionDetailCount; ++i) {
            EXPECT_EQ(shape->collisionDetails[i], -1);
            EXPECT_EQ(shape->losDetails[i], -1);
        }
        if (c.collision0 >= 0) {
            EXPECT_EQ(shape->collisionBounds[0], c.bounds0);
            // The accelerators are indexed by detail, not by slot, hence the lookup through the
            // detail found.
            EXPECT_NE(shape->detailCollisionAcc[U32(c.collision0)], nullptr);
        }
        if (c.collision0 < 0 && c.collision1 < 0) {
            for (TSShape::ConvexHullAccelerator* accelerator : shape->detailCollisionAcc) {
                EXPECT_EQ(accelerator, nullptr);
            }
        }
        // Without an expected message the search is for the general words "collision detail", so a
        // warning with another wording of its details still fails the case.
        EXPECT_EQ(log.containing(c.message ? c.message : "collision detail").size(),
                  c.message ? 1u : 0u);
    }
}

TEST_F(ShapeCollisionTest, ConvexDataKeepsDistinctCornersAndTheSidesAtEach) {
    // Two objects whose meshes share every corner of the cube, in one detail.
    ShapeDescription description = cubeShape();
    description.objects.push_back(object(addName(description, "twin"), 1, 2, 0));
    // The twin has to be entered in the subshape's count, the object states and the meshes as well
    // as in the objects, since the loader refuses an object whose state or meshes are missing.
    description.subShapes[0].numObjects = 2;
    description.objectStates.push_back({1.0f, 0, 0});
    description.meshes.push_back(description.meshes[0]);
    TSShape* shape = load(description);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->detailConvexData(-1), nullptr);
    TSShape::ConvexHullAccelerator* data = shape->detailConvexData(0);
    ASSERT_NE(data, nullptr);
    // The data is built once per detail: the second call returns the same pointer.
    EXPECT_EQ(shape->detailConvexData(0), data);
    EXPECT_EQ(data->numVerts, 8);
    // Corners are merged but sides are not: two cubes of 12 triangles give 24 normals for 8
    // vertices.
    EXPECT_EQ(data->normalList.size(), 24u);
    ASSERT_EQ(data->emitStrings.size(), 8u);
    for (U32 w = 0; w < 8; ++w) {
        SCOPED_TRACE(w);
        // Each string holds three lists, each behind its count: n vertices of one byte, e edges of
        // two bytes and f faces of four. With n = 7 the edge count is at byte 8 and the face count
        // at 9 + 2e; the three counts are the 3 in the total length.
        const Vector<U8>& text = data->emitStrings[w];
        ASSERT_FALSE(text.empty());
        // The three sides at a corner (both copies, both triangles each) reach every corner
        // but the opposite one.
        const U32 n = text[0];
        EXPECT_EQ(n, 7u);
        const U32 e = text[1 + n];
        const U32 f = text[2 + n + 2 * e];
        EXPECT_EQ(f, 12u);
        EXPECT_EQ(text.size(), n + 2 * e + 4 * f + 3);
        for (U32 i = 0; i < f; ++i) {
            // The first of a face's four bytes is its number, which has to stay below the 24
            // normals.
            const U32 face = text[3 + n + 2 * e + 4 * i];
            EXPECT_LT(face, 24u);
        }
    }
    // The corners in the order first met.
    EXPECT_EQ(data->vertexList[0], Point3F(-1, -1, -1));
    EXPECT_EQ(data->vertexList[7], Point3F(-1, 1, 1));
}

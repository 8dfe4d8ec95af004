// Tests of the mesh queries and the instance queries over one detail: the plane set of a
// cube and its segment tests, polygons with their materials and surface keys, the extreme
// vertex, frames of different plane counts, and the nearest hit and placed polygons of a
// shape's objects.
#include "ts/tsMesh.h"

#include "collision/concretePolyList.h"
#include "shapeInstanceTestFiles.h"
#include "sim/rayHitInfo.h"
#include "ts/tsMeshPrimitive.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ShapeFiles;

namespace {

const std::vector<Point3F> CubeCorners = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
};

// The builder's cube faces turned clockwise as seen from outside, the winding whose planes
// face out.
std::vector<U16> clockwiseCubeFaces() {
    std::vector<U16> faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                              1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    for (size_t i = 0; i < faces.size(); i += 3) {
        std::swap(faces[i + 1], faces[i + 2]);
    }
    return faces;
}

// A triangle-list mesh over the test's own arrays, one frame per vertex set given.
struct MemoryMesh {
    std::vector<Point3F> verts;
    std::vector<U16> indices;
    std::vector<MeshPrimitive> primitives;
    TSMesh mesh;

    MemoryMesh(const std::vector<std::vector<Point3F>>& frames, const std::vector<U16>& faces,
               U32 material) {
        for (const std::vector<Point3F>& frame : frames) {
            verts.insert(verts.end(), frame.begin(), frame.end());
        }
        indices = faces;
        MeshPrimitive primitive;
        primitive.start = 0;
        primitive.numElements = U32(faces.size());
        primitive.matIndex = material | MeshPrimitive::Triangles;
        primitives.push_back(primitive);
        mesh.verts.set(verts.data(), U32(verts.size()));
        mesh.indices.set(indices.data(), U32(indices.size()));
        mesh.primitives.set(primitives.data(), U32(primitives.size()));
        mesh.vertsPerFrame = S32(frames[0].size());
        mesh.numFrames = S32(frames.size());
    }
};

std::vector<Point3F> scaled(const std::vector<Point3F>& points, F32 factor) {
    std::vector<Point3F> out;
    for (const Point3F& p : points) {
        out.push_back(p * factor);
    }
    return out;
}

} // namespace

TEST(MeshQueries, ACubeKeepsSixPlanesAndTestsSegmentsAgainstThem) {
    MemoryMesh cube({CubeCorners}, clockwiseCubeFaces(), 3);
    ASSERT_TRUE(cube.mesh.buildPlanes());
    EXPECT_EQ(cube.mesh.planesPerFrame, 6);
    EXPECT_EQ(cube.mesh.planeNorms.size(), 6u);
    ASSERT_EQ(cube.mesh.planeMats.size(), 6u);
    EXPECT_EQ(cube.mesh.planeMats[0], 3);
    EXPECT_FALSE(cube.mesh.buildPlanes()); // built once

    struct Case {
        const char* name;
        Point3F start, end;
        bool hit;
        F32 t;
        Point3F normal;
    };
    const Case cases[] = {
        {"through along x", {-10, 0, 0}, {10, 0, 0}, true, 0.45f, {-1, 0, 0}},
        {"through along -z", {0.5f, 0.5f, 4}, {0.5f, 0.5f, -6}, true, 0.3f, {0, 0, 1}},
        {"from inside", {0, 0, 0}, {10, 0, 0}, false, 0, {}},
        {"in front of a face", {-10, 0, 0}, {-5, 0, 0}, false, 0, {}},
        {"beside the cube", {-10, 2, 0}, {10, 2, 0}, false, 0, {}},
        {"ending on the face", {-10, 0, 0}, {-1, 0, 0}, true, 1.0f, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RayHitInfo info;
        info.object = reinterpret_cast<SceneObject*>(&cube);
        EXPECT_EQ(cube.mesh.rayTest(0, c.start, c.end, &info), c.hit);
        EXPECT_EQ(cube.mesh.rayTest(0, c.start, c.end, nullptr), c.hit);
        if (c.hit) {
            EXPECT_NEAR(info.t, c.t, 1e-6f);
            EXPECT_NEAR((info.normal - c.normal).length(), 0.0f, 1e-6f);
            EXPECT_EQ(info.object, nullptr);
        }
    }
    EXPECT_FALSE(cube.mesh.rayTest(1, {-10, 0, 0}, {10, 0, 0}, nullptr)); // no such frame
}

TEST(MeshQueries, FramesArePaddedToOnePlaneCount) {
    // Frame 1 has collapsed to a point: it has no planes, and nothing hits it.
    MemoryMesh mesh({CubeCorners, std::vector<Point3F>(8, Point3F(5, 5, 5))}, clockwiseCubeFaces(),
                    0);
    ASSERT_TRUE(mesh.mesh.buildPlanes());
    EXPECT_EQ(mesh.mesh.planesPerFrame, 6);
    EXPECT_EQ(mesh.mesh.planeNorms.size(), 12u);
    EXPECT_EQ(mesh.mesh.planeMats.size(), 6u);
    EXPECT_TRUE(mesh.mesh.rayTest(0, {-10, 0, 0}, {10, 0, 0}, nullptr));
    EXPECT_FALSE(mesh.mesh.rayTest(1, {-10, 5, 5}, {10, 5, 5}, nullptr));

    // A frame twice the size answers at its own faces.
    MemoryMesh grown({CubeCorners, scaled(CubeCorners, 2.0f)}, clockwiseCubeFaces(), 0);
    RayHitInfo info;
    ASSERT_TRUE(grown.mesh.rayTest(1, {-10, 0, 0}, {10, 0, 0}, &info));
    EXPECT_NEAR(info.t, 0.4f, 1e-6f);
}

TEST(MeshQueries, PolygonsCarryTheirMaterialAndCountTheSurfaceKeys) {
    MemoryMesh cube({CubeCorners}, clockwiseCubeFaces(), 0x20000000u | 7);
    ConcretePolyList list;
    U32 surfaceKey = 5;
    EXPECT_TRUE(cube.mesh.emitPolys(0, &list, surfaceKey));
    EXPECT_EQ(surfaceKey, 17u);
    EXPECT_EQ(list.vertices().size(), 8u);
    ASSERT_EQ(list.polygons().size(), 12u);
    for (U32 i = 0; i < 12; ++i) {
        const PolyListPolygon& polygon = list.polygons()[i];
        EXPECT_EQ(polygon.material, 7u);
        EXPECT_EQ(polygon.surfaceKey, 5 + i);
        EXPECT_EQ(polygon.vertexCount, 3u);
        // The plane through the three corners faces out of the cube.
        EXPECT_LT(polygon.plane.distanceTo(Point3F(0, 0, 0)), 0.0f) << i;
    }
}

TEST(MeshQueries, TheExtremeVertexBeatsOnlyALowerBest) {
    MemoryMesh cube({CubeCorners}, clockwiseCubeFaces(), 0);
    struct Case {
        F32 bestIn;
        F32 bestOut;
        Point3F point;
    };
    const Point3F untouched(9, 9, 9);
    const Case cases[] = {
        {-1e30f, 3.0f, {1, 1, 1}}, {3.0f, 3.0f, untouched}, {5.0f, 5.0f, untouched}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bestIn);
        F32 best = c.bestIn;
        Point3F point = untouched;
        cube.mesh.extremeVertex(0, Point3F(1, 1, 1), best, point);
        EXPECT_FLOAT_EQ(best, c.bestOut);
        EXPECT_EQ(point, c.point);
    }
    // The first of equal candidates wins: along +x four corners tie.
    F32 best = -1e30f;
    Point3F point;
    cube.mesh.extremeVertex(0, Point3F(1, 0, 0), best, point);
    EXPECT_EQ(point, Point3F(1, -1, -1));
}

namespace {

// Two cubes on nodes: "near" at y = -3 and "far" at y = 3, both in one detail.
ShapeDescription twoCubes() {
    ShapeDescription shape = cubeShape();
    shape.details.pop_back();
    shape.smallestVisibleDL = 0;
    shape.objects.clear();
    shape.nodes.clear();
    shape.meshes.clear();
    shape.defaultRots.clear();
    shape.defaultTrans.clear();
    shape.objectStates.clear();
    const S32 root = addName(shape, "base");
    shape.nodes.push_back(node(root, -1));
    shape.nodes.push_back(node(addName(shape, "nearNode"), 0));
    shape.nodes.push_back(node(addName(shape, "farNode"), 0));
    shape.defaultRots = {ShortQuat(), ShortQuat(), ShortQuat()};
    shape.defaultTrans = {Point3F(0, 0, 0), Point3F(0, -3, 0), Point3F(0, 3, 0)};
    shape.objects.push_back(object(addName(shape, "far"), 1, 0, 2));
    shape.objects.push_back(object(addName(shape, "near"), 1, 1, 1));
    shape.objectStates = {{1.0f, 0, 0}, {1.0f, 0, 0}};
    shape.subShapes = {{0, 0, 0, 3, 2, 0}};
    shape.meshes.push_back(triangleMesh(CubeCorners, clockwiseCubeFaces(), 0));
    shape.meshes.push_back(triangleMesh(CubeCorners, clockwiseCubeFaces(), 0));
    shape.bounds = Box3F(Point3F(-1, -4, -1), Point3F(1, 4, 1));
    return shape;
}

} // namespace

TEST_F(ShapeInstanceTest, ADetailsRayTestReportsTheNearestObjectInShapeSpace) {
    TSShapeInstance* instance = instanceOf(twoCubes());
    ASSERT_NE(instance, nullptr);
    instance->applyDetailState(0);
    RayHitInfo info;
    ASSERT_TRUE(instance->rayTestDetail(Point3F(0, -10, 0), Point3F(0, 10, 0), &info, 0));
    EXPECT_NEAR(info.t, 0.3f, 1e-6f); // the near cube's face at y = -4
    EXPECT_NEAR((info.normal - Point3F(0, -1, 0)).length(), 0.0f, 1e-6f);
    EXPECT_NEAR((info.point - Point3F(0, -4, 0)).length(), 0.0f, 1e-5f);
    // From the other side the far cube is the nearer one.
    ASSERT_TRUE(instance->rayTestDetail(Point3F(0, 10, 0), Point3F(0, -10, 0), &info, 0));
    EXPECT_NEAR((info.point - Point3F(0, 4, 0)).length(), 0.0f, 1e-5f);
    EXPECT_NEAR((info.normal - Point3F(0, 1, 0)).length(), 0.0f, 1e-6f);
    EXPECT_TRUE(instance->rayTestDetail(Point3F(0, -10, 0), Point3F(0, 10, 0), nullptr, 0));
    EXPECT_FALSE(instance->rayTestDetail(Point3F(5, -10, 0), Point3F(5, 10, 0), &info, 0));
    EXPECT_FALSE(instance->rayTestDetail(Point3F(0, -10, 0), Point3F(0, 10, 0), &info, -1));
}

TEST_F(ShapeInstanceTest, ADetailsPolygonsArePlacedByNodeAndTheListScale) {
    TSShapeInstance* instance = instanceOf(twoCubes());
    ASSERT_NE(instance, nullptr);
    instance->applyDetailState(0);
    ConcretePolyList list;
    Matrix44F raised;
    raised.setColumn(3, Point3F(0, 0, 10));
    list.applyObjectTransform(raised, Point3F(2, 2, 2));
    ASSERT_TRUE(instance->collectDetailPolys(&list, 0));
    EXPECT_EQ(list.polygons().size(), 24u);
    ASSERT_EQ(list.vertices().size(), 16u);
    // The far cube's corner (-1, -1, -1) sits at (0, 3, 0) + corner, then scaled and raised.
    EXPECT_EQ(list.vertices()[0], Point3F(-2, 4, 8));
    EXPECT_EQ(list.vertices()[8], Point3F(-2, -8, 8));
    EXPECT_EQ(list.objectScale(), Point3F(2, 2, 2));
    Point3F translation;
    list.objectTransform().getColumn(3, translation);
    EXPECT_EQ(translation, Point3F(0, 0, 10));
    EXPECT_FALSE(instance->collectDetailPolys(&list, -1));
}

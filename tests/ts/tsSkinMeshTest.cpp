// Skinned meshes: vertices and normals from the rest pose and the published node
// transforms, the shared scratch results, queries that skin first or refuse, bounds from the
// rest pose, and the record read from a shape file with a child sharing its arrays.
#include "ts/tsSkinMesh.h"

#include "collision/concretePolyList.h"
#include "shapeTestFiles.h"
#include "ts/tsRenderState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ShapeFiles;

namespace {

Matrix44F translation(const Point3F& offset) {
    Matrix44F m(true);
    m.setColumn(3, offset);
    return m;
}

// A quarter turn about z.
Matrix44F quarterTurn() {
    Matrix44F m(true);
    m.setColumn(0, Point3F(0, 1, 0));
    m.setColumn(1, Point3F(-1, 0, 0));
    return m;
}

// A skinned triangle list over the test's arrays: each influence (vertex, bone, weight).
struct MemorySkin {
    struct Influence {
        S32 vertex;
        S32 bone;
        F32 weight;
    };
    std::vector<Point3F> rest;
    std::vector<Point3F> normals;
    std::vector<Matrix44F> initial;
    std::vector<S32> nodes;
    std::vector<S32> vertexIndices, boneIndices;
    std::vector<F32> weights;
    std::vector<U16> indices;
    std::vector<MeshPrimitive> primitives;
    TSSkinMesh mesh;

    MemorySkin(const std::vector<Point3F>& restPose, const std::vector<S32>& boneNodes,
               const std::vector<Influence>& influences)
        : rest(restPose), normals(restPose.size(), Point3F(1, 0, 0)),
          initial(boneNodes.size(), Matrix44F(true)), nodes(boneNodes) {
        for (const Influence& influence : influences) {
            vertexIndices.push_back(influence.vertex);
            boneIndices.push_back(influence.bone);
            weights.push_back(influence.weight);
        }
        for (U16 i = 0; i + 2 < rest.size(); i += 3) {
            indices.insert(indices.end(), {i, U16(i + 1), U16(i + 2)});
        }
        MeshPrimitive primitive;
        primitive.numElements = U32(indices.size());
        primitive.matIndex = MeshPrimitive::Triangles;
        primitives.push_back(primitive);
        bind();
    }
    void bind() {
        mesh.initialVerts.set(rest.data(), U32(rest.size()));
        mesh.initialNorms.set(normals.data(), U32(normals.size()));
        mesh.initialTransforms.set(initial.data(), U32(initial.size()));
        mesh.nodeIndices.set(nodes.data(), U32(nodes.size()));
        mesh.vertexIndices.set(vertexIndices.data(), U32(vertexIndices.size()));
        mesh.boneIndices.set(boneIndices.data(), U32(boneIndices.size()));
        mesh.weights.set(weights.data(), U32(weights.size()));
        mesh.indices.set(indices.data(), U32(indices.size()));
        mesh.primitives.set(primitives.data(), U32(primitives.size()));
        mesh.vertsPerFrame = S32(rest.size());
        mesh.numFrames = 1;
        mesh.numMatFrames = 1;
    }
};

// Publishes node transforms for the test's scope, as a drawing instance does.
class PublishedNodes {
public:
    explicit PublishedNodes(std::vector<Matrix44F> transforms) {
        for (const Matrix44F& m : transforms) {
            mTransforms.pushBack(m);
        }
        TSRenderState::nodeTransforms = &mTransforms;
    }
    ~PublishedNodes() { TSRenderState::nodeTransforms = nullptr; }

private:
    Vector<Matrix44F> mTransforms;
};

void expectPoint(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

} // namespace

TEST(SkinMesh, VerticesAndNormalsFollowTheirWeightedBones) {
    MemorySkin skin({{1, 0, 0}, {1, 0, 0}, {3, 3, 3}, {0, 0, 1}}, {0, 1, 2},
                    {{0, 0, 0.5f}, {0, 1, 0.5f}, {1, 2, 1.0f}, {3, 1, 1.0f}});
    // Bone 1 takes rest-pose points into its space before its node's transform.
    skin.initial[1] = translation({0, 0, -1});
    const PublishedNodes nodes({translation({2, 0, 0}), translation({0, 2, 1}), quarterTurn()});
    skin.mesh.skin();
    ASSERT_EQ(skin.mesh.verts.count, 4u);
    // Half on each of two translating bones: the mean of both moves.
    expectPoint(skin.mesh.verts[0], {2, 1, 0});
    expectPoint(skin.mesh.norms[0], {1, 0, 0});
    // Wholly on the turning bone: position and normal turned a quarter about z.
    expectPoint(skin.mesh.verts[1], {0, 1, 0});
    expectPoint(skin.mesh.norms[1], {0, 1, 0});
    // No influence: the origin and a zero normal.
    expectPoint(skin.mesh.verts[2], {0, 0, 0});
    expectPoint(skin.mesh.norms[2], {0, 0, 0});
    expectPoint(skin.mesh.verts[3], {0, 2, 1});
}

TEST(SkinMesh, ResultsLiveInSharedScratchUntilTheNextSkinning) {
    MemorySkin first({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0}, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    MemorySkin second({{5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {0}, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    const Point3F* own = first.mesh.verts.address;
    {
        // Without published transforms nothing changes.
        first.mesh.skin();
        EXPECT_EQ(first.mesh.verts.address, own);
    }
    const PublishedNodes nodes({translation({0, 0, 10})});
    first.mesh.skin();
    expectPoint(first.mesh.verts[1], {1, 0, 10});
    second.mesh.skin();
    EXPECT_EQ(first.mesh.verts.address, second.mesh.verts.address);
    expectPoint(first.mesh.verts[1], {6, 5, 15});
}

TEST(SkinMesh, PolygonsAreSkinnedWhileRaysAndPlanesAreRefused) {
    MemorySkin skin({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0}, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    const PublishedNodes nodes({translation({0, 0, 3})});
    ConcretePolyList list;
    U32 surfaceKey = 0;
    EXPECT_TRUE(skin.mesh.emitPolys(0, &list, surfaceKey));
    ASSERT_EQ(list.vertices().size(), 3u);
    for (const Point3F& v : list.vertices()) {
        EXPECT_FLOAT_EQ(v.z, 3.0f);
    }
    EXPECT_FALSE(skin.mesh.rayTest(0, {0.2f, 0.2f, 10}, {0.2f, 0.2f, -10}, nullptr));
    EXPECT_FALSE(skin.mesh.buildPlanes());
}

TEST(SkinMesh, BoundsComeFromTheRestPoseWhateverTheAnimation) {
    MemorySkin skin({{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}}, {0}, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}});
    const PublishedNodes nodes({translation({100, 0, 0})});
    skin.mesh.skin();
    Box3F box;
    skin.mesh.computeBounds(Matrix44F(true), box, 0, nullptr, nullptr);
    expectPoint(box.min, {-1, 0, 0});
    expectPoint(box.max, {1, 2, 0});
    expectPoint(skin.mesh.verts[0], {99, 0, 0});
}

TEST_F(ShapeFileTest, SkinnedMeshesLoadWithTheirRestPoseAndShareItWithChildren) {
    ShapeDescription shape = cubeShape();
    shape.meshes[0] = skinnedMesh(shape.meshes[0]);
    shape.meshes[1] = skinnedMesh(shape.meshes[1]);
    shape.meshes[1].parent = 0;
    shape.meshes[1].skin.initialTransforms[0] = translation({0, 0, 4});
    const TSShape* loaded = load(shape);
    ASSERT_NE(loaded, nullptr);
    for (U32 m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        ASSERT_NE(loaded->meshes[m], nullptr);
        ASSERT_EQ(loaded->meshes[m]->getMeshType(), TSMesh::SkinMeshType);
    }
    const auto* parent = static_cast<const TSSkinMesh*>(loaded->meshes[0]);
    const auto* child = static_cast<const TSSkinMesh*>(loaded->meshes[1]);
    ASSERT_EQ(parent->initialVerts.count, 8u);
    expectPoint(parent->initialVerts[6], {1, 1, 1});
    EXPECT_EQ(parent->nodeIndices.count, 1u);
    EXPECT_EQ(parent->weights.count, 8u);
    // The child names its parent for every array: the parent's values, not its own.
    EXPECT_EQ(child->initialVerts.address, parent->initialVerts.address);
    EXPECT_EQ(child->initialTransforms.address, parent->initialTransforms.address);
    EXPECT_EQ(child->weights.address, parent->weights.address);
}

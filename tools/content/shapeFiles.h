// A writer of ".dts" shape files for the sample world, the tests and the benchmarks: a
// ShapeDescription holds every record of a shape, and buildShapeFile writes it field by field in
// the file's order, meshes through TSMesh::writeToBuffer. Descriptions may hold anything, also
// what no valid file holds, so that tests can make the hostile files a reader must refuse.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsMeshPrimitive.h"
#include "ts/tsShape.h"
#include "ts/tsSortedMesh.h"
#include "ts/tsTransform.h"

#include <string>
#include <vector>

class TSShapeBufferWriter;

namespace ShapeFiles {

struct SubShape {
    S32 firstNode = 0;
    S32 firstObject = 0;
    S32 firstDecal = 0;
    S32 numNodes = 0;
    S32 numObjects = 0;
    S32 numDecals = 0;
};

// The rest pose, bones and influences of a skinned mesh (type 1).
struct Skin {
    std::vector<Point3F> initialVerts;
    std::vector<Point3F> initialNorms;
    std::vector<Matrix44F> initialTransforms;
    std::vector<S32> vertexIndices;
    std::vector<S32> boneIndices;
    std::vector<F32> weights;
    std::vector<S32> nodeIndices;
};

struct Mesh {
    U32 type = 0; // types other than 0 to 3 write only the type word
    S32 numFrames = 1;
    S32 numMatFrames = 1;
    S32 parent = -1;
    Box3F bounds;
    Point3F center;
    F32 radius = 0.0f;
    std::vector<Point3F> verts;
    std::vector<Point2F> tverts;
    std::vector<Point3F> norms;
    std::vector<MeshPrimitive> primitives;
    std::vector<U16> indices;
    std::vector<U16> mergeIndices;
    S32 vertsPerFrame = 0;
    U32 flags = 0;
    Skin skin; // written after the record of a type 1 mesh
    // Sorted meshes (type 3) add their clusters and per-frame tables.
    std::vector<TSSortedMesh::SortCluster> clusters;
    std::vector<S32> startCluster;
    std::vector<S32> firstVerts;
    std::vector<S32> numVerts;
    std::vector<S32> firstTVerts;
    bool alwaysWriteDepth = false;
    // Decal meshes (type 2) write only primitives and indices of the fields above, and these.
    std::vector<S32> frameStartPrimitives;
    std::vector<Point4F> texGenS;
    std::vector<Point4F> texGenT;
    U32 materialIndex = 0;
};

struct Material {
    std::string name;
    U32 flags = 0;
    S32 reflectanceMap = -1;
    S32 bumpMap = -1;
    S32 detailMap = -1;
    F32 detailScale = 1.0f;
    F32 reflectionAmount = 1.0f;
};

struct ShapeDescription {
    U32 versionWord = 24;
    S32 smallestVisibleSize = 0;
    S32 smallestVisibleDL = 0;
    F32 radius = 1.0f;
    F32 tubeRadius = 1.0f;
    Point3F center;
    Box3F bounds;
    std::vector<TSShape::Node> nodes;
    std::vector<TSShape::Object> objects;
    std::vector<TSShape::Decal> decals;
    std::vector<TSShape::IflMaterial> iflMaterials;
    std::vector<SubShape> subShapes;
    // One per node; left empty, identities and zero translations are written.
    std::vector<ShortQuat> defaultRots;
    std::vector<Point3F> defaultTrans;
    std::vector<Point3F> trans;
    std::vector<ShortQuat> rots;
    std::vector<F32> uniformScales;
    std::vector<Point3F> alignedScales;
    std::vector<Point3F> arbScaleFactors;
    std::vector<ShortQuat> arbScaleRots; // as many as arbScaleFactors
    std::vector<Point3F> groundTrans;
    std::vector<ShortQuat> groundRots; // as many as groundTrans
    std::vector<TSShape::ObjectState> objectStates;
    std::vector<S32> decalStates;
    std::vector<TSShape::Trigger> triggers;
    std::vector<TSShape::Detail> details;
    std::vector<Mesh> meshes;
    std::vector<std::string> names;
    std::vector<TSShape::Sequence> sequences;
    std::vector<Material> materials;
};

// The three streams of the word buffer, as the builder wrote them.
struct WordBuffer {
    std::vector<U32> words; // 32-bit stream, then the 16-bit one, then the bytes, padded
    U32 start16 = 0;
    U32 start8 = 0;
};

// The writer's three streams one after another, each padded to whole words.
WordBuffer packWordBuffer(const TSShapeBufferWriter& writer);
WordBuffer buildWordBuffer(const ShapeDescription& shape);
// The whole file.
std::string buildShapeFile(const ShapeDescription& shape);

// A ".dsq" sequence file; sequences carry their names beside them (the record's nameIndex
// is not written).
struct SequenceFileDescription {
    U32 version = 24;
    std::vector<std::string> nodeNames;
    U32 storedCount = 0;
    std::vector<ShortQuat> rots;
    std::vector<Point3F> trans;
    std::vector<F32> uniformScales;
    std::vector<Point3F> alignedScales;
    std::vector<ShortQuat> arbScaleRots; // as many as arbScaleFactors
    std::vector<Point3F> arbScaleFactors;
    std::vector<Point3F> groundTrans;
    std::vector<ShortQuat> groundRots; // as many as groundTrans
    std::vector<std::string> sequenceNames;
    std::vector<TSShape::Sequence> sequences;
    std::vector<TSShape::Trigger> triggers; // written for versions above 8
};
std::string buildSequenceFile(const SequenceFileDescription& file);

// A record with every field set.
TSShape::Node node(S32 nameIndex, S32 parentIndex);
TSShape::Object object(S32 nameIndex, S32 numMeshes, S32 startMeshIndex, S32 nodeIndex);
TSShape::Detail detail(S32 nameIndex, S32 subShapeNum, S32 objectDetailNum, F32 size);
TSShape::Sequence sequence(S32 nameIndex);
// A mesh of the triangle list given, one frame, texture coordinates and normals for each
// vertex; a strip when strip is set.
Mesh triangleMesh(const std::vector<Point3F>& verts, const std::vector<U16>& indices, U32 material,
                  bool strip = false);

// The mesh as a skinned one that loads: its vertices and normals as the rest pose, one bone
// on node 0 with the identity transform, each vertex following it fully.
Mesh skinnedMesh(Mesh mesh);

// A unit cube shape: one node, one object "cube" with details "detail2" (12 triangles)
// and "detail1" (a 2-triangle slot), a node and object state each, material "cube.png".
ShapeDescription cubeShape();
// A two-bone skeleton: nodes "Bip01 Pelvis" (at (0, 0, 1)), "Bip01 Spine" (its child, at
// (0, 0, 2)) and "eye" (the spine's child, at (0, 0, 0.5)); objects "body" on the spine and
// "flag" on the pelvis; one detail "detail100"; material "skin.png". Two sequences:
// "run" (cyclic, ground transform, 4 keyframes, priority 0): the spine turned 90 degrees
// about z at every key, the pelvis at (k, k, 1 + k) at key k, the flag's visibility
// 1, 1, 0, 0 and frames 0..3, triggers 1 (at 0.25, on), 2 (0.5, on), 3 (0.75, on, inverted
// backwards) and 4 (0.9, off), ground frames at x = 1 and 2; "wave" (2 keyframes,
// priority 5): the spine unturned.
ShapeDescription skeletonShape();
// Appends a name to the description; its index.
S32 addName(ShapeDescription& shape, const std::string& name);

} // namespace ShapeFiles

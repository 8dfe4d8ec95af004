// Tests of stitching part shapes into a base shape: the skeleton comparison, materials
// appended with their primitives re-indexed, the parts' objects and meshes taken over.
#include "core/memStream.h"
#include "core/stringTable.h"
#include "shapeTestFiles.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsSortedMesh.h"

using namespace ShapeFiles;

namespace {

// The skeleton of the test skeleton shape and one object named objectName on no node, with
// one triangle per material, triangle k drawn with material k.
ShapeDescription partShape(const std::string& objectName, U32 materials) {
    // Starting from the same skeleton gives each part the nodes, names and default transforms that
    // stitching compares. The animation data is cleared, because it describes the objects this
    // function replaces.
    ShapeDescription shape = skeletonShape();
    shape.sequences.clear();
    shape.triggers.clear();
    shape.rots.clear();
    shape.trans.clear();
    shape.groundTrans.clear();
    shape.groundRots.clear();
    // One state for the one object, so after a stitch the number of states can be checked against
    // the number of objects.
    shape.objectStates = {{1.0f, 0, 0}};
    shape.objects = {object(addName(shape, objectName), 1, 0, -1)};
    shape.subShapes[0].numObjects = 1;
    shape.materials.clear();
    Mesh mesh = triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, 0);
    mesh.primitives.clear();
    for (U32 k = 0; k < materials; ++k) {
        shape.materials.push_back({objectName + std::to_string(k) + ".png"});
        // Read before the indices are appended, so each primitive starts at its own triangle
        // whatever the array held at first.
        const U16 first = U16(mesh.indices.size());
        mesh.indices.insert(mesh.indices.end(), {0, 1, 2});
        MeshPrimitive primitive;
        primitive.start = first;
        primitive.numElements = 3;
        // Material k goes in the low bits beside the type, so the numbers start at 0 in each part
        // and must be shifted when parts are joined.
        primitive.matIndex = k | MeshPrimitive::Triangles;
        mesh.primitives.push_back(primitive);
    }
    shape.meshes = {mesh};
    return shape;
}

// A shape built from its file without the resource manager, owned by the caller.
std::unique_ptr<TSShape> ownedShape(const ShapeDescription& description) {
    const std::string file = buildShapeFile(description);
    std::vector<U8> bytes(file.begin(), file.end());
    // The stream reads from bytes, which therefore has to live until constructTSShape returns.
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    return std::unique_ptr<TSShape>(static_cast<TSShape*>(constructTSShape(stream)));
}

// Gives the material index of each primitive in drawing order, with the type and flag bits masked
// off, so that lists can be compared directly.
std::vector<U32> materialsOf(const TSMesh& mesh) {
    std::vector<U32> found;
    for (const MeshPrimitive& primitive : mesh.primitives) {
        found.push_back(primitive.matIndex & MeshPrimitive::MaterialMask);
    }
    return found;
}

} // namespace

TEST_F(ShapeFileTest, StitchedPartsBringTheirMaterialsObjectsAndMeshesWhichOutliveTheParts) {
    TSShape* base = load(partShape("base", 1));
    // The parts are owned here and not loaded, so the test can destroy them at a moment of its
    // choosing.
    std::unique_ptr<TSShape> torso = ownedShape(partShape("torso", 3));
    std::unique_ptr<TSShape> legs = ownedShape(partShape("legs", 2));
    ASSERT_TRUE(base && torso && legs);
    Vector<TSShape*> parts;
    // The order of this list is the order in which materials, objects and meshes are appended to
    // the base.
    parts.pushBack(torso.get());
    parts.pushBack(legs.get());

    ASSERT_TRUE(base->stitchPartShapes(parts));
    // The parts are released before the stitched shape is used.
    torso.reset();
    legs.reset();

    ASSERT_EQ(base->materialList->size(), 6u);
    const char* expected[] = {"base0.png",  "torso0.png", "torso1.png",
                              "torso2.png", "legs0.png",  "legs1.png"};
    for (U32 i = 0; i < 6; ++i) {
        EXPECT_STREQ(base->materialList->getMaterialName(i), expected[i]);
    }
    ASSERT_EQ(base->objects.size(), 3u);
    EXPECT_EQ(base->subShapeNumObjects[0], 3);
    EXPECT_EQ(base->objectStates.size(), 3u);
    EXPECT_EQ(base->nameAt(base->objects[2].nameIndex), internString("legs"));
    ASSERT_EQ(base->meshes.size(), 3u);
    EXPECT_EQ(base->objects[1].startMeshIndex, 1);
    EXPECT_EQ(base->objects[2].startMeshIndex, 2);
    // Each part's indices move up by the number of materials ahead of it. The base has 1, so the
    // torso's 0, 1, 2 become 1, 2, 3; the legs come after 1 + 3 = 4, so 0, 1 become 4, 5.
    EXPECT_EQ(materialsOf(*base->meshes[1]), (std::vector<U32>{1, 2, 3}));
    EXPECT_EQ(materialsOf(*base->meshes[2]), (std::vector<U32>{4, 5}));
    // The legs are already destroyed, so these reads hold only if the base has vertices and
    // indices of its own and doesn't point into the part.
    EXPECT_FLOAT_EQ(base->meshes[2]->verts[1].x, 1.0f);
    EXPECT_EQ(base->meshes[2]->indices[5], 2);
    // The post-load steps counted the parts' triangles into the detail.
    EXPECT_EQ(base->details[0].polyCount, 1 + 3 + 2);
}

TEST_F(ShapeFileTest, StitchingNothingRunsThePostLoadStepsAgain) {
    TSShape* base = load(partShape("base", 1));
    ASSERT_TRUE(base);
    // Set to a wrong value on purpose: the count can return to 1 only if the steps run again, even
    // with no parts.
    base->details[0].polyCount = 0;
    EXPECT_TRUE(base->stitchPartShapes(Vector<TSShape*>()));
    EXPECT_EQ(base->details[0].polyCount, 1);
    EXPECT_EQ(base->objects.size(), 1u);
}

// A part whose skeleton differs refuses the whole list, even after an accepted part.
TEST_F(ShapeFileTest, APartWithAnotherSkeletonRefusesTheStitchAndChangesNothing) {
    ShapeDescription otherParent = partShape("hat", 1);
    // Node 2 hangs under node 0 instead of node 1, so node 1 has no child left. The message gives
    // the node, then the base's child 2, then the part's -1.
    otherParent.nodes[2].parentIndex = 0;
    ShapeDescription moreNodes = partShape("hat", 1);
    moreNodes.nodes.push_back(node(0, 2));
    moreNodes.subShapes[0].numNodes = 4;
    // The extra node also needs its default rotation and translation, so that the part is a whole
    // shape that loads and fails only at the comparison.
    moreNodes.defaultRots.push_back(ShortQuat());
    moreNodes.defaultTrans.push_back(Point3F(0, 0, 1));
    ShapeDescription renamed = partShape("hat", 1);
    // A new name gets a new index, 9 in place of 2, and the comparison goes by that index.
    renamed.nodes[2].nameIndex = addName(renamed, "head");
    const struct {
        const char* name;
        ShapeDescription part;
        const char* message;
    } cases[] = {
        {"parent", otherParent, "firstChild doesn't match: 1  2  -1"},
        {"nodes", moreNodes, "doesn't match"},
        {"renamed", renamed, "nameIndex doesn't match: 2  2  9"},
    };
    TSShape* base = load(partShape("base", 1));
    TSShape* good = load(partShape("coat", 1));
    ASSERT_TRUE(base && good);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded and not built by ownedShape, because the log names the part by the file of its
        // owner.
        TSShape* bad = load(c.part);
        ASSERT_TRUE(bad);
        Vector<TSShape*> parts;
        // The matching part goes first, so a stitch that took parts over one by one would already
        // have added the coat when it met the bad one. The counts below would show it.
        parts.pushBack(good);
        parts.pushBack(bad);
        CapturedLog log;
        EXPECT_FALSE(base->stitchPartShapes(parts));
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        const std::string file = bad->getOwner()->name;
        EXPECT_EQ(log.containing("problem with skeleton in file: " + file).size(), 1u);
        EXPECT_EQ(log.containing("bogus shape file for stitching! '" + file + "'").size(), 1u);
        // The same base serves all three cases, so a refused stitch that left something behind
        // would also upset the cases after it.
        EXPECT_EQ(base->subShapeNumObjects[0], 1);
        EXPECT_EQ(base->objects.size(), 1u);
        EXPECT_EQ(base->meshes.size(), 1u);
        EXPECT_EQ(base->materialList->size(), 1u);
    }
}

TEST_F(ShapeFileTest, AStitchedSortedMeshKeepsItsKindAndClusters) {
    TSShape* base = load(partShape("base", 1));
    ShapeDescription glass = partShape("glass", 1);
    Mesh& mesh = glass.meshes[0];
    mesh.type = TSMesh::SortedMeshType;
    // A single cluster that covers the mesh's one primitive, from 0 up to but not including 1,
    // with -1 for no further cluster on either side.
    mesh.clusters = {{0, 1, Point3F(0, 0, 1), 0.0f, -1, -1}};
    mesh.startCluster = {0};
    mesh.firstVerts = {0};
    mesh.numVerts = {3};
    mesh.firstTVerts = {0};
    mesh.alwaysWriteDepth = true;
    std::unique_ptr<TSShape> part = ownedShape(glass);
    ASSERT_TRUE(base && part);
    Vector<TSShape*> parts;
    parts.pushBack(part.get());
    ASSERT_TRUE(base->stitchPartShapes(parts));
    part.reset();

    ASSERT_EQ(base->meshes.size(), 2u);
    // The cast gives null when the stitch copied just the TSMesh part of the object, in which case
    // the clusters and the depth setting would be lost.
    const auto* sorted = dynamic_cast<const TSSortedMesh*>(base->meshes[1]);
    ASSERT_NE(sorted, nullptr) << "copied as a plain mesh";
    ASSERT_EQ(sorted->clusters.size(), 1u);
    EXPECT_EQ(sorted->clusters[0].endPrimitive, 1);
    EXPECT_EQ(sorted->numVerts[0], 3);
    EXPECT_TRUE(sorted->alwaysWriteDepth);
    EXPECT_EQ(sorted->triangleCount(), 1);
    // The glass part's material 0 follows the base's single material and so becomes 1, the same
    // shift as for plain meshes.
    EXPECT_EQ(materialsOf(*sorted), (std::vector<U32>{1}));
}

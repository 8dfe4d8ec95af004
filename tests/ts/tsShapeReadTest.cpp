// Tests of loading ".dts" files through the resource manager: detail skipping, version
// words, links, translucency, parent meshes, guards and repeated loads.
#include "ts/tsShape.h"

#include "console/consoleVariables.h"
#include "core/stringTable.h"
#include "shapeTestFiles.h"
#include "support/capturedLog.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"

#include <cmath>
#include <cstring>

using namespace ShapeFiles;

namespace {

// Tells whether an address lies in the shape's single memory block and not in an allocation of its
// own. The span of 1000000 bytes is a fixed limit used in place of the block's real length, so it
// suits only small test shapes.
bool insideBlock(const TSShape& shape, const void* address) {
    const U8* byte = static_cast<const U8*>(address);
    return byte >= shape.memoryBlock && byte < shape.memoryBlock + 1000000;
}

// A shape of objects each with one mesh of one triangle using the given material.
ShapeDescription objectsWithMaterials(const std::vector<U32>& materialWords,
                                      const std::vector<SubShape>& subShapes) {
    ShapeDescription shape;
    const S32 name = addName(shape, "thing");
    shape.nodes.push_back(node(name, -1));
    // Object i gets mesh i and material word i, all on node 0 and under one name. The words are
    // passed on unchanged and may carry flags besides the material index.
    for (U32 i = 0; i < materialWords.size(); ++i) {
        shape.objects.push_back(object(name, 1, S32(i), 0));
        shape.objectStates.push_back({1.0f, 0, 0});
        shape.meshes.push_back(
            triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, materialWords[i]));
    }
    // The caller's subshapes must between them cover the objects made above, as their ranges are
    // not worked out here.
    shape.subShapes = subShapes;
    shape.details.push_back(detail(name, 0, 0, 10.0f));
    return shape;
}

} // namespace

TEST_F(ShapeFileTest, CubeLoadsFromAFolderAndAZipAndSkipsItsFinestDetailWhenAsked) {
    const std::string file = buildShapeFile(cubeShape());
    struct Case {
        const char* name;
        bool fromZip;
        S32 skipLoadDLs;
    };
    const Case cases[] = {
        {"folder, all details", false, 0},
        {"zip, all details", true, 0},
        {"folder, skip 1", false, 1},
        {"zip, skip 1", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting takes effect while a file is being loaded, so it has to be set before either
        // of the loads below.
        Con::setVariableInt("$pref::TS::skipLoadDLs", c.skipLoadDLs);
        // The skip count is part of the file name, so a shape loaded under one setting is never
        // asked for by the name used with the other.
        const std::string fileName = std::string("cube") + std::to_string(c.skipLoadDLs) + ".dts";
        TSShape* shape = c.fromZip
                             ? loadFromZip("pack" + std::to_string(c.skipLoadDLs), fileName, file)
                             : load(fileName, file);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->version, 24);
        // Skipping a detail leaves a null entry and does not shorten the list, so the mesh indices
        // of the remaining details stay valid.
        ASSERT_EQ(shape->meshes.size(), 2u);
        EXPECT_EQ(shape->meshes[0] == nullptr, c.skipLoadDLs == 1);
        ASSERT_NE(shape->meshes[1], nullptr);
        EXPECT_TRUE(insideBlock(*shape, shape->meshes[1]));
        EXPECT_TRUE(insideBlock(*shape, shape->meshes[1]->verts.address));
        EXPECT_EQ(shape->meshes[1]->triangleCount(), 2);
        // A skipped finest level draws the slot of the first level kept.
        EXPECT_EQ(shape->details[0].objectDetailNum, c.skipLoadDLs);
        // With its own mesh skipped, detail 0 draws the mesh of detail 1 and therefore counts that
        // one's 2 triangles instead of 12.
        EXPECT_EQ(shape->details[0].polyCount, c.skipLoadDLs == 1 ? 2 : 12);
        EXPECT_EQ(shape->details[1].polyCount, 2);
        // From here on the expected values are the same in all four cases: they depend neither on
        // the skipped detail nor on whether the file came from a folder or a zip.
        EXPECT_FLOAT_EQ(shape->alphaIn[0], -1.0f);
        EXPECT_FLOAT_EQ(shape->alphaOut[0], -1.0f);
        EXPECT_FLOAT_EQ(shape->alphaIn[1], 0.0f);
        EXPECT_FLOAT_EQ(shape->alphaOut[1], -1.0f);
        EXPECT_EQ(shape->nodes[0].firstObject, 0);
        EXPECT_EQ(shape->objectHasSKU[0], 0);
        EXPECT_EQ(shape->mergeVertexOffsets[0], -1);
        EXPECT_EQ(shape->materialList->getMaterialName(0), std::string("cube.png"));
    }
}

TEST_F(ShapeFileTest, LookupsCompareInternedNamesAndAnswerMinusOneWhenMissing) {
    ShapeDescription description = cubeShape();
    // The cube brings the names 0 to 3, so "walk" becomes 4, the second "root" 5, and the name
    // added at the end of the table 6.
    const S32 walk = addName(description, "walk");
    addName(description, "root"); // a second "root": found at its last place
    description.sequences.push_back(sequence(walk));
    description.sequences.push_back(sequence(walk));
    TSShape* shape = load(description);
    ASSERT_NE(shape, nullptr);
    const StringTableEntry cube = internString("CUBE", false); // interned ignoring case
    // The same letters at another address. The lookup compares pointers of interned names and not
    // their text, so this must not be found.
    char copy[] = "cube";
    struct Case {
        const char* name;
        S32 result;
        S32 expected;
    };
    // The calls run from top to bottom while the array is being built, so the two that add names
    // come after every lookup and cannot affect it. Nodes, details and sequences are looked up by
    // the index of their name, not by their own: name 1 is "cube", which no node bears, and name 3
    // belongs to detail 1. Of equal names the last is found, of equal sequences the first.
    const Case cases[] = {
        {"name", shape->indexOfName(cube), 1},
        {"uninterned copy", shape->indexOfName(copy), -1},
        {"duplicated name", shape->indexOfName(internString("root", false)), 5},
        {"unknown name", shape->indexOfName(internString("nothing here", false)), -1},
        {"node", shape->indexOfNode(0), 0},
        {"node of another name", shape->indexOfNode(1), -1},
        {"negative node", shape->indexOfNode(-1), -1},
        {"first of two sequences", shape->sequenceIndexByName(internString("walk", false)), 0},
        {"detail", shape->indexOfDetail(3), 1},
        {"negative detail", shape->indexOfDetail(-1), -1},
        {"negative sequence", shape->indexOfSequence(-1), -1},
        {"existing name added", shape->addName(cube), 1},
        {"new name added", shape->addName(internString("fresh", false)), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ(shape->indexTableAt(0), 0);
}

TEST_F(ShapeFileTest, VersionWordCarriesTheVersionAndTheExporterVersion) {
    struct Case {
        U32 word;
        bool loads;
        S32 exporterVersion;
        const char* message;
    };
    // The low 16 bits hold the version and the high 16 bits the exporter's version, read as a
    // signed number. 0x00040018 is version 24 with exporter 4, and 0xFFFF0018 gives exporter -1.
    // 0x19 is 25 and too new, 23 is too old. A row that does not load needs a message, because the
    // failing branch searches for it.
    const Case cases[] = {
        {0x00040018, true, 4, nullptr},
        {0xFFFF0018, true, -1, nullptr},
        {0x00000019, false, 0,
         "Error: attempt to load a version 25 dts-shape, can currently only load version 24 "
         "and before."},
        {23, false, 0, "old shape formats no longer supported!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ShapeDescription description = cubeShape();
        description.versionWord = c.word;
        CapturedLog log;
        TSShape* shape = load(description);
        EXPECT_EQ(shape != nullptr, c.loads);
        if (shape) {
            EXPECT_EQ(shape->exporterVersion, c.exporterVersion);
        } else {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
            // A refused version is reported once by its own message; the general complaint about a
            // bad file must not follow it.
            EXPECT_TRUE(log.containing("bad shape file").empty());
        }
    }
}

TEST_F(ShapeFileTest, NodesAndObjectsAreLinkedByTheirParentsWhateverTheirOrder) {
    ShapeDescription description = cubeShape();
    const S32 name = addName(description, "child");
    // Nodes: a child before its root, the root, a second child; the cube object sits on
    // the root, a second object on the first child.
    description.nodes = {node(name, 1), node(0, -1), node(name, 1)};
    description.objects[0].nodeIndex = 1;
    // The second object has no meshes, as only its link to node 0 matters. It still needs a state
    // of its own and a place in the subshape's count of two objects.
    description.objects.push_back(object(name, 0, 0, 0));
    description.objectStates.push_back({1.0f, 0, 0});
    description.subShapes[0] = {0, 0, 0, 3, 2, 0};
    TSShape* shape = load(description);
    ASSERT_NE(shape, nullptr);
    // Children are linked in index order whether they stand before or after their parent: the root
    // at 1 starts with node 0, which leads on to node 2, where the chain ends with -1.
    EXPECT_EQ(shape->nodes[1].firstChild, 0);
    EXPECT_EQ(shape->nodes[0].nextSibling, 2);
    EXPECT_EQ(shape->nodes[2].nextSibling, -1);
    EXPECT_EQ(shape->nodes[0].firstChild, -1);
    EXPECT_EQ(shape->nodes[1].firstObject, 0);
    EXPECT_EQ(shape->nodes[0].firstObject, 1);
    EXPECT_EQ(shape->nodeExtras.size(), 3u);
    // The offset rotation turns -90 taken as radians about x.
    const Quat4F& offset = shape->nodeExtras[0].offsetRotation;
    // A quaternion holds the sine and cosine of half the angle. Half of -90 is -45, and since it
    // is taken as radians x is about -0.851 and w about 0.525, not the 0.707 of a quarter turn in
    // degrees.
    EXPECT_FLOAT_EQ(offset.x, std::sin(-45.0f));
    EXPECT_FLOAT_EQ(offset.w, std::cos(-45.0f));
    EXPECT_TRUE(shape->nodeExtras[0].lastMatrix.m[0] == 1.0f);
}

TEST_F(ShapeFileTest, EverySubshapeFindsItsFirstTranslucentObject) {
    const U32 opaque = 0;
    const U32 translucent = 1;
    const U32 auxiliary = 2; // translucent, but only a detail map
    // The index part names the translucent material, but the flag says that no material is bound,
    // so such a mesh must not count as translucent.
    const U32 unbound = 1 | MeshPrimitive::NoMaterial;
    struct Case {
        const char* name;
        std::vector<U32> words;
        std::vector<SubShape> subShapes;
        bool hasTranslucency;
        // Object indices count through the whole shape. A subshape without a translucent object
        // gets the index just past its last one: the third subshape of the first case starts at 4
        // with one object and answers 5. The second subshape there starts at 2, passes over the
        // detail map and answers 3.
        std::vector<S32> firstTranslucent;
    };
    const Case cases[] = {
        {"two translucent subshapes and an opaque one",
         {opaque, translucent, auxiliary, translucent, opaque},
         {{0, 0, 0, 1, 2, 0}, {0, 2, 0, 0, 2, 0}, {0, 4, 0, 0, 1, 0}},
         true,
         {1, 3, 5}},
        {"nothing translucent",
         {opaque, auxiliary, unbound},
         {{0, 0, 0, 1, 2, 0}, {0, 2, 0, 0, 1, 0}},
         false,
         {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeDescription description = objectsWithMaterials(c.words, c.subShapes);
        // The order matters: the material words above refer to these entries by index, opaque 0,
        // translucent 1 and auxiliary 2.
        description.materials = {
            {"opaque.png", 0},
            {"glass.png", TSMaterialList::Translucent},
            {"detail.png", TSMaterialList::Translucent | TSMaterialList::DetailMapOnly}};
        TSShape* shape = load(description);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ((shape->flags & TSShape::HasTranslucency) != 0, c.hasTranslucency);
        EXPECT_EQ(std::vector<S32>(shape->subShapeFirstTranslucentObject.begin(),
                                   shape->subShapeFirstTranslucentObject.end()),
                  c.firstTranslucent);
    }
}

TEST_F(ShapeFileTest, AMeshSharesItsParentsArraysOrCopiesThemWhenTheParentWasSkipped) {
    for (S32 skip : {0, 1}) {
        SCOPED_TRACE(skip);
        Con::setVariableInt("$pref::TS::skipLoadDLs", skip);
        ShapeDescription description = cubeShape();
        Mesh& child = description.meshes[1];
        child.parent = 0;
        // Eight equals the number of the parent's vertices, so the child can take over the
        // parent's arrays whole.
        child.verts.resize(8); // counts only; the arrays are the parent's
        TSShape* shape = load(description);
        ASSERT_NE(shape, nullptr);
        const TSMesh* mesh = shape->meshes[1];
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->verts.count, 8u);
        // The child's own arrays were never filled, so corner 6 at (1, 1, 1) and its normal can
        // only have come from the parent. That must hold with the parent skipped too, when its
        // data is read for the child though it gets no mesh itself.
        EXPECT_EQ(mesh->verts[6], Point3F(1, 1, 1));
        EXPECT_EQ(mesh->norms[6], Point3F(0, 0, 1));
        EXPECT_TRUE(insideBlock(*shape, mesh->verts.address));
        if (skip == 0) {
            // With the parent loaded nothing is copied: both meshes point at the same arrays in
            // the shape's block.
            EXPECT_EQ(mesh->verts.address, shape->meshes[0]->verts.address);
            EXPECT_EQ(mesh->tverts.address, shape->meshes[0]->tverts.address);
        } else {
            EXPECT_EQ(shape->meshes[0], nullptr);
        }
    }
}

TEST_F(ShapeFileTest, UnknownMeshTypesLeaveAHoleAndGuardMismatchesAreNotErrors) {
    ShapeDescription description = cubeShape();
    description.meshes[1] = Mesh();
    // No mesh class answers to type 7. Reading goes on after it, and the entry stays null as for a
    // skipped mesh.
    description.meshes[1].type = 7;
    const std::string file = buildShapeFile(description);
    TSShape* shape = load("holes.dts", file);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->meshes[1], nullptr);
    // The second detail's only mesh is the hole, so there is nothing left to count.
    EXPECT_EQ(shape->details[1].polyCount, 0);

    // The first guard of the 32-bit stream follows the 19 counts.
    std::string wrongGuard = buildShapeFile(cubeShape());
    const U32 seventySeven = 77;
    // The 19 counts take 76 bytes and begin 16 bytes into the file, so the guard is the four bytes
    // at offset 92. Adding a count to the format would move it.
    std::memcpy(&wrongGuard[16 + 19 * 4], &seventySeven, 4);
    CapturedLog log;
    EXPECT_NE(load("guard.dts", wrongGuard), nullptr);
    EXPECT_TRUE(log.containing("Error").empty());
}

TEST_F(ShapeFileTest, TwoLoadsOfOneFileGiveEqualShapes) {
    ShapeDescription description = cubeShape();
    description.sequences.push_back(sequence(0));
    const std::string file = buildShapeFile(description);
    writeFile("shapes/twice.dts", file);
    // loadInstance gives the caller a shape of its own on each call, so there are two separate
    // objects to compare and each is deleted here.
    std::unique_ptr<TSShape> first(
        static_cast<TSShape*>(ResManager::get()->loadInstance("shapes/twice.dts", false)));
    std::unique_ptr<TSShape> second(
        static_cast<TSShape*>(ResManager::get()->loadInstance("shapes/twice.dts", false)));
    ASSERT_TRUE(first && second);
    // Comparing raw bytes takes in every member and any padding, so a field that loading left
    // unset could show up as a difference between the two.
    EXPECT_EQ(std::memcmp(first->details.address, second->details.address,
                          first->details.count * sizeof(TSShape::Detail)),
              0);
    EXPECT_EQ(std::memcmp(first->nodes.data(), second->nodes.data(),
                          first->nodes.size() * sizeof(TSShape::Node)),
              0);
    EXPECT_EQ(std::memcmp(&first->sequences[0], &second->sequences[0], sizeof(TSShape::Sequence)),
              0);
    ASSERT_EQ(first->names.size(), second->names.size());
    for (U32 i = 0; i < first->names.size(); ++i) {
        EXPECT_EQ(first->names[i], second->names[i]);
    }
    for (U32 m = 0; m < first->meshes.size(); ++m) {
        SCOPED_TRACE(m);
        const TSMesh& a = *first->meshes[m];
        const TSMesh& b = *second->meshes[m];
        // The counts must be known to match before the comparisons below, which take their length
        // from the first mesh and would otherwise read past a shorter second array.
        ASSERT_EQ(a.verts.count, b.verts.count);
        ASSERT_EQ(a.indices.count, b.indices.count);
        ASSERT_EQ(a.primitives.count, b.primitives.count);
        // The sizes are those of one element: 12 bytes for a point of three floats, and 2 bytes
        // for a 16-bit index.
        EXPECT_EQ(std::memcmp(a.verts.address, b.verts.address, a.verts.count * 12), 0);
        EXPECT_EQ(std::memcmp(a.indices.address, b.indices.address, a.indices.count * 2), 0);
        EXPECT_EQ(std::memcmp(a.primitives.address, b.primitives.address,
                              a.primitives.count * sizeof(MeshPrimitive)),
                  0);
        EXPECT_EQ(a.bounds, b.bounds);
    }
}

TEST_F(ShapeFileTest, DestructionReportsTheTextureMaterialCache) {
    writeFile("shapes/cache.dts", buildShapeFile(cubeShape()));
    std::unique_ptr<TSShape> shape(
        static_cast<TSShape*>(ResManager::get()->loadInstance("shapes/cache.dts", false)));
    ASSERT_NE(shape, nullptr);
    // Entered out of alphabetical order and with different numbers of materials, so that the
    // report shows both its sorting and its counting.
    shape->textureMaterials["zeta"].pushBack(0);
    shape->textureMaterials["alpha"].pushBack(0);
    shape->textureMaterials["alpha"].pushBack(1);
    // Opened only after loading, so that it catches nothing but the lines written by the
    // destructor.
    CapturedLog log;
    shape.reset();
    const std::vector<CapturedLog::Line> lines = log.lines();
    // One heading and one line for each texture. The lines are numbered from 1 in order of name,
    // and the last column is the number of materials: 2 for "alpha" and 1 for "zeta". The searched
    // text includes the padding between the columns, so a change of width breaks it.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].text.find("cleaning up textures->materials map for "), std::string::npos);
    EXPECT_NE(lines[1].text.find("  1 alpha                                     2"),
              std::string::npos);
    EXPECT_NE(lines[2].text.find("  2 zeta                                      1"),
              std::string::npos);

    CapturedLog quiet;
    delete new TSShape; // never loaded: nothing to report
    EXPECT_TRUE(quiet.lines().empty());
}

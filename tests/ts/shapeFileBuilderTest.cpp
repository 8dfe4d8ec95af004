// A one-triangle ".dts" file worked out by hand from the format (the three streams of the
// word buffer with their guards, the header, the sequence count and the material list):
// the test writer must produce it, and the reader must read every field of it back.
#include "content/shapeFiles.h"

#include "core/stringTable.h"
#include "shapeTestFiles.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

U32 bits(F32 value) {
    U32 word;
    std::memcpy(&word, &value, 4);
    return word;
}

const Point3F Normal(0.194979f, -0.059120f, 0.979024f); // entry 255 of the normal table

ShapeFiles::ShapeDescription oneTriangle() {
    using namespace ShapeFiles;
    ShapeDescription shape;
    shape.radius = 2.0f;
    shape.tubeRadius = 1.5f;
    shape.center = Point3F(0.5f, 0.0f, 0.0f);
    shape.bounds = Box3F(Point3F(0, 0, 0), Point3F(1, 1, 0));
    addName(shape, "n");
    addName(shape, "o");
    addName(shape, "d");
    shape.nodes.push_back(node(0, -1));
    shape.objects.push_back(object(1, 1, 0, 0));
    shape.subShapes.push_back({0, 0, 0, 1, 1, 0});
    shape.objectStates.push_back({1.0f, 0, 0});
    shape.details.push_back(detail(2, 0, 0, 8.0f));
    Mesh mesh = triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 0);
    mesh.norms.assign(3, Normal);
    mesh.radius = 2.75f;
    shape.meshes.push_back(mesh);
    shape.materials.push_back({"t.png", 0x4});
    return shape;
}

// The three streams of the word buffer and what follows the buffer in the file.
struct HandWorkedFile {
    std::vector<U32> words32;
    std::vector<U16> words16;
    std::vector<U8> bytes8;
    std::string tail;
};

HandWorkedFile handWorkedOneTriangle() {
    HandWorkedFile file;
    const U32 none = 0xFFFFFFFFu;
    const U32 one = bits(1.0f);
    const U32 zero = 0;
    // The tables keep one line per record.
    // clang-format off
    file.words32 = {
        // counts: nodes, objects, decals, subshapes, ifl materials, rotations, translations,
        // uniform, aligned and arbitrary scales, ground frames, object states, decal
        // states, triggers, details, meshes, names, smallest visible size and detail
        1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 3, 0, 0,
        0, // guard
        bits(2.0f), bits(1.5f), bits(0.5f), zero, zero, zero, zero, zero, one, one, zero,
        1,                       // guard
        0, none, none, none, none, // node
        2,                       // guard
        1, 1, 0, 0, none, none,  // object
        3, 4, 5,                 // guards: no decals, no image-file lists
        0, 0, 0, 6, 1, 1, 0, 7,  // subshape firsts, guard, counts, guard
        zero, zero, zero,        // default translation
        8, 9, 10,                // guards: no scales, no ground frames
        one, 0, 0, 11,           // object state, guard
        12, 13,                  // no decal states, no triggers
        2, 0, 0, bits(8.0f), zero, bits(-1.0f), 0, 14, // detail, guard
        0,                       // mesh type
        15, 1, 1, none,          // mesh guard, frames, material frames, parent
        zero, zero, zero, one, one, zero, // mesh bounds
        bits(0.5f), bits(0.5f), zero, // mesh center (the bounds' center)
        2,                       // radius 2.75, truncated
        3, zero, zero, zero, one, zero, zero, zero, one, zero, // vertices
        3, bits(0.5f), bits(0.5f), bits(0.5f), bits(0.5f), bits(0.5f), bits(0.5f),
        bits(Normal.x), bits(Normal.y), bits(Normal.z), bits(Normal.x), bits(Normal.y),
        bits(Normal.z), bits(Normal.x), bits(Normal.y), bits(Normal.z),
        1, 0,                    // one primitive, its material word
        3, 0, 3, 0, 16,          // indices, merges, vertsPerFrame, flags, mesh guard
        17, 18,                  // guards after the meshes and the names
    };
    file.words16 = {
        0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 32767, 8, 9, 10, 11, 12, 13, 14,
        15, 0, 3, 0, 1, 2, 16, 17, 18,
    };
    file.bytes8 = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
        15, 255, 255, 255, 16, 17, 'n', 0, 'o', 0, 'd', 0, 18,
    };

    file.tail = std::string("\0\0\0\0" // no sequences
                            "\1\1\0\0\0\5t.png"
                            "\4\0\0\0"             // flags
                            "\xFF\xFF\xFF\xFF"     // reflectance map
                            "\xFF\xFF\xFF\xFF"     // bump map
                            "\xFF\xFF\xFF\xFF",    // detail map
                            4 + 11 + 16);
    file.tail += std::string("\0\0\x80\x3F\0\0\x80\x3F", 8); // detail scale, reflection
    // clang-format on
    return file;
}

// The file from the hand-worked parts alone: the header, the streams padded to whole words.
std::string assembleFile(const HandWorkedFile& parts) {
    const U32 start16 = U32(parts.words32.size());
    const U32 start8 = start16 + U32(parts.words16.size() + 1) / 2;
    const U32 wordCount = start8 + U32(parts.bytes8.size() + 3) / 4;
    std::vector<U32> words(wordCount, 0);
    std::memcpy(words.data(), parts.words32.data(), parts.words32.size() * 4);
    std::memcpy(words.data() + start16, parts.words16.data(), parts.words16.size() * 2);
    std::memcpy(words.data() + start8, parts.bytes8.data(), parts.bytes8.size());
    const U32 header[] = {24, wordCount, start16, start8};
    std::string file(reinterpret_cast<const char*>(header), sizeof(header));
    file.append(reinterpret_cast<const char*>(words.data()), words.size() * 4);
    return file + parts.tail;
}

} // namespace

TEST(ShapeFileBuilder, WritesAOneTriangleShapeAsWorkedOutByHand) {
    const HandWorkedFile hand = handWorkedOneTriangle();
    const ShapeFiles::WordBuffer buffer = ShapeFiles::buildWordBuffer(oneTriangle());
    ASSERT_EQ(buffer.start16, hand.words32.size());
    EXPECT_EQ(std::vector<U32>(buffer.words.begin(), buffer.words.begin() + buffer.start16),
              hand.words32);
    std::vector<U16> halves(hand.words16.size());
    std::memcpy(halves.data(), buffer.words.data() + buffer.start16, halves.size() * 2);
    EXPECT_EQ(halves, hand.words16);
    EXPECT_EQ(buffer.start8, buffer.start16 + 14); // 28 items of 16 bits
    std::vector<U8> bytes(hand.bytes8.size());
    std::memcpy(bytes.data(), buffer.words.data() + buffer.start8, bytes.size());
    EXPECT_EQ(bytes, hand.bytes8);
    EXPECT_EQ(buffer.words.size(), buffer.start8 + 7u);

    const std::string file = ShapeFiles::buildShapeFile(oneTriangle());
    const U32 header[] = {24, U32(buffer.words.size()), buffer.start16, buffer.start8};
    EXPECT_EQ(std::memcmp(file.data(), header, sizeof(header)), 0);
    const std::string tail = file.substr(16 + buffer.words.size() * 4);
    EXPECT_EQ(tail, hand.tail);
    EXPECT_EQ(file, assembleFile(hand));
}

TEST_F(ShapeFileTest, ReadsEveryFieldOfTheHandWorkedOneTriangleFile) {
    const TSShape* shape = load("one.dts", assembleFile(handWorkedOneTriangle()));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->version, 24);
    EXPECT_EQ(shape->exporterVersion, 0);
    EXPECT_FLOAT_EQ(shape->radius, 2.0f);
    EXPECT_FLOAT_EQ(shape->tubeRadius, 1.5f);
    EXPECT_EQ(shape->center, Point3F(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(shape->bounds, Box3F(Point3F(0, 0, 0), Point3F(1, 1, 0)));
    EXPECT_FLOAT_EQ(shape->smallestVisibleSize, 0.0f);
    EXPECT_EQ(shape->smallestVisibleDL, 0);
    ASSERT_EQ(shape->names.size(), 3u);
    const char* const names[] = {"n", "o", "d"};
    for (U32 i = 0; i < 3; ++i) {
        EXPECT_EQ(shape->names[i], internString(names[i], false));
    }

    ASSERT_EQ(shape->nodes.size(), 1u);
    EXPECT_EQ(shape->nodes[0].nameIndex, 0);
    EXPECT_EQ(shape->nodes[0].parentIndex, -1);
    EXPECT_EQ(shape->nodes[0].firstObject, 0);
    const ShortQuat& rest = shape->defaultRots[0];
    EXPECT_EQ(std::vector<S16>({rest.x, rest.y, rest.z, rest.w}),
              std::vector<S16>({0, 0, 0, 32767}));
    EXPECT_EQ(shape->defaultTrans[0], Point3F(0, 0, 0));
    ASSERT_EQ(shape->objects.size(), 1u);
    const TSShape::Object& object = shape->objects[0];
    EXPECT_EQ(std::vector<S32>({object.nameIndex, object.numMeshes, object.startMeshIndex,
                                object.nodeIndex, object.nextSibling, object.firstDecal}),
              std::vector<S32>({1, 1, 0, 0, -1, -1}));
    EXPECT_EQ(std::vector<S32>({shape->subShapeFirstNode[0], shape->subShapeFirstObject[0],
                                shape->subShapeFirstDecal[0], shape->subShapeNumNodes[0],
                                shape->subShapeNumObjects[0], shape->subShapeNumDecals[0]}),
              std::vector<S32>({0, 0, 0, 1, 1, 0}));
    ASSERT_EQ(shape->objectStates.size(), 1u);
    EXPECT_FLOAT_EQ(shape->objectStates[0].vis, 1.0f);
    ASSERT_EQ(shape->details.size(), 1u);
    const TSShape::Detail& detail = shape->details[0];
    EXPECT_EQ(std::vector<S32>({detail.nameIndex, detail.subShapeNum, detail.objectDetailNum}),
              std::vector<S32>({2, 0, 0}));
    EXPECT_FLOAT_EQ(detail.size, 8.0f);
    EXPECT_FLOAT_EQ(detail.maxError, -1.0f);
    EXPECT_EQ(detail.polyCount, 1); // counted after loading, not read
    EXPECT_FLOAT_EQ(shape->alphaIn[0], 0.0f);
    EXPECT_FLOAT_EQ(shape->alphaOut[0], -1.0f);
    EXPECT_TRUE(shape->sequences.empty());
    ASSERT_EQ(shape->detailCollisionAcc.size(), 1u);
    EXPECT_EQ(shape->detailCollisionAcc[0], nullptr);

    ASSERT_EQ(shape->meshes.size(), 1u);
    const TSMesh* mesh = shape->meshes[0];
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->meshType, 0u);
    EXPECT_EQ(
        std::vector<S32>({mesh->numFrames, mesh->numMatFrames, mesh->parent, mesh->vertsPerFrame}),
        std::vector<S32>({1, 1, -1, 3}));
    EXPECT_EQ(mesh->bounds, Box3F(Point3F(0, 0, 0), Point3F(1, 1, 0)));
    EXPECT_EQ(mesh->center, Point3F(0.5f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(mesh->radius, 2.0f); // stored truncated
    ASSERT_EQ(mesh->verts.count, 3u);
    EXPECT_EQ(mesh->verts[1], Point3F(1, 0, 0));
    EXPECT_EQ(mesh->verts[2], Point3F(0, 1, 0));
    ASSERT_EQ(mesh->tverts.count, 3u);
    EXPECT_EQ(mesh->tverts[2], Point2F(0.5f, 0.5f));
    ASSERT_EQ(mesh->norms.count, 3u);
    EXPECT_EQ(mesh->norms[2], Normal);
    EXPECT_EQ(mesh->encodedNormals.count, 0u);
    ASSERT_EQ(mesh->primitives.count, 1u);
    EXPECT_EQ(mesh->primitives[0].start, 0u);
    EXPECT_EQ(mesh->primitives[0].numElements, 3u);
    EXPECT_EQ(mesh->primitives[0].matIndex, 0u);
    ASSERT_EQ(mesh->indices.count, 3u);
    EXPECT_EQ(std::vector<U16>(mesh->indices.address, mesh->indices.address + 3),
              std::vector<U16>({0, 1, 2}));
    EXPECT_EQ(mesh->mergeIndices.count, 0u);

    const TSMaterialList& materials = *shape->materialList;
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_STREQ(materials.getMaterialName(0), "t.png");
    EXPECT_EQ(materials.getFlags(0), TSMaterialList::Translucent);
    EXPECT_EQ(std::vector<S32>(
                  {materials.reflectanceMaps[0], materials.bumpMaps[0], materials.detailMaps[0]}),
              std::vector<S32>({-1, -1, -1}));
    EXPECT_FLOAT_EQ(materials.detailScales[0], 1.0f);
    EXPECT_FLOAT_EQ(materials.reflectionAmounts[0], 1.0f);
    // The translucent material marks the object.
    EXPECT_EQ(shape->flags, U32(TSShape::HasTranslucency));
    EXPECT_EQ(shape->subShapeFirstTranslucentObject[0], 0);
}

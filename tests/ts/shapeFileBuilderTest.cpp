// The test writer of ".dts" files checked against a one-triangle file worked out by hand
// from the format: the three streams of the word buffer with their guards, the header,
// the sequence count and the material list.
#include "support/shapeFileBuilder.h"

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

TestShapes::ShapeDescription oneTriangle() {
    using namespace TestShapes;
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

} // namespace

TEST(ShapeFileBuilder, WritesAOneTriangleShapeAsWorkedOutByHand) {
    const U32 none = 0xFFFFFFFFu;
    const U32 one = bits(1.0f);
    const U32 zero = 0;
    // The tables keep one line per record.
    // clang-format off
    const std::vector<U32> expected32 = {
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
    const std::vector<U16> expected16 = {
        0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 32767, 8, 9, 10, 11, 12, 13, 14,
        15, 0, 3, 0, 1, 2, 16, 17, 18,
    };
    const std::vector<U8> expected8 = {
        0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
        15, 255, 255, 255, 16, 17, 'n', 0, 'o', 0, 'd', 0, 18,
    };

    const TestShapes::WordBuffer buffer = TestShapes::buildWordBuffer(oneTriangle());
    ASSERT_EQ(buffer.start16, expected32.size());
    EXPECT_EQ(std::vector<U32>(buffer.words.begin(), buffer.words.begin() + buffer.start16),
              expected32);
    std::vector<U16> halves(expected16.size());
    std::memcpy(halves.data(), buffer.words.data() + buffer.start16, halves.size() * 2);
    EXPECT_EQ(halves, expected16);
    EXPECT_EQ(buffer.start8, buffer.start16 + 14); // 28 items of 16 bits
    std::vector<U8> bytes(expected8.size());
    std::memcpy(bytes.data(), buffer.words.data() + buffer.start8, bytes.size());
    EXPECT_EQ(bytes, expected8);
    EXPECT_EQ(buffer.words.size(), buffer.start8 + 7u);

    const std::string file = TestShapes::buildShapeFile(oneTriangle());
    const U32 header[] = {24, U32(buffer.words.size()), buffer.start16, buffer.start8};
    EXPECT_EQ(std::memcmp(file.data(), header, sizeof(header)), 0);
    const std::string tail = file.substr(16 + buffer.words.size() * 4);
    std::string expectedTail("\0\0\0\0" // no sequences
                             "\1\1\0\0\0\5t.png"
                             "\4\0\0\0"             // flags
                             "\xFF\xFF\xFF\xFF"     // reflectance map
                             "\xFF\xFF\xFF\xFF"     // bump map
                             "\xFF\xFF\xFF\xFF",    // detail map
                             4 + 11 + 16);
    expectedTail += std::string("\0\0\x80\x3F\0\0\x80\x3F", 8); // detail scale, reflection
    EXPECT_EQ(tail, expectedTail);
}

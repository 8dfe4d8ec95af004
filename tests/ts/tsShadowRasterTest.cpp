// The shadow rasteriser: projection with clamping, triangle winding and scan conversion,
// span fills across words, and a mesh frame drawn into the mask.
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShadowRaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Exercises the shadow code from its smallest step upwards: single triangles and spans first, then
// the projection of vertices, then index lists and strips, and at last a whole TSMesh frame with
// its materials. The pixels land in a Mask, one bit each, which the tests read back as counts or
// as raw words. A new Mask is made for each case, so pixels of one case cannot count in the next.
// Size has to stay a multiple of 32, because the mask is made of whole 32-bit words and a row is
// taken to start on a word.
constexpr S32 Size = 64;

struct Mask {
    // One bit per pixel, so 64 * 64 / 32 = 128 words, cleared at the start.
    std::vector<U32> bits = std::vector<U32>(Size * Size / 32, 0);

    // Pixels are numbered row by row with the lowest bit of a word leftmost: (33, 3) is bit 225,
    // which is bit 1 of word 7. The coordinates are not checked and must lie inside the mask.
    bool at(S32 x, S32 y) const {
        const U32 bit = U32(y * Size + x);
        return (bits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // Set pixels per row, for the rows 0..rows-1.
    std::vector<S32> rowCounts(S32 rows) const {
        std::vector<S32> counts;
        for (S32 y = 0; y < rows; ++y) {
            S32 n = 0;
            for (S32 x = 0; x < Size; ++x) {
                n += at(x, y);
            }
            counts.push_back(n);
        }
        return counts;
    }
    S32 total() const {
        S32 n = 0;
        for (S32 c : rowCounts(Size)) {
            n += c;
        }
        return n;
    }
};
} // namespace

TEST(ShadowRaster, FillsTrianglesRowByRow) {
    struct Case {
        const char* name;
        ShadowPoint a, b, c;
        std::vector<S32> rows; // set pixels in rows 0.. of the mask
    };
    // Both ends of a span are filled. In "flat top" row 0 runs from x 0 to 4, five pixels, and the
    // slanted edge takes one pixel off per row until row 4 holds a single one. The second case
    // starts from another corner and must give the same rows.
    const Case cases[] = {
        {"flat top", {0, 0}, {4, 0}, {0, 4}, {5, 4, 3, 2, 1}},
        {"same triangle from another vertex", {4, 0}, {0, 4}, {0, 0}, {5, 4, 3, 2, 1}},
        {"flat bottom", {2, 0}, {4, 2}, {0, 2}, {1, 3, 5}},
        {"pointed both ends", {2, 0}, {4, 2}, {1, 4}, {1, 2, 3, 2, 1}},
        {"one row", {5, 1}, {1, 1}, {3, 1}, {0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mask mask;
        fillShadowTriangle(c.a, c.b, c.c, Size, mask.bits.data());
        std::vector<S32> expected = c.rows;
        // The cases list rows only down to the last one touched; the zeros added up to row 7 also
        // check that nothing is set just below the triangle.
        expected.resize(8, 0);
        EXPECT_EQ(mask.rowCounts(8), expected);
    }
}

TEST(ShadowRaster, SpansCrossWordsBitByBit) {
    Mask mask;
    // Three points on one row make a triangle without height, drawn as a single span. It runs from
    // x 30 to 33, so it takes the top two bits of the row's first word and the lowest two of the
    // second.
    fillShadowTriangle({30, 3}, {33, 3}, {31, 3}, Size, mask.bits.data());
    EXPECT_EQ(mask.bits[3 * 2], 0xC0000000u);
    EXPECT_EQ(mask.bits[3 * 2 + 1], 0x00000003u);
    Mask wide;
    // From x 1 to 62 only the two outermost pixels of the row stay clear: bit 0 of the first word
    // and bit 31 of the second.
    fillShadowTriangle({1, 0}, {62, 0}, {5, 0}, Size, wide.bits.data());
    EXPECT_EQ(wide.bits[0], 0xFFFFFFFEu);
    EXPECT_EQ(wide.bits[1], 0x7FFFFFFFu);
}

TEST(ShadowRaster, ProjectsThroughRowsZeroAndTwoClampedToTheMask) {
    Matrix44F projection(false);
    projection(0, 0) = 2.0f; // x = 2 vx + 10
    projection(0, 3) = 10.0f;
    projection(1, 1) = 100.0f; // depth: unused
    projection(2, 2) = -1.0f; // y = 20 - vz
    projection(2, 3) = 20.0f;
    // The first vertex gives x = 2 * 1.7 + 10 = 13.4, stored as 13, and y = 20 - 3 = 17. The
    // others leave the mask: x = -30 becomes 0, x = 90 and y = 120 become 63, and x = -0.8 becomes
    // 0.
    const Point3F verts[] = {{1.7f, 5, 3}, {-20, 0, 0}, {40, 0, -100}, {-5.4f, 0, 19.5f}};
    const ShadowPoint* points = projectShadowVertices(projection, verts, verts + 4, Size - 1);
    const ShadowPoint expected[] = {{13, 17}, {0, 20}, {63, 63}, {0, 0}};
    for (U32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(points[i].x, expected[i].x);
        EXPECT_EQ(points[i].y, expected[i].y);
    }
}

TEST(ShadowRaster, DrawsOnlyTrianglesWoundTowardsTheLight) {
    // Points 0 to 2 and points 3 to 5 are the same 15-pixel triangle, ten pixels apart; point 6
    // completes the first one to a square.
    const ShadowPoint points[] = {{0, 0}, {4, 0}, {0, 4}, {10, 10}, {14, 10}, {10, 14}, {4, 4}};
    struct Case {
        const char* name;
        U32 type;
        std::vector<U16> indices;
        S32 expected;
    };
    // The strip 0, 1, 2, 6 covers the 5 by 5 square, 25 pixels with the shared diagonal counted
    // once. Its second triangle runs the other way round, so without the alternation only the
    // first 15 pixels would appear. Index 9 is beyond the seven points, and its triangle is left
    // out.
    const Case cases[] = {
        {"list wound right", MeshPrimitive::Triangles, {0, 1, 2}, 15},
        {"list wound wrong, then right", MeshPrimitive::Triangles, {0, 2, 1, 3, 4, 5}, 15},
        {"strip: the second triangle alternates", MeshPrimitive::Strip, {0, 1, 2, 6}, 25},
        {"strip: a repeated index drops its triangles", MeshPrimitive::Strip, {0, 1, 2, 2}, 15},
        {"index past the frame", MeshPrimitive::Triangles, {0, 1, 9}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPrimitive primitive;
        primitive.numElements = U32(c.indices.size());
        // The kind of primitive is kept in bits of matIndex, next to the material number, which
        // stays 0 here.
        primitive.matIndex = c.type;
        Mask mask;
        if (c.type == MeshPrimitive::Strip) {
            rasterizeStripsToBits(&primitive, 1, c.indices.data(), U32(c.indices.size()), points,
                                  7, Size, mask.bits.data());
        } else {
            rasterizeTrianglesToBits(&primitive, 1, c.indices.data(), U32(c.indices.size()),
                                     points, 7, Size, mask.bits.data());
        }
        EXPECT_EQ(mask.total(), c.expected);
    }
}

namespace {
// A mesh of one frame: the triangle (0,0)-(4,0)-(0,4) in x-z, as a list or a strip.
struct ShadowMesh {
    Point3F verts[3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
    U16 indices[3] = {0, 1, 2};
    MeshPrimitive primitive;
    TSMesh mesh;

    explicit ShadowMesh(U32 matIndex) {
        primitive.numElements = 3;
        primitive.matIndex = matIndex;
        mesh.vertsPerFrame = 3;
        mesh.numFrames = 1;
        // The mesh is given pointers to the arrays of this struct, so they are members and live as
        // long as it does.
        mesh.verts.set(verts, 3);
        mesh.indices.set(indices, 3);
        mesh.primitives.set(&primitive, 1);
    }
};
} // namespace

TEST(ShadowRaster, MeshFramesCastShadowsUnlessTranslucent) {
    TSMaterialList materials;
    materials.flags.pushBack(0);
    materials.flags.pushBack(TSMaterialList::Translucent);
    struct Case {
        const char* name;
        U32 matIndex;
        S32 frame;
        S32 expected;
    };
    // "No material" carries the index 1 of the translucent material and still draws, as its
    // NoMaterial bit overrules the index. Frame 1 would begin at vertex 3, past the three there
    // are, so it draws nothing.
    const Case cases[] = {
        {"opaque list", MeshPrimitive::Triangles | 0, 0, 15},
        {"opaque strip", MeshPrimitive::Strip | 0, 0, 15},
        {"no material", MeshPrimitive::Triangles | MeshPrimitive::NoMaterial | 1, 0, 15},
        {"translucent", MeshPrimitive::Triangles | 1, 0, 0},
        {"frame past the vertices", MeshPrimitive::Triangles | 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShadowMesh shadowMesh(c.matIndex);
        Matrix44F projection; // x = vx, y = vz
        Mask mask;
        shadowMesh.mesh.rasterizeShadow(c.frame, projection, Size, mask.bits.data(),
                                        &materials);
        EXPECT_EQ(mask.total(), c.expected);
    }
}

// Tests of primitive regrouping: strip unwinding, the three assembly modes with their
// joins, and triangle counts.
#include "ts/tsMeshPrimitive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks assemblePrimitives, which regroups stored primitives and their indices, and
// countTriangles, which works from element counts and type bits alone. Input is described as pairs
// of length and material word, which runs lays end to end; counting supplies indices equal to
// their positions, so an expected list reads as positions in the input. assemble calls the
// function once for the sizes and again to fill arrays of those sizes. The material word carries
// the primitive type beside the material number, so two words can differ in type alone.
constexpr U32 StripOf(U32 material) {
    return material | MeshPrimitive::Strip;
}

struct Result {
    std::vector<MeshPrimitive> primitives;
    std::vector<U16> indices;
};

// Regroups in two calls, as loading does: counts first, then into arrays of those sizes.
Result assemble(PrimitiveAssembly mode, const std::vector<StoredPrimitive>& stored,
                const std::vector<U16>& indices) {
    AssembledPrimitives counts;
    assemblePrimitives(mode, stored.data(), U32(stored.size()), indices.data(), counts);
    Result result;
    result.primitives.resize(counts.primitiveCount);
    result.indices.resize(counts.indexCount);
    AssembledPrimitives out;
    out.primitives = result.primitives.data();
    out.indices = result.indices.data();
    assemblePrimitives(mode, stored.data(), U32(stored.size()), indices.data(), out);
    // Both passes must reach the same totals: the arrays hold exactly what the first pass counted,
    // with no room to spare.
    EXPECT_EQ(out.primitiveCount, counts.primitiveCount);
    EXPECT_EQ(out.indexCount, counts.indexCount);
    return result;
}

// Stored primitives laid one after another over the given index runs.
std::vector<StoredPrimitive> runs(const std::vector<std::pair<U32, U32>>& lengthsAndWords) {
    std::vector<StoredPrimitive> stored;
    U32 start = 0;
    for (const auto& run : lengthsAndWords) {
        // The start is stored in 16 bits, so the runs together must stay below 65,536 indices; the
        // largest input here, 3,000 runs of 12, ends at 36,000.
        stored.push_back({U16(start), U16(run.first), run.second});
        start += run.first;
    }
    return stored;
}

std::vector<U16> counting(U32 count) {
    std::vector<U16> indices(count);
    for (U32 i = 0; i < count; ++i) {
        indices[i] = U16(i);
    }
    return indices;
}

} // namespace

// Triangle i takes strip indices i, i+1 and i+2, and the odd ones swap their first two to keep the
// winding, as in 2 1 3. Parity follows the position in the strip, not the triangles kept: 0 0 1 2
// loses triangle 0, yet the survivor still counts as odd and comes out as 1 0 2.
TEST(PrimitiveAssembly, UnwindsStripsDroppingTrianglesWithARepeatedVertex) {
    struct Case {
        const char* name;
        std::vector<U16> strip;
        std::vector<U16> triangles;
    };
    const Case cases[] = {
        {"0 1 2 3 4 5", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}},
        {"0 0 1 2", {0, 0, 1, 2}, {1, 0, 2}},
        {"two indices", {4, 5}, {}},
        {"all one vertex", {3, 3, 3, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = assemble(PrimitiveAssembly::Triangles,
                                       runs({{U32(c.strip.size()), StripOf(2)}}), c.strip);
        // A primitive is opened even when no triangle survives, so the last two cases expect one
        // with zero elements.
        ASSERT_EQ(result.primitives.size(), 1u);
        EXPECT_EQ(result.primitives[0].matIndex, 2u); // a triangle list now
        EXPECT_EQ(result.primitives[0].numElements, c.triangles.size());
        EXPECT_EQ(result.indices, c.triangles);
    }
}

// Winding alternates along a strip, so an appended strip must begin at an even position. After 4
// indices two extra ones reach 6; after 3, three extra ones reach 6 as well.
TEST(PrimitiveAssembly, JoinsStripsOfOneMaterialWordWithDegenerateTriangles) {
    struct Case {
        const char* name;
        std::vector<std::pair<U32, U32>> stored;
        std::vector<U16> expected;
    };
    const Case cases[] = {
        // Even chain (4): last of the first strip, first of the second.
        {"4 and 5", {{4, StripOf(0)}, {5, StripOf(0)}}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8}},
        // Odd chain (3): last twice and the first; then a chain of 10: two joins.
        {"3, 4 and 4",
         {{3, StripOf(0)}, {4, StripOf(0)}, {4, StripOf(0)}},
         {0, 1, 2, 2, 2, 3, 3, 4, 5, 6, 6, 7, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U32 total = 0;
        for (const auto& run : c.stored) {
            total += run.first;
        }
        const Result result =
            assemble(PrimitiveAssembly::JoinedStrips, runs(c.stored), counting(total));
        ASSERT_EQ(result.primitives.size(), 1u);
        EXPECT_EQ(result.primitives[0].start, 0u);
        EXPECT_EQ(result.primitives[0].numElements, c.expected.size());
        EXPECT_EQ(result.primitives[0].matIndex, StripOf(0));
        EXPECT_EQ(result.indices, c.expected);
    }
}

// Mode A turns the strip of 4 into two triangles, 6 indices, and the list then has the same word
// and adds 3, giving 9. Mode B joins only equal words, so strip and list stay apart. Mode C keeps
// even equal lists apart and opens nothing for a strip too short to draw.
TEST(PrimitiveAssembly, ModesDifferInWhatStartsANewPrimitive) {
    const U32 list = 1 | MeshPrimitive::Triangles;
    struct Case {
        const char* name;
        PrimitiveAssembly mode;
        std::vector<std::pair<U32, U32>> stored;
        std::vector<U32> lengths; // numElements of each output primitive
    };
    const Case cases[] = {
        {"strip then list, A", PrimitiveAssembly::Triangles, {{4, StripOf(1)}, {3, list}}, {9}},
        {"strip then list, B",
         PrimitiveAssembly::JoinedStrips,
         {{4, StripOf(1)}, {3, list}},
         {4, 3}},
        {"strip then list, C",
         PrimitiveAssembly::SeparateStrips,
         {{4, StripOf(1)}, {3, list}},
         {4, 3}},
        {"three lists, C",
         PrimitiveAssembly::SeparateStrips,
         {{3, list}, {6, list}, {3, list}},
         {3, 6, 3}},
        {"three lists, B",
         PrimitiveAssembly::JoinedStrips,
         {{3, list}, {6, list}, {3, list}},
         {12}},
        // A short strip adds nothing, but a change of word still opens a primitive in A and
        // B, which the next primitive of that word continues.
        {"short strip, A", PrimitiveAssembly::Triangles, {{2, StripOf(5)}, {3, 5}}, {3}},
        {"short strip, B",
         PrimitiveAssembly::JoinedStrips,
         {{2, StripOf(5)}, {3, StripOf(5)}},
         {3}},
        {"short strip, C", PrimitiveAssembly::SeparateStrips, {{2, StripOf(5)}, {3, list}}, {3}},
        {"partial triple dropped", PrimitiveAssembly::JoinedStrips, {{5, list}}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U32 total = 0;
        for (const auto& run : c.stored) {
            total += run.first;
        }
        const Result result = assemble(c.mode, runs(c.stored), counting(total));
        std::vector<U32> lengths;
        U32 expectedStart = 0;
        for (const MeshPrimitive& primitive : result.primitives) {
            // Output primitives must cover the index array in order, without gaps or overlaps.
            EXPECT_EQ(primitive.start, expectedStart);
            expectedStart += primitive.numElements;
            lengths.push_back(primitive.numElements);
        }
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST(PrimitiveAssembly, JoinedStripsPassTheSixteenBitRange) {
    // 3,000 strips of 12 indices: one primitive of far more than 32,767 indices.
    std::vector<std::pair<U32, U32>> stored(3000, {12, StripOf(0)});
    const Result result =
        assemble(PrimitiveAssembly::JoinedStrips, runs(stored), counting(3000 * 12));
    ASSERT_EQ(result.primitives.size(), 1u);
    // Strips of 12 always end at an even position, so each of the 2,999 joins costs two indices:
    // 36,000 + 5,998 = 41,998.
    EXPECT_EQ(result.primitives[0].numElements, 3000u * 12 + 2999u * 2);
    // The count comes from the length alone, so the degenerate joining triangles are included:
    // 41,996.
    EXPECT_EQ(countTriangles(result.primitives.data(), 1), S32(3000 * 12 + 2999 * 2 - 2));
}

TEST(PrimitiveAssembly, TriangleCountsStripsAndListsApart) {
    // Strips and fans give their length minus 2, lists a third of it rounded down: 11 gives 9, 7
    // gives 2 and the fan of 3 gives 1. The empty strip must give 0, not -2.
    const MeshPrimitive primitives[] = {
        {0, 11, StripOf(0)}, {11, 7, 0}, {18, 0, StripOf(1)}, {18, 3, MeshPrimitive::Fan}};
    EXPECT_EQ(countTriangles(primitives, 4), 9 + 2 + 0 + 1);
}

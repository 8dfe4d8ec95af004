// The shadow mask's expansion and blur into alpha pictures.
#include "dgl/shadowBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// At 32 pixels a row fills exactly one 32-bit word, so word n of a mask is row n.
constexpr U32 Size = 32;

// Takes (x, y) pairs. A pixel's bit number is y * Size + x, with the leftmost pixel in a word's
// lowest bit: (9, 9) is bit 297, which is bit 9 of word 9.
std::vector<U32> maskWith(const std::vector<std::pair<U32, U32>>& pixels) {
    std::vector<U32> bits(Size * Size / 32, 0);
    for (const auto& p : pixels) {
        const U32 bit = p.second * Size + p.first;
        bits[bit >> 5] |= 1u << (bit & 31);
    }
    return bits;
}
} // namespace

TEST(ShadowBits, ExpandGivesFullOrNothingPerBit) {
    std::vector<U32> bits(Size * Size / 32, 0);
    // 5 is binary 101, so pixels 0 and 2 of the first row are set. The next value sets the first
    // and last pixels of row 5, which checks both ends of a word.
    bits[0] = 0x00000005;
    bits[5] = 0x80000001;
    // The picture starts at 0x7F, which is neither of the two valid results, so a byte that was
    // never written is noticed.
    std::vector<U8> picture(Size * Size, 0x7F);
    expandBitsToAlpha(bits.data(), picture.data(), Size);
    const U8 firstWord[4] = {0xFF, 0x00, 0xFF, 0x00};
    for (U32 i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(picture[i], i < 4 ? firstWord[i] : 0);
    }
    EXPECT_EQ(picture[5 * 32], 0xFF);
    EXPECT_EQ(picture[5 * 32 + 1], 0x00);
    EXPECT_EQ(picture[5 * 32 + 31], 0xFF);
    EXPECT_EQ(picture[6 * 32], 0x00);
}

TEST(ShadowBits, BlurWeighsTheNeighbourhood) {
    struct Case {
        const char* name;
        std::vector<std::pair<U32, U32>> set;
        U32 x, y;
        U8 expected;
    };
    // The weights are 3 for the pixel itself, 2 for its four side neighbours and 1 for the
    // diagonals, multiplied by 0x11. A lone bit gives 3 * 0x11 = 0x33, and a full neighbourhood
    // gives 15 * 0x11 = 0xFF. In the word edge case, (31, 9) is bit 319 and (0, 10) is bit 320, so
    // they count as side neighbours.
    const Case cases[] = {
        {"a lone bit itself", {{9, 9}}, 9, 9, 0x33},
        {"beside a lone bit", {{9, 9}}, 10, 9, 0x22},
        {"below a lone bit", {{9, 9}}, 9, 10, 0x22},
        {"diagonal to a lone bit", {{9, 9}}, 8, 8, 0x11},
        {"two away from a lone bit", {{9, 9}}, 11, 9, 0x00},
        {"across a nibble edge", {{3, 9}}, 4, 9, 0x22},
        {"across a nibble edge leftwards", {{4, 9}}, 3, 10, 0x11},
        {"across a word edge", {{31, 9}}, 0, 10, 0x22}, // memory order: the next row's first
        {"a full neighbourhood", {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6},
                                  {5, 6}, {6, 6}}, 5, 5, 0xFF},
        {"the first row stays clear", {{5, 0}, {5, 1}}, 5, 0, 0x00},
        {"the last row stays clear", {{5, 31}, {5, 30}}, 5, 31, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<U32> mask = maskWith(c.set);
        std::vector<U8> picture(Size * Size, 0x7F);
        blurBitsToAlpha(mask.data(), picture.data(), Size);
        EXPECT_EQ(picture[c.y * Size + c.x], c.expected);
    }
}

// Every pixel of masks of several sizes and densities against the weighted neighbourhood
// counted bit by bit, neighbours in memory order and nothing beyond the mask's ends.
TEST(ShadowBits, BlurOfWholeMasksMatchesTheNeighbourhoodCount) {
    struct Case {
        U32 size;
        U32 everyNth; // bits set: those whose index hash falls below 1 / everyNth
    };
    // With everyNth at 1 the remainder is always 0, so the 128 case is a completely filled mask.
    for (const Case& c : {Case{32, 2}, Case{64, 3}, Case{128, 1}, Case{64, 7}}) {
        SCOPED_TRACE(c.size);
        const U32 count = c.size * c.size;
        std::vector<U32> mask(count / 32, 0);
        // Takes a signed 64-bit index because the neighbours of the first pixels lie below 0;
        // those, and indices past the end, read as a clear bit.
        auto bitAt = [&](S64 i) -> U32 {
            return i < 0 || i >= S64(count) ? 0 : (mask[i >> 5] >> (i & 31)) & 1;
        };
        for (U32 i = 0; i < count; ++i) {
            // The 32-bit product wraps, which scatters the set bits while keeping the pattern the
            // same on every run.
            if ((i * 2654435761u >> 7) % c.everyNth == 0) {
                mask[i >> 5] |= 1u << (i & 31);
            }
        }
        std::vector<U8> picture(count, 0x7F);
        blurBitsToAlpha(mask.data(), picture.data(), c.size);
        const S64 s = c.size;
        U32 wrong = 0;
        for (S64 i = 0; i < S64(count); ++i) {
            // The first and last rows are expected to be 0 whatever their bits. Left and right
            // edges get no such exception: index i - 1 at the start of a row is the last pixel of
            // the row above.
            const bool edgeRow = i < s || i >= S64(count) - s;
            const U32 sum = bitAt(i - s - 1) + 2 * bitAt(i - s) + bitAt(i - s + 1) +
                            2 * bitAt(i - 1) + 3 * bitAt(i) + 2 * bitAt(i + 1) +
                            bitAt(i + s - 1) + 2 * bitAt(i + s) + bitAt(i + s + 1);
            // The sum is at most 15, so 0x11 * sum stays within 255. Mismatches are counted, so a
            // broken blur gives one failure instead of thousands.
            wrong += picture[i] != (edgeRow ? 0 : U8(0x11 * sum));
        }
        EXPECT_EQ(wrong, 0u);
    }
}

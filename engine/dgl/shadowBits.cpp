// Expanding and blurring one-bit shadow masks, four pixels at a time through nibble tables.
#include "dgl/shadowBits.h"

#include <cstring>

namespace {

struct NibbleTables {
    U8 expanded[16][4]; // 0xFF per set bit, lowest bit first
    // Weighted counts of the four pixels of a nibble, for the nibble itself in an outer
    // row (1 2 1) and in the centre row (2 3 2), and for the last pixel of the nibble on
    // the left and the first of the nibble on the right (1 in outer rows).
    U8 outer[16][4];
    U8 centre[16][4];
    U8 fromLeft[16][4];
    U8 fromRight[16][4];
};

NibbleTables makeTables() {
    NibbleTables t;
    for (U32 n = 0; n < 16; ++n) {
        for (U32 k = 0; k < 4; ++k) {
            const U32 self = (n >> k) & 1;
            const U32 left = k > 0 ? (n >> (k - 1)) & 1 : 0;
            const U32 right = k < 3 ? (n >> (k + 1)) & 1 : 0;
            t.expanded[n][k] = self ? 0xFF : 0x00;
            t.outer[n][k] = U8(2 * self + left + right);
            t.centre[n][k] = U8(3 * self + 2 * (left + right));
            t.fromLeft[n][k] = k == 0 ? U8((n >> 3) & 1) : 0;
            t.fromRight[n][k] = k == 3 ? U8(n & 1) : 0;
        }
    }
    return t;
}

const NibbleTables& tables() {
    static const NibbleTables t = makeTables();
    return t;
}

// The nibble of four pixels starting at pixel index i (a multiple of 4); 0 outside.
U32 nibbleAt(const U32* bits, S64 i, S64 pixelCount) {
    if (i < 0 || i >= pixelCount) {
        return 0;
    }
    return (bits[i >> 5] >> (i & 31)) & 0xF;
}

} // namespace

void expandBitsToAlpha(const U32* bits, U8* picture, U32 size) {
    const NibbleTables& t = tables();
    const U32 words = size * size / 32;
    for (U32 w = 0; w < words; ++w) {
        for (U32 n = 0; n < 8; ++n) {
            std::memcpy(picture + w * 32 + n * 4, t.expanded[(bits[w] >> (4 * n)) & 0xF], 4);
        }
    }
}

void blurBitsToAlpha(const U32* bits, U8* picture, U32 size) {
    const NibbleTables& t = tables();
    const S64 count = S64(size) * size;
    std::memset(picture, 0, size);
    std::memset(picture + count - size, 0, size);
    for (S64 i = size; i < count - size; i += 4) {
        U8* out = picture + i;
        const S64 rows[3] = {i - S64(size), i, i + S64(size)};
        U32 sum[4] = {0, 0, 0, 0};
        for (U32 r = 0; r < 3; ++r) {
            const U32 self = nibbleAt(bits, rows[r], count);
            const U32 left = nibbleAt(bits, rows[r] - 4, count);
            const U32 right = nibbleAt(bits, rows[r] + 4, count);
            // The centre row's outer neighbours count twice.
            const U32 side = r == 1 ? 2 : 1;
            const U8* own = r == 1 ? t.centre[self] : t.outer[self];
            for (U32 k = 0; k < 4; ++k) {
                sum[k] += own[k] + side * (t.fromLeft[left][k] + t.fromRight[right][k]);
            }
        }
        for (U32 k = 0; k < 4; ++k) {
            out[k] = U8(0x11 * sum[k]);
        }
    }
}

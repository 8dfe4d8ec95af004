// Expanding one-bit shadow masks four pixels at a time through nibble tables, and blurring
// them a pixel at a time over a byte a pixel (a loop the compiler runs on vectors).
#include "dgl/shadowBits.h"

#include <cstring>
#include <vector>

namespace {

struct NibbleTables {
    U8 expanded[16][4]; // 0xFF per set bit, lowest bit first
    U8 ones[16][4];     // 1 per set bit
};

NibbleTables makeTables() {
    NibbleTables t;
    for (U32 n = 0; n < 16; ++n) {
        for (U32 k = 0; k < 4; ++k) {
            t.expanded[n][k] = (n >> k) & 1 ? 0xFF : 0x00;
            t.ones[n][k] = (n >> k) & 1;
        }
    }
    return t;
}

const NibbleTables& tables() {
    static const NibbleTables t = makeTables();
    return t;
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
    const size_t count = size_t(size) * size;
    // One byte a pixel, 0 or 1, with a zero before the first pixel and after the last: the
    // memory-order neighbours of the mask's first and last pixel. Kept from call to call.
    const NibbleTables& t = tables();
    static std::vector<U8> ones;
    ones.assign(count + 2, 0);
    U8* pixel = ones.data() + 1;
    for (size_t w = 0; w < count / 32; ++w) {
        for (U32 n = 0; n < 8; ++n) {
            std::memcpy(pixel + w * 32 + n * 4, t.ones[(bits[w] >> (4 * n)) & 0xF], 4);
        }
    }
    std::memset(picture, 0, size);
    std::memset(picture + count - size, 0, size);
    for (size_t i = size; i < count - size; ++i) {
        const U8* up = pixel + i - size;
        const U8* row = pixel + i;
        const U8* down = pixel + i + size;
        const U32 sum = up[-1] + 2 * up[0] + up[1] + 2 * row[-1] + 3 * row[0] + 2 * row[1] +
                        down[-1] + 2 * down[0] + down[1];
        picture[i] = U8(0x11 * sum);
    }
}

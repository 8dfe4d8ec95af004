// Cursor files made byte by byte.
#include "cursorFixtures.h"

namespace {

// Builds a cursor file in memory, low byte first. The image block is assembled before the outer
// headers because the directory entry has to state its length. The given rows are not checked
// against the fixed 2 x 2 size, so callers can also build broken files.
void put16(std::vector<U8>& bytes, U32 value) {
    bytes.push_back(U8(value));
    bytes.push_back(U8(value >> 8));
}

void put32(std::vector<U8>& bytes, U32 value) {
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

} // namespace

std::vector<U8> makeCursorFile(U32 bitsPerPixel, const std::vector<U8>& palette,
                               const std::vector<U8>& pixels, const std::vector<U8>& mask,
                               U32 compression) {
    std::vector<U8> image;
    put32(image, 40);
    put32(image, 2);
    put32(image, 4); // both masks
    put16(image, 1);
    put16(image, bitsPerPixel);
    put32(image, compression);
    // Twenty bytes are written so far; the rest of the 40-byte header stays zero.
    image.resize(40, 0);
    image.insert(image.end(), palette.begin(), palette.end());
    image.insert(image.end(), pixels.begin(), pixels.end());
    image.insert(image.end(), mask.begin(), mask.end());
    std::vector<U8> bytes;
    put16(bytes, 0);
    put16(bytes, 2);
    put16(bytes, 1);
    bytes.push_back(2);
    bytes.push_back(2);
    bytes.push_back(0);
    bytes.push_back(0);
    put16(bytes, 1);
    put16(bytes, 0);
    put32(bytes, U32(image.size()));
    // The image starts after the 6-byte file header and one 16-byte entry: 6 + 16 = 22.
    put32(bytes, 22);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

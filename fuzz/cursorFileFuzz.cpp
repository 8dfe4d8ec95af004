// Fuzz target: Windows cursor files (".cur") through readCursorFile; every pixel of what it
// accepts is touched. Seeds: cursors of every colour depth the reader takes, made byte by
// byte as the cursor tests make theirs (the program writes none).
#include "fuzzSeeds.h"
#include "platformLinux/cursorFile.h"
#include "platformLinux/cursorFixtures.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > U32_MAX) {
        return 0;
    }
    CursorImage image;
    if (readCursorFile(data, U32(size), image)) {
        // What the reader accepts holds every pixel it names.
        if (image.rgba.size() != image.width * image.height * 4 ||
            (image.width && (image.hotX >= image.width || image.hotY >= image.height))) {
            __builtin_trap();
        }
        U32 sum = 0;
        for (U8 byte : image.rgba) {
            sum += byte;
        }
        volatile U32 sink = sum;
        (void)sink;
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    const std::vector<U8> mask = {0x40, 0, 0, 0, 0x80, 0, 0, 0};
    std::vector<U8> palette1(2 * 4, 0x7F);
    std::vector<U8> palette4(16 * 4, 0x3C);
    std::vector<U8> palette8(256 * 4, 0xA5);
    seeds.add("depth1.cur", makeCursorFile(1, palette1, {0x40, 0, 0, 0, 0x80, 0, 0, 0}, mask));
    seeds.add("depth4.cur", makeCursorFile(4, palette4, {0x1F, 0, 0, 0, 0xE2, 0, 0, 0}, mask));
    seeds.add("depth8.cur", makeCursorFile(8, palette8, {3, 200, 0, 0, 17, 9, 0, 0}, mask));
    seeds.add("depth24.cur",
              makeCursorFile(24, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}, mask));
    seeds.add(
        "depth32.cur",
        makeCursorFile(32, {}, {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 0, 255, 0, 128}, mask));
    seeds.add("depth32-mask-only.cur",
              makeCursorFile(32, {}, std::vector<U8>(16, 0x55), {0x80, 0, 0, 0, 0, 0, 0, 0}));
}

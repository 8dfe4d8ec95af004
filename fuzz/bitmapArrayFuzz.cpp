// Fuzz target: PNG pictures cut into the cells of a GUI bitmap array (cutBitmapArray); every
// cell it names must lie inside the picture. Seeds: bitmap arrays of two bands and of none,
// written by GBitmap::savePng.
#include "bitmapFuzzInput.h"
#include "fuzzSeeds.h"
#include "gui/guiControlProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > U32_MAX) {
        return 0;
    }
    MemStream stream(U32(size), const_cast<uint8_t*>(data), true, false);
    GBitmap bitmap;
    if (!bitmap.loadPng(stream) || !bitmap.pixels) {
        return 0;
    }
    Vector<RectI> cells;
    cutBitmapArray(bitmap, cells);
    const RectI picture(0, 0, S32(bitmap.width), S32(bitmap.height));
    for (const RectI& cell : cells) {
        RectI inside = cell;
        if (!inside.clipTo(picture) || !(inside == cell)) {
            __builtin_trap();
        }
    }
    return 0;
}

namespace {

// Magenta separators with cells of another colour at the rectangles.
std::unique_ptr<GBitmap> bitmapArray(U32 width, U32 height, const std::vector<RectI>& cells) {
    auto bitmap = std::make_unique<GBitmap>(width, height, false, GBitmap::RGBA);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            bitmap->writePixel(x, y, ColorI(255, 0, 255, 255));
        }
    }
    for (const RectI& cell : cells) {
        for (S32 y = cell.point.y; y < cell.point.y + cell.extent.y; ++y) {
            for (S32 x = cell.point.x; x < cell.point.x + cell.extent.x; ++x) {
                bitmap->writePixel(U32(x), U32(y), ColorI(10, 20, 30, 255));
            }
        }
    }
    return bitmap;
}

} // namespace

FUZZ_SEEDS(seeds) {
    const auto bands = bitmapArray(9, 9, {RectI(0, 1, 3, 3), RectI(4, 1, 2, 3), RectI(0, 5, 4, 4)});
    seeds.add("bands.png", writtenToMemory([&](Stream& s) { return bands->savePng(s); }));
    const auto none = bitmapArray(6, 6, {RectI(1, 0, 5, 6)});
    seeds.add("none.png", writtenToMemory([&](Stream& s) { return none->savePng(s); }));
}

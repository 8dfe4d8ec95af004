// The house's texture patterns: each pixel from its position and a little hashed noise, so
// that the pictures are the same on every run.
#include "buildingTextures.h"

#include "content/pngFiles.h"
#include "dgl/gBitmap.h"

#include <algorithm>
#include <functional>

namespace BuildingTextures {

namespace {

// A repeatable value in [-1, 1] for a pixel.
F32 noise(U32 x, U32 y, U32 seed) {
    U32 h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return F32(h & 0xFFFF) / 32767.5f - 1.0f;
}

U8 shade(F32 value) {
    return U8(std::clamp(value, 0.0f, 255.0f));
}

// base scaled by brightness, each channel.
ColorI tint(const ColorI& base, F32 brightness) {
    return ColorI(shade(base.red * brightness), shade(base.green * brightness),
                  shade(base.blue * brightness), 255);
}

std::string picture(U32 side, const std::function<ColorI(U32, U32)>& pixel) {
    GBitmap bitmap(side, side, false, GBitmap::RGB);
    for (U32 y = 0; y < side; ++y) {
        for (U32 x = 0; x < side; ++x) {
            bitmap.writePixel(x, y, pixel(x, y));
        }
    }
    return PngFiles::pngOf(bitmap);
}

// Boards of width `board` pixels along x, with a dark seam, grain along y and a brightness of
// their own.
ColorI board(U32 x, U32 y, U32 boardWidth, const ColorI& wood, U32 seed) {
    const U32 index = x / boardWidth;
    if (x % boardWidth == 0) {
        return tint(wood, 0.45f);
    }
    const F32 own = 0.9f + 0.12f * noise(index, 0, seed);
    const F32 grain = 0.06f * noise(x, y / 6, seed + 1) + 0.03f * noise(x, y, seed + 2);
    return tint(wood, own + grain);
}

} // namespace

std::string floorBoards(U32 side) {
    return picture(side, [side](U32 x, U32 y) {
        return board(x, y, std::max(side / 8, 2u), ColorI(150, 104, 62), 11);
    });
}

std::string plaster(U32 side) {
    return picture(side, [](U32 x, U32 y) {
        return tint(ColorI(226, 216, 192), 0.97f + 0.03f * noise(x, y, 21));
    });
}

// Courses of bricks, every second one shifted by half a brick, with light mortar between.
std::string brick(U32 side) {
    return picture(side, [side](U32 x, U32 y) {
        const U32 course = std::max(side / 16, 2u);
        const U32 length = course * 2;
        const U32 row = y / course;
        const U32 shifted = x + (row % 2) * (length / 2);
        if (y % course == 0 || shifted % length == 0) {
            return tint(ColorI(200, 196, 186), 0.95f + 0.05f * noise(x, y, 31));
        }
        const F32 own = 0.85f + 0.15f * noise(shifted / length, row, 32);
        return tint(ColorI(160, 70, 50), own + 0.05f * noise(x, y, 33));
    });
}

std::string roofTiles(U32 side) {
    return picture(side, [side](U32 x, U32 y) {
        const U32 tile = std::max(side / 8, 2u);
        const U32 row = y / tile;
        const U32 shifted = x + (row % 2) * (tile / 2);
        const F32 edge = (y % tile) * 1.0f / F32(tile);
        if (shifted % tile == 0) {
            return tint(ColorI(70, 40, 34), 1.0f);
        }
        return tint(ColorI(120, 58, 44), 0.8f + 0.25f * edge + 0.05f * noise(x, y, 41));
    });
}

std::string ceiling(U32 side) {
    return picture(side, [](U32 x, U32 y) {
        return tint(ColorI(236, 234, 228), 0.98f + 0.02f * noise(x, y, 51));
    });
}

std::string frameWood(U32 side) {
    return picture(side, [](U32 x, U32 y) {
        return tint(ColorI(96, 62, 36), 0.92f + 0.08f * noise(x / 2, y / 8, 61));
    });
}

// Upright planks inside a darker frame a sixteenth of the picture wide.
std::string doorPlanks(U32 side) {
    return picture(side, [side](U32 x, U32 y) {
        const U32 frame = std::max(side / 16, 1u);
        if (x < frame || y < frame || x >= side - frame || y >= side - frame) {
            return tint(ColorI(90, 56, 32), 0.95f + 0.05f * noise(x, y, 71));
        }
        return board(x, y, std::max(side / 6, 2u), ColorI(128, 84, 48), 72);
    });
}

} // namespace BuildingTextures

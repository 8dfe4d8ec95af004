/*
 * Draws small pictures texel by texel, saves them as PNG files and registers each path with the
 * resource manager, which must already exist. The file is closed before it is registered. A failed
 * open, save or close records a test failure and returns early, leaving the path unregistered, but
 * the calling test carries on.
 */
#include "interiorTestPictures.h"

#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"

#include <gtest/gtest.h>

void writeSolidPng(const std::string& path, U32 width, U32 height, const ColorI& color) {
    GBitmap picture(width, height, false, color.alpha == 255 ? GBitmap::RGB : GBitmap::RGBA);
    for (U32 y = 0; y < height; ++y) {
        for (U32 x = 0; x < width; ++x) {
            picture.writePixel(x, y, color);
        }
    }
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::Write)) << path;
    ASSERT_TRUE(picture.savePng(stream) && stream.close()) << path;
    ResManager::get()->addFile(path.c_str());
}

void writeFalloffPng(const std::string& path, U32 side) {
    GBitmap picture(side, side);
    const F32 middle = F32(side) * 0.5f;
    for (U32 y = 0; y < side; ++y) {
        for (U32 x = 0; x < side; ++x) {
            const F32 dx = F32(x) + 0.5f - middle;
            const F32 dy = F32(y) + 0.5f - middle;
            // Distances are taken from texel centres: with side 64 the middle is 32 and the radius
            // 30.
            const F32 radius = middle - 2.0f; // the border texels stay black
            const bool inside = dx * dx + dy * dy < radius * radius;
            picture.writePixel(x, y, inside ? ColorI(255, 255, 255) : ColorI(0, 0, 0));
        }
    }
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::Write)) << path;
    ASSERT_TRUE(picture.savePng(stream) && stream.close()) << path;
    ResManager::get()->addFile(path.c_str());
}

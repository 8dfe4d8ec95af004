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

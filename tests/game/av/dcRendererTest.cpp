// DCRenderer: a finished download becomes the picture; the previous download is deleted,
// but never the file just downloaded when it has the same name.
#include "game/av/dcRenderer.h"

#include "screenDrawSupport.h"

#include "core/resManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DCRendererTest : public ScreenDrawTest {
protected:
    static void writeDownload(const char* path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(std::string(FourColours) + ".png", path,
                                   std::filesystem::copy_options::overwrite_existing);
        ResManager::get()->addFile(path);
    }
};

TEST_F(DCRendererTest, ADownloadReplacesThePictureAndDeletesOnlyThePreviousFile) {
    DCRenderer* screen = new DCRenderer;
    screen->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(screen->addToSim());
    writeDownload("dc/cache/first.png");
    screen->onDownloadReady("dc/cache/first.png");
    EXPECT_STREQ(screen->textureFileName(), "dc/cache/first.png");
    EXPECT_NE(screen->getTextureHandle(), 0u);

    // The same file again: it is the new picture, not a previous one.
    screen->onDownloadReady("dc/cache/first.png");
    EXPECT_TRUE(std::filesystem::exists("dc/cache/first.png"));

    writeDownload("dc/cache/second.png");
    screen->onDownloadReady("dc/cache/second.png");
    EXPECT_FALSE(std::filesystem::exists("dc/cache/first.png"));
    EXPECT_STREQ(screen->textureFileName(), "dc/cache/second.png");

    screen->deleteSelf(); // removal deletes the current download
    EXPECT_FALSE(std::filesystem::exists("dc/cache/second.png"));
}

} // namespace

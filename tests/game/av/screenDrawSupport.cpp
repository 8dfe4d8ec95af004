/*
 * Sets up what the screen drawing tests share: one offscreen GL window per suite and, for each
 * test, a working folder, a resource manager, a texture table and a small picture file. The window
 * outlives the single tests, so beginDraw sets the GL state it depends on again before a test
 * draws. Tests then compare window pixels with expected colours through near.
 */
#include "screenDrawSupport.h"

#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "platform/glEntryTable.h"
#include "support/offscreenGL.h"

#include <cstdlib>
#include <filesystem>

void ScreenDrawTest::SetUpTestSuite() {
    ASSERT_TRUE(openOffscreenGL(WindowSide, WindowSide));
}

void ScreenDrawTest::SetUp() {
    mFolder = std::make_unique<WorkingFolder>();
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    TextureManager::smInteriorMipReduction = 0;
    TextureManager::smSmallTexturesMode = TextureManager::SmallNever;

    GBitmap picture(2, 2, false, GBitmap::RGB);
    picture.writePixel(0, 0, ColorI(255, 0, 0, 255));
    picture.writePixel(1, 0, ColorI(0, 255, 0, 255));
    picture.writePixel(0, 1, ColorI(0, 0, 255, 255));
    picture.writePixel(1, 1, ColorI(255, 255, 255, 255));
    std::filesystem::create_directories("screens");
    const std::string path = std::string(FourColours) + ".png";
    FileStream stream;
    ASSERT_TRUE(stream.open(path.c_str(), File::Write));
    ASSERT_TRUE(picture.savePng(stream) && stream.close());
    // The picture is written after the resource manager was created, so it is registered by hand.
    ResManager::get()->addFile(path.c_str());
}

// Undoes SetUp in reverse order, with the folder last.
void ScreenDrawTest::TearDown() {
    TextureManager::shutdown();
    ResManager::destroy();
    mFolder.reset();
}

void ScreenDrawTest::beginDraw() {
    glViewport(0, 0, WindowSide, WindowSide);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Half a unit each way makes the unit square around the origin fill the window.
    glOrtho(-0.5, 0.5, -0.5, 0.5, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    // Eye x = object x, eye y = object z, eye z = object y.
    const GLfloat view[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glLoadMatrixf(view);
}

// Alpha is not compared. Against an expected 255, a channel of 243 passes and 242 fails.
bool ScreenDrawTest::near(const ColorI& actual, const ColorI& expected) {
    return std::abs(S32(actual.red) - S32(expected.red)) <= 12 &&
           std::abs(S32(actual.green) - S32(expected.green)) <= 12 &&
           std::abs(S32(actual.blue) - S32(expected.blue)) <= 12;
}

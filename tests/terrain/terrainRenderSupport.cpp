// The terrain drawing tests' GL context, blocks, camera and read-back.
#include "terrainRenderSupport.h"

#include "core/crc.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "platform/scratchBlock.h"
#include "support/cameraLooking.h"
#include "support/offscreenGL.h"
#include "platform/glEntryTable.h"
#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"

#include <cstdlib>

// Draws a terrain block on an offscreen GL context and reads the pixels back for tests. The suite
// opens the context, SetUp builds fresh resource, texture and scene managers, makeBlock writes a
// terrain file with its pictures and loads it as a ghost, renderFrame draws it, and pixel and
// frame return colours with row 0 at the top. mBlock, mGraph and mPass carry the state between
// these calls, so makeBlock has to succeed before renderFrame, and renderFrame has to run before a
// read. nearColor compares such colours channel by channel and leaves alpha out.
bool nearColor(const ColorI& a, const ColorI& b, S32 tolerance) {
    return std::abs(S32(a.red) - S32(b.red)) <= tolerance &&
           std::abs(S32(a.green) - S32(b.green)) <= tolerance &&
           std::abs(S32(a.blue) - S32(b.blue)) <= tolerance;
}

// GoogleTest calls this once per suite, so it runs again for the suites of derived fixtures.
// Nothing here closes the context: the test environment does that through closeGLContext.
void TerrainRenderTest::SetUpTestSuite() {
    ASSERT_TRUE(openOffscreenGL(Width, Height));
    ScratchBlock::create();
    TerrainRenderer::init();
}

void TerrainRenderTest::closeGLContext() {
    closeOffscreenGL();
}

void TerrainRenderTest::SetUp() {
    // The base creates the resource manager that the next line and the texture loads use.
    TerrainFolderTest::SetUp();
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    TerrainTextureCache::init();
    TerrainRenderer::init();
    mGraph = std::make_unique<SceneGraph>(true);
    gClientSceneGraph = mGraph.get();
}

void TerrainRenderTest::TearDown() {
    // Teardown goes against the order of SetUp: pass, block, texture cache, graph and texture
    // manager, then the resource manager in the base.
    mPass.reset();
    if (mBlock && mMakeFogTexture) {
        mGraph->detachObject(mBlock);
    }
    if (mBlock) {
        mBlock->deleteSelf();
        mBlock = nullptr;
    }
    TerrainTextureCache::flush();
    // Cleared before the graph is freed, so the global never points at a dead graph.
    gClientSceneGraph = nullptr;
    mGraph.reset();
    TextureManager::shutdown();
    TerrainFolderTest::TearDown();
}

void TerrainRenderTest::writePicture(const std::string& name, const ColorI& color, U32 side) {
    GBitmap picture(side, side, false, GBitmap::RGB);
    for (U32 y = 0; y < side; ++y) {
        for (U32 x = 0; x < side; ++x) {
            picture.writePixel(x, y, color);
        }
    }
    FileStream stream;
    const std::string path = "terrains/" + name + ".png";
    // A failed ASSERT leaves this function alone; a caller such as makeBlock carries on.
    ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, path.c_str(), File::Write));
    ASSERT_TRUE(picture.savePng(stream));
    stream.close();
}

TerrainBlock* TerrainRenderTest::makeBlock(const std::function<U16(U32, U32)>& height,
                                           const std::vector<TestMaterial>& materials,
                                           const char* detailTexture, const char* bumpTexture) {
    std::unique_ptr<TerrainFile> file(new TerrainFile);
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            file->heights[TerrainFile::squareIndex(x, y)] = height(x, y);
        }
    }
    for (U32 m = 0; m < materials.size(); ++m) {
        writePicture(materials[m].name, materials[m].color);
        file->materialNames[m] = StringTable::global()->intern(materials[m].name.c_str(), true);
        // The map must exist before the loop below writes into it.
        file->ensureAlphaMap(m);
        for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
            for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
                file->alphaMaps[m][TerrainFile::squareIndex(x, y)] = materials[m].alpha(x, y);
            }
        }
    }
    file->buildHeightTree();
    writeFile("terrains/test.ter", TestTerrains::writtenBytes(*file));
    // The update carries the checksum of the file just written, so this has to follow writeFile.
    U32 crc = 0;
    EXPECT_TRUE(ResManager::get()->getCRC("terrains/test.ter", crc, InitialCrc));

    auto* block = new TerrainBlock;
    block->setNetFlags(NetObject::IsGhost);
    block->assignFieldByName("terrainFile", "terrains/test.ter");
    TestTerrains::sendInitialState(block, crc, "terrains/test.ter", detailTexture, bumpTexture);
    // A refused block is deleted here and never reaches mBlock, so TearDown does not touch it.
    if (!block->addToSim()) {
        delete block;
        return nullptr;
    }
    mBlock = block;
    return block;
}

void TerrainRenderTest::renderFrame(const Point3F& camera, const Point3F& forward,
                                    F32 farDistance) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setViewportRect(RectI(0, 0, Width, Height));
    const F64 n = mNearPlane;
    // Half the width equals the near distance, which gives 45 degrees to each side; 0.75 matches
    // 240 / 320. A near plane of 0.5 gives 0.5 and 0.375, the same view.
    ViewGL::setFrustum(-n, n, -0.75 * n, 0.75 * n, n, 10000);
    glMatrixMode(GL_MODELVIEW);

    Matrix44F cameraToObject = cameraLooking(camera, forward);
    // Negating the camera's x axis reverses the winding of triangles on screen, which is why the
    // culled face is swapped below.
    if (mMirrored) {
        Point3F x;
        cameraToObject.getColumn(0, x);
        cameraToObject.setColumn(0, -x);
    }
    Matrix44F objectToCamera = cameraToObject;
    objectToCamera.fullInverse();
    ViewGL::replaceCurrentMatrix(objectToCamera);

    SceneRenderPass::Setup setup;
    // These planes must agree with the GL frustum set above.
    setup.frustum[0] = -n;
    setup.frustum[1] = n;
    setup.frustum[2] = -0.75 * n;
    setup.frustum[3] = 0.75 * n;
    setup.nearPlane = n;
    setup.farPlane = 10000;
    setup.viewport[2] = Width;
    setup.viewport[3] = Height;
    setup.camera = camera;
    setup.visibleDistance = farDistance;
    setup.fogDistance = farDistance;
    mPass = std::make_unique<SceneRenderPass>(nullptr, setup);
    if (mMakeFogTexture) {
        mGraph->makeFogTexture(mPass.get());
    }

    mPass->mirrorFlip = mMirrored;
    glCullFace(mMirrored ? GL_FRONT : GL_BACK);
    glDisable(GL_DEPTH_TEST);
    glClearColor(mClear.red / 255.0f, mClear.green / 255.0f, mClear.blue / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TerrainRenderer::renderBlock(mBlock, mPass.get());
    glFinish();
}

ColorI TerrainRenderTest::pixel(S32 x, S32 y) const {
    U8 rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so y 0 reads row 239.
    glReadPixels(x, Height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
}

std::vector<ColorI> TerrainRenderTest::frame() const {
    std::vector<U8> rgba(Width * Height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<ColorI> out(Width * Height);
    for (S32 row = 0; row < Height; ++row) {
        for (S32 x = 0; x < Width; ++x) {
            // Row 0, x 5 comes from byte (239 * 320 + 5) * 4 = 305940.
            const U8* p = &rgba[((Height - 1 - row) * Width + x) * 4];
            out[row * Width + x] = ColorI(p[0], p[1], p[2], p[3]);
        }
    }
    return out;
}

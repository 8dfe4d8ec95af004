// Real terrain frames under Mesa: materials where their alpha maps put them, holes on the
// first tile only, seams without cracks at any screen error, nothing past the far distance.
#include "terrainRenderSupport.h"

#include "console/consoleVariables.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRoot.h"
#include "terrain/terrRender.h"
#include "terrain/terrTexCache.h"

#include <cmath>

namespace {

constexpr F32 RenderSquareSize = 8.0f;
const ColorI Red(255, 0, 0);
const ColorI Blue(0, 0, 255);
const ColorI Green(0, 200, 0);

U16 flatRender(U32, U32) {
    return U16(10 * 32);
}

U16 rolling(U32 x, U32 y) {
    const F32 h = 40.0f + 20.0f * std::sin(x * 0.15f) * std::cos(y * 0.11f) +
                  6.0f * std::sin(x * 0.9f + y * 0.7f);
    return U16(h * 32.0f);
}

U8 full(U32, U32) {
    return 255;
}

const Point3F Down(0, 0, -1);

// Square (x, y)'s centre on the first tile, at a height above the flat terrain.
Point3F above(F32 squareX, F32 squareY, F32 height) {
    return Point3F(squareX * RenderSquareSize, squareY * RenderSquareSize, 10.0f + height);
}

} // namespace

TEST_F(TerrainRenderTest, SolidMaterialsShowWhereTheirAlphaMapsPutThem) {
    ASSERT_TRUE(
        makeBlock(flatRender, {{"red", Red, [](U32 x, U32) { return U8(x < 128 ? 255 : 0); }},
                               {"blue", Blue, [](U32 x, U32) { return U8(x < 128 ? 0 : 255); }}}));
    // Looking down on the border between the halves: red to the left, blue to the right.
    renderFrame(above(128, 64, 60), Down, 500);
    EXPECT_TRUE(nearColor(pixel(40, 120), Red, 16)) << int(pixel(40, 120).red);
    EXPECT_TRUE(nearColor(pixel(280, 120), Blue, 16)) << int(pixel(280, 120).blue);
    EXPECT_GT(TerrainRenderer::lastFrame().chunks, 0u);
    EXPECT_FALSE(TerrainRenderer::lastFrame().scratchExhausted);
    // A mirrored pass sees the same ground reflected; its frustum still faces into the view.
    mMirrored = true;
    renderFrame(above(128, 64, 60), Down, 500);
    mMirrored = false;
    EXPECT_TRUE(nearColor(pixel(40, 120), Blue, 16));
    EXPECT_TRUE(nearColor(pixel(280, 120), Red, 16));
}

TEST_F(TerrainRenderTest, AHoleShowsOnTheFirstTileOnly) {
    ASSERT_TRUE(makeBlock(flatRender, {{"green", Green, full}}));
    TerrainFile* file = mBlock->getFile();
    for (U32 y = 16; y < 24; ++y) {
        for (U32 x = 16; x < 24; ++x) {
            file->squareFlags[TerrainFile::squareIndex(x, y)] |= TerrainFile::Empty;
        }
    }
    file->rebuildEmptyFlags();
    struct Case {
        const char* where;
        F32 offsetSquares;
        bool drawn;
    };
    const Case cases[] = {{"first tile", 0, false}, {"next tile", 256, true},
                          {"tile below", -256, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        renderFrame(above(20 + c.offsetSquares, 20, 40), Down, 500);
        EXPECT_EQ(nearColor(pixel(160, 120), Green, 16), c.drawn);
        EXPECT_EQ(nearColor(pixel(160, 120), mClear, 0), !c.drawn);
        // Beside the hole the ground is drawn on every tile.
        EXPECT_TRUE(nearColor(pixel(5, 120), Green, 16));
    }
}

TEST_F(TerrainRenderTest, AtFullDetailExactlyTheEmptySquaresAreLeftOut) {
    // Slightly rough ground, so that every chunk has height errors, and a screen error that
    // drives them all to full detail.
    ASSERT_TRUE(makeBlock([](U32 x, U32 y) { return U16(10 * 32 + (x * 7 + y * 13) % 5); },
                          {{"green", Green, full}}));
    TerrainFile* file = mBlock->getFile();
    file->squareFlags[TerrainFile::squareIndex(21, 21)] |= TerrainFile::Empty;
    file->rebuildEmptyFlags();
    TerrainRenderer::smScreenError = 0.0001f;
    struct Case {
        const char* where;
        F32 offsetSquares;
        bool drawn;
    };
    const Case cases[] = {{"first tile", 0, false}, {"next tile", 256, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // 12 above the square's middle: the square spans the middle third of the view.
        renderFrame(above(21.5f + c.offsetSquares, 21.5f, 12), Down, 500);
        EXPECT_EQ(nearColor(pixel(160, 120), mClear, 0), !c.drawn);
        // The squares beside it, within the same chunk quadrant, are drawn.
        EXPECT_TRUE(nearColor(pixel(20, 120), Green, 16));
        EXPECT_TRUE(nearColor(pixel(160, 10), Green, 16));
    }
    TerrainRenderer::smScreenError = 4.0f;
}

TEST_F(TerrainRenderTest, RollingTerrainFillsTheViewAtEveryScreenError) {
    ASSERT_TRUE(makeBlock(rolling, {{"green", Green, full}}));
    for (F32 error : {1.0f, 4.0f, 16.0f}) {
        SCOPED_TRACE(error);
        TerrainRenderer::smScreenError = error;
        // Looking down at a slant from above the hills, far enough for every level.
        renderFrame(Point3F(1000, 700, 140), Point3F(0.2f, 1.0f, -0.9f), 3000);
        const std::vector<ColorI> pixels = frame();
        U32 holes = 0;
        for (const ColorI& p : pixels) {
            holes += nearColor(p, mClear, 0) ? 1 : 0;
        }
        EXPECT_EQ(holes, 0u);
    }
    TerrainRenderer::smScreenError = 4.0f;
}

TEST_F(TerrainRenderTest, NothingIsDrawnBeyondTheFarDistance) {
    ASSERT_TRUE(makeBlock(flatRender, {{"green", Green, full}}));
    // 100 above the ground with a far distance of 150: the ground is seen within 111.8 of
    // the point below; the view's corners look 125 away from it, the edges' middles 100
    // and 75.
    renderFrame(above(128, 128, 100), Down, 150);
    EXPECT_TRUE(nearColor(pixel(160, 120), Green, 16));
    EXPECT_TRUE(nearColor(pixel(160, 2), Green, 16));
    EXPECT_TRUE(nearColor(pixel(2, 120), Green, 16));
    for (const auto& corner : {std::pair<S32, S32>{1, 1}, {318, 1}, {1, 238}, {318, 238}}) {
        SCOPED_TRACE(corner.first * 1000 + corner.second);
        EXPECT_TRUE(nearColor(pixel(corner.first, corner.second), mClear, 0));
    }
}

TEST_F(TerrainRenderTest, TheClientSceneGraphDrawsTheBlockThroughItsRenderImage) {
    ASSERT_TRUE(makeBlock(flatRender, {{"green", Green, full}}));
    SceneRoot root;
    mGraph->attachObject(&root);
    mGraph->setVisibleDistance(500);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    ViewGL::setViewportRect(RectI(0, 0, Width, Height));
    ViewGL::setFrustum(-1, 1, -0.75, 0.75, 1, 10000);
    glMatrixMode(GL_MODELVIEW);
    // World space: the block's first tile spans -1024..1024; look down on its middle.
    Matrix44F cameraToWorld;
    cameraToWorld.setColumn(0, Point3F(1, 0, 0));
    cameraToWorld.setColumn(1, Point3F(0, 0, -1));
    cameraToWorld.setColumn(2, Point3F(0, 1, 0));
    cameraToWorld.setColumn(3, Point3F(0, 0, 60));
    Matrix44F worldToCamera = cameraToWorld;
    worldToCamera.fullInverse();
    ViewGL::replaceCurrentMatrix(worldToCamera);
    glDisable(GL_DEPTH_TEST);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    mGraph->renderView(~0u);
    glFinish();
    EXPECT_TRUE(nearColor(pixel(160, 120), Green, 16));
    EXPECT_GT(TerrainRenderer::lastFrame().chunks, 0u);
    mGraph->detachObject(&root);
}

TEST_F(TerrainRenderTest, ACameraJustAboveFlatGroundSeesGroundToTheBottomOfTheView) {
    // With detail and bump textures, so that their passes run on the nearest chunks too.
    writePicture("detail", ColorI(128, 128, 128));
    writePicture("bump", ColorI(128, 128, 128));
    ASSERT_TRUE(
        makeBlock(flatRender, {{"green", Green, full}}, "terrains/detail", "terrains/bump"));
    // The program's near plane.
    mNearPlane = 0.1;
    const struct {
        const char* name;
        F32 squareX, squareY;
    } places[] = {{"inside a chunk", 100.3f, 60.7f},
                  {"over a chunk corner", 128, 128},
                  {"over a tile corner", 0, 0},
                  {"over a square corner", 131, 129}};
    // Looking down steeply from very low, the near plane itself cuts the bottom rows: each
    // direction starts at the height from which all the ground it shows is beyond it.
    const struct {
        Point3F forward;
        F32 lowest;
    } directions[] = {{Point3F(0, 1, 0), 0.1f},
                      {Point3F(0.3f, 1, 0), 0.1f},
                      {Point3F(-1, -1, 0), 0.1f},
                      {Point3F(0, 1, -0.1f), 0.1f},
                      {Point3F(0, -1, -1), 0.5f}};
    for (bool fog : {false, true}) {
        mMakeFogTexture = fog;
        if (fog) {
            mGraph->attachObject(mBlock);
            mGraph->setVisibleDistance(500);
        }
        for (const auto& place : places) {
            for (const auto& looking : directions) {
                const Point3F& direction = looking.forward;
                for (F32 height : {0.1f, 0.5f, 1.0f, 1.7f, 2.0f}) {
                    if (height < looking.lowest) {
                        continue;
                    }
                    SCOPED_TRACE(testing::Message()
                                 << place.name << (fog ? ", fogged" : "") << ", looking "
                                 << direction.x << " " << direction.y << " " << direction.z << ", "
                                 << height << " above");
                    renderFrame(above(place.squareX, place.squareY, height), direction, 500);
                    const std::vector<ColorI> pixels = frame();
                    // Every row from a little below the middle (the horizon, or above it)
                    // down shows ground.
                    U32 background = 0;
                    for (S32 row = Height / 2 + 8; row < Height; ++row) {
                        for (S32 x = 0; x < Width; ++x) {
                            background += nearColor(pixels[row * Width + x], mClear, 0) ? 1 : 0;
                        }
                    }
                    EXPECT_EQ(background, 0u);
                }
            }
        }
    }
}

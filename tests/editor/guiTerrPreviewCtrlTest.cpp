// The terrain preview control: root and origin through script with y negated, the world size
// taken from "Terrain", the mapping of world points, and the picture drawn on Mesa.
#include "editorTestSupport.h"
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "editor/guiTerrPreviewCtrl.h"

#include <string>

namespace {

class GuiTerrPreviewCtrlTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        mView = static_cast<GuiTerrPreviewCtrl*>(
            makeView("Preview", "GuiTerrPreviewCtrl", RectI(0, 0, 256, 256)));
        ASSERT_NE(mView, nullptr);
    }
    // Pixels of the rectangle whose colour passes the test.
    template <class F> static U32 count(const WindowPixels& pixels, const RectI& area, F test) {
        U32 found = 0;
        for (S32 y = area.point.y; y < area.point.y + area.extent.y; ++y) {
            for (S32 x = area.point.x; x < area.point.x + area.extent.x; ++x) {
                found += test(pixels.at(x, y)) ? 1 : 0;
            }
        }
        return found;
    }
    static bool isRed(const ColorI& c) { return c.red > 150 && c.green < 60 && c.blue < 60; }
    static bool isWhitish(const ColorI& c) {
        return c.red > 120 && c.red == c.green && c.green == c.blue;
    }

    GuiTerrPreviewCtrl* mView = nullptr;
};

} // namespace

TEST_F(GuiTerrPreviewCtrlTest, RootAndOriginReadBackWithTheirScriptSigns) {
    eval("Preview.setOrigin(10, 20);");
    EXPECT_EQ(eval("return Preview.getOrigin();"), "10.000000 20.000000");
    EXPECT_EQ(mView->origin().y, -20.0f) << "stored with y negated";
    eval("Preview.setRoot();");
    EXPECT_EQ(eval("return Preview.getRoot();"), "10.000000 20.000000");
    EXPECT_EQ(eval("return Preview.getOrigin();"), "0.000000 0.000000");
    eval("Preview.setValue(\"1 2 3 4\");");
    EXPECT_EQ(eval("return Preview.getValue();"), "1.000000 2.000000 3.000000 4.000000");
    eval("Preview.reset();");
    EXPECT_EQ(eval("return Preview.getValue();"), "0.000000 0.000000 0.000000 0.000000");
}

TEST_F(GuiTerrPreviewCtrlTest, WorldPointsWrapIntoTheTerrainTile) {
    frame();
    EXPECT_EQ(mView->worldSize(), 2048.0f) << "no terrain";
    writeTerrain(mFolder, "terrains/flat.ter", [](U32, U32) { return U16(0); });
    eval("new TerrainBlock(Terrain) { terrainFile = \"terrains/flat.ter\"; squareSize = 4; };");
    frame();
    EXPECT_EQ(mView->worldSize(), 1024.0f);
    // The camera sits at the origin; the fixed centre offset of 1024 is one whole tile here,
    // so the origin maps to the corner. A pixel is 4 world units.
    struct Case {
        Point2F world;
        Point2F texture;
        Point2F screen;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}, {0, 0}},
        {{256, -256}, {0.25f, 0.75f}, {64, 192}},
        {{1024 + 512, 0}, {0.5f, 0}, {128, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.world.x) + " " + std::to_string(c.world.y));
        const Point2F texture = mView->texturePoint(c.world);
        const Point2F screen = mView->screenOffset(c.world);
        EXPECT_FLOAT_EQ(texture.x, c.texture.x);
        EXPECT_FLOAT_EQ(texture.y, c.texture.y);
        EXPECT_FLOAT_EQ(screen.x, c.screen.x);
        EXPECT_FLOAT_EQ(screen.y, c.screen.y);
    }
    eval("Terrain.delete();");
}

TEST_F(GuiTerrPreviewCtrlTest, DrawsThePictureOrBlackUnderMarkersAndTheCameraWedge) {
    WindowPixels pixels = frame();
    // No texture: black, with a plus at the origin (the middle, the camera being there),
    // and the red wedge pointing up from it (the camera looks along +y).
    EXPECT_EQ(pixels.at(60, 30), ColorI(0, 0, 0, 255));
    EXPECT_GT(count(pixels, RectI(130, 126, 5, 5), isWhitish), 2u);
    EXPECT_GT(count(pixels, RectI(100, 88, 56, 36), isRed), 10u);
    EXPECT_EQ(count(pixels, RectI(100, 140, 56, 36), isRed), 0u);
    // A tile corner: the arms meet at screen offset (0, 0) of (-1024, -1024), plus 256.
    EXPECT_GT(count(pixels, RectI(0, 0, 256, 4), isWhitish) +
                  count(pixels, RectI(0, 0, 4, 240), isWhitish),
              0u);

    GBitmap* picture = new GBitmap(16, 16, false, GBitmap::RGB);
    for (U32 y = 0; y < 16; ++y) {
        for (U32 x = 0; x < 16; ++x) {
            picture->writePixel(x, y, y < 8 ? ColorI(200, 10, 10, 255) : ColorI(10, 10, 200, 255));
        }
    }
    mView->setBitmap(TextureHandle(TextureManager::registerBitmap("tfImage", picture, false)));
    pixels = frame();
    // The picture's top half fills the top half of the square, its bottom half the rest.
    EXPECT_EQ(pixels.at(60, 30), ColorI(200, 10, 10, 255));
    EXPECT_EQ(pixels.at(60, 200), ColorI(10, 10, 200, 255));
    // Moving the root by half a tile scrolls the picture by half its height.
    eval("Preview.setValue(\"0 -1024 0 0\");");
    pixels = frame();
    EXPECT_EQ(pixels.at(60, 30), ColorI(10, 10, 200, 255));
}

// The picture controls drawn on Mesa: a bitmap stretched, turned and tiled with its tiling
// start, sizes read and fitted, the fade-in splash's phases and callbacks, the eight-piece
// border, the tiled large picture and the eraser.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiBitmapBorderCtrl.h"
#include "gui/guiBitmapCtrl.h"
#include "gui/guiChunkedBitmapCtrl.h"
#include "gui/guiFadeinBitmapCtrl.h"
#include "guiTestColours.h"
#include "platform/inputEvent.h"
#include "platform/platformTime.h"

#include <string>

namespace {

// Draws each picture control in a small window and compares single pixels with the colours painted
// into bitmaps made for the test. The fixture supplies the canvas, a holder and a picture that is
// half red and half blue; add creates a control by script at 20,20 and draw renders a fresh frame
// to read. Pixel positions are therefore mostly written as 20 plus a place inside the control.
// Sizes, tiling starts, fade levels and callbacks are read straight from the control or from
// script variables.
class BitmapCtrlTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        // Left half red, right half blue.
        writeBitmapArray("art/halves.png", 64, 32, {RectI(0, 0, 32, 32), RectI(32, 0, 32, 32)},
                         {Red, Blue});
    }
    // The fields go into the script as they are, so each must end with a semicolon; a later
    // position among them replaces the 20,20. The result is null if the object made is not a T.
    template <class T> T* add(const char* className, const char* name, const std::string& fields) {
        eval(std::string("new ") + className + "(" + name + ") { position = \"20 20\";" +
             fields + " }; Holder.add(" + name + ");");
        return dynamic_cast<T*>(Sim::lookupObject(name));
    }
    WindowPixels draw() {
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(BitmapCtrlTest, SizesLoadLazilyAndTheTilingStartWraps) {
    auto* bitmap = add<GuiBitmapCtrl>("GuiBitmapCtrl", "Pic",
                                      "extent = \"10 10\"; bitmap = \"art/halves\";");
    EXPECT_EQ(eval("return Pic.getDimensions();"), "64 32");
    // Half the picture's size is added, then each value wraps into 0 to 255: -10 + 32 = 22 and -10
    // + 16 = 6. Below, -42 + 32 = -10 becomes 246 and 300 + 16 = 316 becomes 60.
    eval("Pic.setValue(-10, -10);");
    EXPECT_EQ(bitmap->getWrapStart(), Point2I(22, 6));
    eval("Pic.setValue(-42, 300);");
    EXPECT_EQ(bitmap->getWrapStart(), Point2I(246, 60));
    eval("Pic.setBitmap(\"art/halves\"); Pic.fitSize();");
    EXPECT_EQ(bitmap->getExtent(), Point2I(64, 32));
    EXPECT_EQ(eval("return Pic.getBitmap();"), "art/halves");
    // A picture that cannot be found leaves a size of 0 by 0, not that of the one before.
    eval("Pic.setBitmap(\"art/missing\");");
    EXPECT_EQ(eval("return Pic.getDimensions();"), "0 0");
}

TEST_F(BitmapCtrlTest, ThePictureIsStretchedTurnedAndFramed) {
    add<GuiBitmapCtrl>("GuiBitmapCtrl", "Pic", "extent = \"100 50\"; bitmap = \"art/halves\";");
    struct Case {
        const char* rotation;
        ColorI left, right;
    };
    // Stretched to 100 wide, the halves meet at 50, so the pixels at 10 and 90 lie well inside
    // them. The angle 0.0005 is too small to move either one.
    const Case cases[] = {
        {"0", Red, Blue},
        {"0.0005", Red, Blue},
        {"3.14159", Blue, Red}, // half a turn about the centre swaps the halves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        eval(std::string("Pic.rotRadians = ") + c.rotation + ";");
        WindowPixels pixels = draw();
        EXPECT_EQ(pixels.at(20 + 10, 20 + 25), c.left);
        EXPECT_EQ(pixels.at(20 + 90, 20 + 25), c.right);
    }
    // The border comes from the profile and is not tinted, so it stays when the picture's tint has
    // no opacity.
    eval("new GuiControlProfile(Framed) { border = 1; borderColor = \"0 255 0 255\"; };"
         "Pic.rotRadians = 0; Pic.profile = Framed; Pic.modulationColor = \"255 255 255 0\";");
    WindowPixels pixels = draw();
    EXPECT_EQ(pixels.at(20, 20 + 25), ColorI(0, 255, 0, 255));
    EXPECT_EQ(pixels.at(20 + 10, 20 + 25), Black); // a fully transparent tint
}

TEST_F(BitmapCtrlTest, WrappedPicturesTileFromTheirStart) {
    // 12 x 12: not a texture's own size, so tiles are drawn one by one from the start.
    writeBitmapArray("art/odd.png", 12, 12, {RectI(0, 0, 6, 12), RectI(6, 0, 6, 12)},
                     {Red, Blue});
    auto* bitmap = add<GuiBitmapCtrl>("GuiBitmapCtrl", "Tiles",
                                      "extent = \"40 40\"; bitmap = \"art/odd\"; wrap = true;");
    // Tiles repeat every 12 pixels, red in the first 6: 14 and 38 both fall on column 2 of a tile,
    // and 10 on a blue column. Pixel 41 is outside the 40-pixel control and stays clear.
    WindowPixels plain = draw();
    EXPECT_EQ(plain.at(20 + 2, 20 + 2), Red);
    EXPECT_EQ(plain.at(20 + 14, 20 + 30), Red);
    EXPECT_EQ(plain.at(20 + 38, 20 + 38), Red);
    EXPECT_EQ(plain.at(20 + 10, 20 + 38), Blue);
    EXPECT_EQ(plain.at(20 + 41, 20 + 5), Black);
    // The start is -3 + 6 = 3 across and 0 + 6 = 6 down. Pixel 1 now shows picture column 4, still
    // red, and pixel 4 shows column 7, blue.
    eval("Tiles.setValue(-3, 0);"); // start 3: columns shift left by three
    EXPECT_EQ(bitmap->getWrapStart(), Point2I(3, 6));
    WindowPixels shifted = draw();
    EXPECT_EQ(shifted.at(20 + 1, 20 + 2), Red);
    EXPECT_EQ(shifted.at(20 + 4, 20 + 2), Blue);
    // A picture of a texture's own size repeats over the control in one quad.
    writeBitmapArray("art/even.png", 16, 16, {RectI(0, 0, 8, 16), RectI(8, 0, 8, 16)},
                     {Red, Blue});
    eval("Tiles.setBitmap(\"art/even\");");
    // The two columns read are 8 apart, half a tile, so they must show different halves.
    WindowPixels repeated = draw();
    EXPECT_EQ(repeated.at(20 + 17, 20 + 30), Red);
    EXPECT_EQ(repeated.at(20 + 25, 20 + 30), Blue);
}

TEST_F(BitmapCtrlTest, TheFadeCoversThePictureInPhases) {
    auto* fade = add<GuiFadeinBitmapCtrl>("GuiFadeinBitmapCtrl", "Intro",
                                          "extent = \"64 32\"; bitmap = \"art/halves\";");
    struct Level {
        U32 ms;
        U32 level;
    };
    // The level is the opacity of the black cover. It falls over the first 1000 ms, stays at 0
    // until 3000 and rises again until 4000. The product is cut to a whole number: fading in, 255
    // - 127 = 128 at 500 ms; fading out, 127 at 3500.
    const Level levels[] = {{0, 255}, {500, 128}, {999, 1},     {1500, 0},
                            {3000, 0}, {3500, 127}, {4000, 255}, {9000, 255}};
    for (const Level& l : levels) {
        SCOPED_TRACE(l.ms);
        EXPECT_EQ(fade->fadeLevel(l.ms), l.level);
    }
    // With both times at zero there is no cover at all, even long after the end.
    eval("Intro.fadeinTime = 0; Intro.fadeoutTime = 0;");
    EXPECT_EQ(fade->fadeLevel(0), 0u);
    EXPECT_EQ(fade->fadeLevel(9000), 0u);
    eval("Intro.fadeinTime = 1000; Intro.fadeoutTime = 1000; $faded = 0;"
         "function Intro::onFinishedFading(%this) { $faded++; }"
         "function Intro::click(%this) { $clicked++; }");
    // A start 1500 ms back falls in the clear phase, which leaves about 1500 ms to spare on a slow
    // machine.
    fade->restartAt(getRealMilliseconds() - 1500);
    WindowPixels shown = draw();
    EXPECT_EQ(shown.at(20 + 10, 20 + 10), Red);
    EXPECT_EQ(evalInt("return $faded;"), 0);
    // Well past the end the cover is complete. The extra draw shows that onFinishedFading runs
    // once and not on every frame.
    fade->restartAt(getRealMilliseconds() - 10000);
    WindowPixels covered = draw();
    draw();
    EXPECT_EQ(covered.at(20 + 10, 20 + 10), Black);
    EXPECT_EQ(evalInt("return $faded;"), 1);
    EXPECT_TRUE(fade->isDone());
    eval("Intro.reset();");
    EXPECT_FALSE(fade->isDone());
    eval("$clicked = 0;");
    CanvasInput input(mCanvas);
    // The mouse click and the key press each call the script's click, which makes the count 2.
    input.click(Point2I(30, 30));
    fade->onKeyDown(GuiEvent());
    EXPECT_EQ(evalInt("return $clicked;"), 2);
}

TEST_F(BitmapCtrlTest, TheBorderDrawsItsEightPieces) {
    std::vector<RectI> cells;
    std::vector<ColorI> colors;
    // The pieces are 8 by 8 at steps of 9, leaving a gap between neighbours. Their reds run from
    // 30 to 240, so a wrongly placed piece can be told by its colour.
    for (S32 i = 0; i < 8; ++i) {
        cells.push_back(RectI(9 * i, 1, 8, 8));
        colors.push_back(ColorI(U8(30 * (i + 1)), 0, 0, 255));
    }
    writeBitmapArray("art/frame.png", 72, 10, cells, colors);
    eval("new GuiControlProfile(FrameLook) { bitmap = \"art/frame\"; opaque = true;"
         "  fillColor = \"0 0 200 255\"; };");
    add<GuiBitmapBorderCtrl>("GuiBitmapBorderCtrl", "Frame",
                             "extent = \"100 60\"; profile = FrameLook;");
    WindowPixels pixels = draw();
    struct Spot {
        Point2I at;
        U32 piece;
    };
    // The pieces come in the order top left, top right, top, left, right, bottom left, bottom,
    // bottom right. Each spot lies within 8 pixels of its edge.
    const Spot spots[] = {
        {Point2I(2, 2), 0},   {Point2I(97, 2), 1}, {Point2I(50, 3), 2},  {Point2I(3, 30), 3},
        {Point2I(96, 30), 4}, {Point2I(2, 57), 5}, {Point2I(50, 57), 6}, {Point2I(97, 57), 7},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.piece);
        EXPECT_EQ(pixels.at(20 + s.at.x, 20 + s.at.y), colors[s.piece]);
    }
    // The middle belongs to no piece and shows the profile's fill, drawn because the profile is
    // opaque.
    EXPECT_EQ(pixels.at(20 + 50, 20 + 30), ColorI(0, 0, 200, 255));
    // A bitmap of fewer than eight pieces does not wake, and the control is deleted.
    writeBitmapArray("art/short.png", 18, 10, {RectI(0, 1, 8, 8), RectI(9, 1, 8, 8)});
    eval("new GuiControlProfile(ShortLook) { bitmap = \"art/short\"; };"
         "new GuiBitmapBorderCtrl(Short) { profile = ShortLook; }; Holder.add(Short);");
    EXPECT_EQ(eval("return isObject(Short);"), "0");
}

TEST_F(BitmapCtrlTest, ALargePictureStretchesOrRepeatsFromItsTiles) {
    // 300 x 300: two tiles across and down.
    writeBitmapArray("art/large.png", 300, 300, {RectI(0, 0, 150, 300), RectI(150, 0, 150, 300)},
                     {Red, Blue});
    eval("$largeName = \"art/large\";");
    add<GuiChunkedBitmapCtrl>("GuiChunkedBitmapCtrl", "Large",
                              "extent = \"200 200\"; variable = \"$largeName\";"
                              " useVariable = true;");
    // The 300-pixel picture is squeezed into 200, so the halves meet at 100. Pixel 195 shows about
    // column 292 of the picture, in its last tile.
    WindowPixels stretched = draw();
    EXPECT_EQ(stretched.at(20 + 5, 20 + 195), Red);
    EXPECT_EQ(stretched.at(20 + 195, 20 + 195), Blue);
    EXPECT_EQ(stretched.at(20 + 195, 20 + 5), Blue);
    writeBitmapArray("art/small.png", 30, 30, {RectI(0, 0, 30, 30)}, {ColorI(0, 250, 0, 255)});
    // From 60 with an extent of 130 the control ends at pixel 189, which makes 190 the first clear
    // one. Four tiles of 30 fill 120 pixels and the fifth is cut off at the edge.
    eval("Large.useVariable = false; Large.tile = true; Large.position = \"60 60\";"
         "Large.extent = \"130 130\"; Large.setBitmap(\"art/small\");");
    WindowPixels tiled = draw();
    for (const Point2I& at : {Point2I(60, 60), Point2I(189, 189), Point2I(185, 65)}) {
        EXPECT_EQ(tiled.at(at.x, at.y), ColorI(0, 250, 0, 255));
    }
    EXPECT_EQ(tiled.at(190, 190), Black);
}

TEST_F(BitmapCtrlTest, TheEraserReplacesTheRegionWithItsColour) {
    // The picture is added first so that it is drawn beneath the eraser.
    add<GuiBitmapCtrl>("GuiBitmapCtrl", "Under", "extent = \"64 32\"; bitmap = \"art/halves\";");
    add<GuiControl>("GuiEraserCtrl", "Eraser", "extent = \"10 10\"; eraserColor = \"9 8 7 6\";");
    WindowPixels pixels = draw();
    // The picture below is replaced where the eraser is drawn, not blended with its nearly
    // transparent colour (the window keeps no alpha of its own).
    const ColorI erased = pixels.at(20 + 5, 20 + 5);
    // The alpha is set to 6 on both sides, so only the three colours are compared.
    EXPECT_EQ(ColorI(erased.red, erased.green, erased.blue, 6), ColorI(9, 8, 7, 6));
    // This pixel is outside the 10 by 10 eraser and keeps the picture's blue.
    EXPECT_EQ(pixels.at(20 + 40, 20 + 10), Blue);
}

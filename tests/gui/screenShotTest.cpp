// Screen captures on Mesa: the file type by extension, the clipped rectangle, the top-left
// pixel first, memory captures and the ScreenShot object's methods and namespaces.
#include "guiGLSupport.h"

#include "core/fileStream.h"
#include "console/sim.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "gui/guiChunkedBitmapCtrl.h"
#include "gui/screenShot.h"
#include "guiTestColours.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

// A red canvas with a blue 10 x 10 square in its top-left corner.
class ScreenShotTest : public GuiGLTest {
protected:
    // The base class goes first because the canvas needs its GL set-up. The script then builds the
    // controls before the lookup fetches Back by name, and the window is cleared last. The
    // shootscreen tests draw nothing themselves afterwards, so the colours they find come from the
    // capture's own drawing.
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas(320, 240);
        eval("new GuiControlProfile(RedFill) { opaque = true; fillColor = \"255 0 0 255\"; };"
             "new GuiControlProfile(BlueFill) { opaque = true; fillColor = \"0 0 255 255\"; };"
             "new GuiControl(Back) { profile = RedFill; extent = \"320 240\"; };"
             "new GuiControl(Corner) { profile = BlueFill; extent = \"10 10\"; };"
             "Back.add(Corner);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Back")));
        clearWindow();
    }

    // Returns false when the file cannot be opened or not all of it can be read. The vector is
    // resized to the file's length, so one buffer can serve several captures in turn.
    static bool readFile(const char* name, std::vector<U8>* bytes) {
        FileStream stream;
        if (!stream.open(name, File::Read)) {
            return false;
        }
        bytes->resize(stream.size());
        return stream.readBytes(U32(bytes->size()), bytes->data());
    }
    // The stream works directly on the vector's storage, so the vector must stay unchanged until
    // the decoding is done.
    static bool loadPng(std::vector<U8>& bytes, GBitmap* picture) {
        MemStream stream(U32(bytes.size()), bytes.data(), true, false);
        return picture->loadPng(stream);
    }
    // Reads three bytes per pixel and sets alpha to 255, so comparisons with Red and Blue depend
    // on the colour channels alone. The picture needs at least three channels.
    static ColorI pixel(const GBitmap& picture, U32 x, U32 y) {
        const U8* p = picture.pixelAddress(x, y);
        return ColorI(p[0], p[1], p[2], 255);
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(ScreenShotTest, APngInCapitalsHoldsTheScreenWithItsTopLeftPixelFirst) {
    EXPECT_EQ(eval("return shootscreen(\"shot.PNG\");"), "1");
    std::vector<U8> bytes;
    ASSERT_TRUE(readFile("shot.PNG", &bytes));
    GBitmap picture;
    ASSERT_TRUE(loadPng(bytes, &picture));
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 240u);
    // The square covers 0 to 9 on both axes, so (9, 9) is its last blue pixel and (10, 0) the
    // first red one beside it. GL reads rows from the bottom up; a picture left in that order
    // would have red at (0, 0).
    EXPECT_EQ(pixel(picture, 0, 0), Blue);
    EXPECT_EQ(pixel(picture, 9, 9), Blue);
    EXPECT_EQ(pixel(picture, 10, 0), Red);
    EXPECT_EQ(pixel(picture, 319, 239), Red);
}

TEST_F(ScreenShotTest, TheExtensionChoosesTheEncoding) {
    struct Case {
        const char* name;
        std::string magic;
    };
    // The mixed cases and both JPEG spellings show that the extension is matched without regard to
    // case. The hex escape in the PNG signature ends before the P, which is not a hex digit.
    const Case cases[] = {
        {"a.jpg", "\xFF\xD8"}, {"b.JPEG", "\xFF\xD8"}, {"c.bmp", "BM"}, {"d.png", "\x89PNG"}};
    for (const Case& c : cases) {
        EXPECT_EQ(eval(std::string("return shootscreen(\"") + c.name + "\");"), "1") << c.name;
        std::vector<U8> bytes;
        ASSERT_TRUE(readFile(c.name, &bytes)) << c.name;
        // Compares only as many leading bytes as the signature has: two for JPEG and BMP, four for
        // PNG.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + c.magic.size()), c.magic) << c.name;
    }
}

TEST_F(ScreenShotTest, RefusalsAreLoggedAndWriteNothing) {
    struct Case {
        const char* call;
        // Null where the call gives no usable name, which skips the check for a leftover file.
        const char* file;
        const char* message;
    };
    // The rectangle at (400, 300) begins beyond the 320 x 240 canvas, so clipping leaves nothing
    // of it. A name of blanks alone counts as no name.
    const Case cases[] = {
        {"shootscreen(\"pic.gif\")", "pic.gif", "Unknown file type specified 'pic.gif'."},
        {"shootscreen(\"  \")", nullptr, "No filename specified"},
        {"shootscreen(\"out.png\", \"400 300 10 10\")", "out.png",
         "Invalid rect in shoot(): 400 300 10 10"},
        {"shootscreen(\"../up.png\")", "../up.png", "Failed to open file '../up.png'."},
    };
    for (const Case& c : cases) {
        // A new log for each case keeps the count of one message from including earlier refusals.
        CapturedLog log;
        EXPECT_EQ(eval(std::string("return ") + c.call + ";"), "0") << c.call;
        const auto lines = log.containing(c.message);
        ASSERT_EQ(lines.size(), 1u) << c.call;
        EXPECT_EQ(lines[0].level, U32(Con::LevelError)) << c.call;
        EXPECT_EQ(lines[0].systems, Con::LogSystem::Screenshot) << c.call;
        if (c.file) {
            EXPECT_FALSE(FileStream().open(c.file, File::Read)) << c.call;
        }
    }
}

TEST_F(ScreenShotTest, ARectangleHalfOutsideCapturesOnlyTheInside) {
    // The rectangle is x, y, width, height. Rows 230 to 269 are asked for and the canvas ends at
    // 239, which leaves 10; columns 5 to 44 all fit, so the width stays 40.
    EXPECT_EQ(eval("return shootscreen(\"part.png\", \"5 230 40 40\");"), "1");
    std::vector<U8> bytes;
    ASSERT_TRUE(readFile("part.png", &bytes));
    GBitmap picture;
    ASSERT_TRUE(loadPng(bytes, &picture));
    EXPECT_EQ(picture.width, 40u);
    EXPECT_EQ(picture.height, 10u);

    // Starting at (5, 5), the capture sees only pixels 5 to 9 of the square, so blue ends at (4,
    // 4) of the picture and (5, 5) is red.
    EXPECT_EQ(eval("return shootscreen(\"corner.png\", \"5 5 10 10\");"), "1");
    ASSERT_TRUE(readFile("corner.png", &bytes));
    ASSERT_TRUE(loadPng(bytes, &picture));
    EXPECT_EQ(pixel(picture, 0, 0), Blue);
    EXPECT_EQ(pixel(picture, 4, 4), Blue);
    EXPECT_EQ(pixel(picture, 5, 5), Red);
}

TEST_F(ScreenShotTest, AMemoryCaptureHoldsTheEncodedPictureWithinItsLimit) {
    std::vector<U8> bytes;
    RectI rect(0, 0, 10, 10);
    ASSERT_TRUE(ScreenShot::captureScreen("mem.png", &rect, &bytes));
    // The bound is the raw size of the rectangle at three bytes per pixel, here 300 bytes.
    EXPECT_LE(bytes.size(), 10u * 10u * 3u);
    GBitmap picture;
    ASSERT_TRUE(loadPng(bytes, &picture));
    EXPECT_EQ(pixel(picture, 5, 5), Blue);
    // The name only selects the encoding here; no file is created under it.
    EXPECT_FALSE(FileStream().open("mem.png", File::Read));
}

TEST_F(ScreenShotTest, TheObjectShootsIntoItsBitmapAndItsOwnShootIsDeprecated) {
    eval("new ScreenShot(Shot);");
    auto* shot = dynamic_cast<ScreenShot*>(Sim::lookupObject("Shot"));
    ASSERT_NE(shot, nullptr);
    {
        CapturedLog log;
        EXPECT_EQ(eval("return Shot.shoot();"), "0");
        EXPECT_EQ(log.containing("ScreenShot::shoot - DEPRECATED.  try calling shootscreen "
                                 "instead.").size(),
                  1u);
    }
    mCanvas->renderScreen(false);
    // The frame was presented: draw again without presenting, as a capture would.
    mCanvas->setSwapSuppressed(true);
    mCanvas->renderScreen(false);
    mCanvas->setSwapSuppressed(false);
    struct Case {
        const char* call;
        ColorI corner;
    };
    // Grey of pure blue keeps the channels equal.
    const Case cases[] = {{"return Shot.shootMemory();", Blue},
                          {"return Shot.shootMemory(\"grayscale\");", Blue}};
    // The lower-case word still gives blue and red, so it acts as an ordinary colour shot; only
    // the capitals used below turn the picture grey.
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.call), "1") << c.call;
        ASSERT_EQ(shot->getBitmap().width, 320u);
        EXPECT_EQ(pixel(shot->getBitmap(), 0, 0), c.corner) << c.call;
        EXPECT_EQ(pixel(shot->getBitmap(), 20, 20), Red) << c.call;
    }
    EXPECT_EQ(eval("return Shot.shootMemory(\"GRAYSCALE\");"), "1");
    const ColorI grey = pixel(shot->getBitmap(), 0, 0);
    EXPECT_EQ(grey.red, grey.green);
    EXPECT_EQ(grey.green, grey.blue);
    // The grey picture keeps three channels with equal values, which is also what lets pixel()
    // read it.
    EXPECT_EQ(shot->getBitmap().internalFormat, GBitmap::RGB);
    eval("Shot.setFileName(\"later.png\");");
    EXPECT_STREQ(shot->getFileName(), "later.png");
}

TEST_F(ScreenShotTest, TheClassNameLinksNamespacesAndOnAddIsRaised) {
    // The functions must exist before the objects are created, because onAdd runs during creation.
    eval("function Shots::kind(%this) { return \"shots\"; }"
         "function Shots::onAdd(%this) { $added = %this; }"
         "function Named::own(%this) { return \"own\"; }"
         "$added = 0;"
         "new ScreenShot(Named) { className = \"Shots\"; };"
         "new ScreenShot(Plain);");
    EXPECT_EQ(eval("return Named.kind();"), "shots");
    EXPECT_EQ(eval("return Named.own();"), "own");
    // Plain is created after Named, yet $added still holds Named's id: without the className link,
    // Plain does not reach Shots::onAdd.
    EXPECT_EQ(eval("return $added;"), eval("return Named.getId();"));
    EXPECT_EQ(eval("return Plain.className;"), "ScreenShot");
    EXPECT_EQ(eval("return Named.className;"), "Shots");
}

TEST_F(ScreenShotTest, AChunkedBitmapShowsTheMemoryCaptureOfAScreenShotOnly) {
    eval("new ScreenShot(Shot);");
    // shootMemory gets a frame that was drawn but not presented. The bitmap control is added only
    // after the shot, so it is not in the picture.
    mCanvas->setSwapSuppressed(true);
    mCanvas->renderScreen(false);
    mCanvas->setSwapSuppressed(false);
    EXPECT_EQ(eval("return Shot.shootMemory();"), "1");
    eval("new GuiChunkedBitmapCtrl(Shown) { position = \"100 100\"; extent = \"320 240\"; };"
         "Back.add(Shown);");
    auto* shown = dynamic_cast<GuiChunkedBitmapCtrl*>(Sim::lookupObject("Shown"));
    ASSERT_NE(shown, nullptr);
    // Back is a control and not a ScreenShot, so the call leaves the texture empty.
    eval("Shown.setScreenshotBitmap(Back);");
    EXPECT_EQ(shown->getTexture().getTexture(), nullptr);
    eval("Shown.setScreenshotBitmap(Shot);");
    ASSERT_NE(shown->getTexture().getTexture(), nullptr);
    EXPECT_EQ(shown->getTexture().getTexture()->width, 320u);

    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // The control sits at (100, 100), so pixel (5, 5) of the capture appears at (105, 105). Blue
    // there can only come from the captured picture, since Back is red at that place.
    EXPECT_EQ(pixels.at(100 + 5, 100 + 5), Blue);
    EXPECT_EQ(pixels.at(100 + 20, 100 + 20), Red);
}

// The game views' frame services: the camera query from the control camera, and the screen
// filters (blackout, liquids, the control object's invincible pulse) drawn on Mesa (SDL's
// offscreen driver) and read back.
#include "game/gameFrame.h"
#include "terrain/waterBlock.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "game/gameFunctions.h"
#include "support/workingFolder.h"
#include "support/capturedLog.h"

#include "console/simEvent.h"
#include "game/gameConnection.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/cameraQuery.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// An odd width puts column 100 exactly in the middle, with 100 columns on either side. Width / 2
// is 100 and Height / 2 is 50, so the centre reads below sample pixel (100, 50). The frame is
// wider than tall, which the lava test relies on for its visible cases.
constexpr S32 Width = 201;
constexpr S32 Height = 100;

// Gives each test a connection that acts as the one to the server, with a bare shape as its
// control object. The tests build their queries around that shape and change the connection's fade
// or the shape's effect. The shape is never registered with the simulation; only the connection
// is.
class GameFrameTest : public testing::Test {
protected:
    void SetUp() override {
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        // A failed assertion leaves SetUp at once, but googletest still runs TearDown. mControl is
        // then still null from its initialiser, and deleting null does nothing.
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        mControl = new ShapeBase;
        mConnection->setControlObject(mControl);
    }
    void TearDown() override {
        // The connection goes first because it was given a pointer to the shape; in the other
        // order it would briefly refer to freed memory. It was registered, so it removes itself
        // through deleteSelf, while the unregistered shape is deleted directly.
        mConnection->deleteSelf();
        delete mControl;
    }

    GameConnection* mConnection = nullptr;
    ShapeBase* mControl = nullptr;
};

class GameFilterTest : public GameFrameTest {
protected:
    // Runs once for the whole suite, so its tests share one GL context. State such as matrices,
    // culling and the clear colour carries over from test to test, and each test has to set what
    // it depends on.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(Width, Height)); }

    // The centre pixel after the filters over a white frame.
    ColorI filteredCentre(const CameraQuery& query) {
        glViewport(0, 0, Width, Height);
        // White makes the results easy to predict: a filter of colour c at opacity a leaves 255 *
        // (1 - a) + 255 * a * c in each channel.
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        renderFilters(query);
        U8 pixel[4] = {};
        glReadPixels(Width / 2, Height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // Alpha is fixed at 255 whatever was read back, so the expected colours depend only on
        // red, green and blue.
        return ColorI(pixel[0], pixel[1], pixel[2], 255);
    }
};

} // namespace

TEST_F(GameFrameTest, TheCameraQueryFollowsTheControlCamera) {
    Matrix44F at;
    at.setColumn(3, Point3F(3.0f, 4.0f, 5.0f));
    mControl->applyRenderTransform(at);
    mControl->setCameraFov(60.0f);
    CameraQuery query;
    ASSERT_TRUE(processCameraQuery(&query));
    EXPECT_EQ(query.object, mControl);
    EXPECT_FLOAT_EQ(query.nearPlane, 0.1f);
    EXPECT_GT(query.farPlane, 0.0f);
    // The shape takes its field of view in degrees and the query reports radians: 60 degrees
    // becomes about 1.0472.
    EXPECT_NEAR(query.fov, 60.0f * 3.14159265f / 180.0f, 1e-6f);
    EXPECT_EQ(query.cameraMatrix(0, 3), 3.0f);
    EXPECT_EQ(query.cameraMatrix(2, 3), 5.0f);

    // Without a control object there is no camera to ask, and the query must report that by
    // returning false.
    mConnection->setControlObject(nullptr);
    EXPECT_FALSE(processCameraQuery(&query));
}

TEST_F(GameFilterTest, BlackoutDarkensTheFrameByItsFade) {
    CameraQuery query;
    query.object = mControl;
    struct Case {
        bool toBlack;
        S32 ms;
        U32 afterMs;
        // The expected grey is 255 * (1 - fade), where fade is the black's opacity when the frame
        // is drawn.
        S32 grey;
    };
    // Halfway to black gives 255 * 0.5, about 128. Three quarters of the way back leaves a quarter
    // of the black, 255 * 0.75, about 191. That last row begins while the previous fade stands at
    // one half, so it also shows that a new fade starts from full black: starting from one half
    // would leave about 223.
    const Case cases[] = {
        {false, 0, 0, 255},
        {true, 0, 0, 0},
        {true, 1000, 500, 128},
        {false, 1000, 750, 191},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toBlack << " " << c.ms << " " << c.afterMs);
        mConnection->setBlackOut(c.toBlack, c.ms);
        // Simulation time is moved on by hand, so the fades are sampled at exact moments without
        // any real waiting.
        Sim::advanceBy(c.afterMs);
        const ColorI centre = filteredCentre(query);
        EXPECT_NEAR(centre.red, c.grey, 2);
        EXPECT_NEAR(centre.blue, c.grey, 2);
    }
    // Without a shape as the query's object nothing is drawn.
    mConnection->setBlackOut(true, 0);
    // The connection is fully blacked out at this point, so a white centre can only mean that the
    // filters were skipped for a query with no object.
    CameraQuery none;
    EXPECT_EQ(filteredCentre(none).red, 255);
}

// Inside water the frame is tinted teal at 0.3; lava and quicksand are not.
TEST_F(GameFilterTest, WaterTintsTheFrameWhileTheCameraIsInside) {
    CameraQuery query;
    query.object = mControl;
    // An instant fade from black leaves no darkening, so any change from white comes from the
    // liquid alone.
    mConnection->setBlackOut(false, 0);
    struct Case {
        bool inside;
        S32 type;
        ColorI centre;
    };
    // White under (0.2, 0.6, 0.6) at 0.3: 255 * 0.7 + 255 * 0.3 * colour.
    const ColorI tinted(194, 224, 224, 255);
    const ColorI white(255, 255, 255, 255);
    // Types 0 and 3 tint; 4 and 7 do not. Type 4 gets its colour in the lava test from submerge
    // textures, and this test sets none. The last row has a tinting type with the camera outside,
    // so the flag alone must switch the tint off.
    const Case cases[] = {
        {true, 0, tinted}, {true, 3, tinted}, {true, 4, white}, {true, 7, white}, {false, 0, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inside << " " << c.type);
        WaterBlock::smCameraInLiquid = c.inside;
        WaterBlock::smCameraLiquidType = c.type;
        const ColorI centre = filteredCentre(query);
        EXPECT_NEAR(centre.red, c.centre.red, 2);
        EXPECT_NEAR(centre.green, c.centre.green, 2);
    }
    // These are static members that outlive the test. The loop uses only EXPECT checks, which do
    // not return early, so this reset is reached even after a mismatch.
    WaterBlock::smCameraInLiquid = false;
    WaterBlock::smCameraLiquidType = 0;
}

// The control object's invincible effect tints the frame blue by its pulse, frame by frame.
TEST_F(GameFilterTest, TheControlObjectsInvincibleEffectTintsTheFrameBlue) {
    CameraQuery query;
    query.object = mControl;
    mConnection->setBlackOut(false, 0);
    mControl->setNetFlags(NetObject::IsGhost);
    mControl->setInvincibleMode(3.0f, 0.1f);
    struct Step {
        U32 frames; // of a quarter second each
        S32 red;    // white under blue at the effect's value: 255 x (1 - value)
    };
    // The frames add up from row to row: 0, 1, 4, 6 and 13 frames, or 0, 0.25, 1, 1.5 and 3.25
    // seconds. The reds stand for effect values of 0, 0.1, 0.4, 0.2 and 0, so the pulse rises,
    // falls and has ended once the 3.0 given to setInvincibleMode has passed.
    const Step steps[] = {{0, 255}, {1, 230}, {3, 153}, {2, 204}, {7, 255}};
    for (const Step& step : steps) {
        for (U32 i = 0; i < step.frames; ++i) {
            mControl->advanceFrame(0.25f);
        }
        SCOPED_TRACE(mControl->getInvincibleEffect());
        const ColorI centre = filteredCentre(query);
        EXPECT_NEAR(centre.red, step.red, 2);
        EXPECT_NEAR(centre.green, step.red, 2);
        // Blending white towards blue lowers red and green equally and leaves the blue channel
        // full, hence the exact comparison.
        EXPECT_EQ(centre.blue, 255);
    }
}

// Inside lava the submerge textures lie over the frame at half opacity, each layer only
// when its texture exists; a portrait view has no grid columns and shows nothing.
TEST_F(GameFilterTest, LavaLaysTheSubmergeTexturesOverTheFrame) {
    TextureManager::init();
    {
        // Makes a 4 by 4 texture of a single colour, so the sampled result does not depend on
        // texture coordinates or filtering. The bitmap is passed on to the handle and is not
        // deleted here.
        const auto solid = [](const char* name, U8 red, U8 green, U8 blue) {
            GBitmap* bitmap = new GBitmap(4, 4);
            for (U32 y = 0; y < 4; ++y) {
                for (U32 x = 0; x < 4; ++x) {
                    U8* pixel = bitmap->pixelAddress(x, y);
                    pixel[0] = red;
                    pixel[1] = green;
                    pixel[2] = blue;
                }
            }
            return TextureHandle(name, bitmap, KindBitmap);
        };
        const TextureHandle red = solid("test/lavaRed", 255, 0, 0);
        const TextureHandle blue = solid("test/lavaBlue", 0, 0, 255);
        CameraQuery query;
        query.object = mControl;
        mConnection->setBlackOut(false, 0);
        struct Case {
            S32 type;
            bool first;
            bool second;
            S32 viewportWidth;
            ColorI centre;
        };
        // One red layer at half opacity turns white into (255, 128, 128). A blue layer over that
        // gives (128, 64, 191), which also fixes the order: blue first would end up redder. Types
        // 4, 5 and 6 show the textures, while 7 shows nothing even with both set.
        const Case cases[] = {
            {5, true, false, Width, ColorI(255, 128, 128, 255)},
            {4, false, true, Width, ColorI(128, 128, 255, 255)},
            // White under red, then blue: (255, 128, 128) halved towards blue.
            {6, true, true, Width, ColorI(128, 64, 191, 255)},
            {5, false, false, Width, ColorI(255, 255, 255, 255)},
            {5, true, true, Height / 2, ColorI(255, 255, 255, 255)},
            {7, true, true, Width, ColorI(255, 255, 255, 255)},
        };
        WaterBlock::smCameraInLiquid = true;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.type << " " << c.first << c.second << " " << c.viewportWidth);
            // Both slots are written for every case, an empty handle standing for a missing
            // texture, so nothing lingers from the case before.
            WaterBlock::smSubmergeTextures[0] = c.first ? red : TextureHandle();
            WaterBlock::smSubmergeTextures[1] = c.second ? blue : TextureHandle();
            WaterBlock::smCameraLiquidType = c.type;
            // filteredCentre sets the GL viewport to the full frame itself, so what differs
            // between the cases is the rectangle held by ViewGL: 201 by 100 normally, 50 by 100
            // for the portrait case.
            ViewGL::setViewportRect(RectI(0, 0, c.viewportWidth, Height));
            const ColorI centre = filteredCentre(query);
            EXPECT_NEAR(centre.red, c.centre.red, 3);
            EXPECT_NEAR(centre.green, c.centre.green, 3);
            EXPECT_NEAR(centre.blue, c.centre.blue, 3);
        }
        WaterBlock::smCameraInLiquid = false;
        WaterBlock::smCameraLiquidType = 0;
        // The static slots would otherwise keep their textures beyond the manager's shutdown and
        // into later tests.
        WaterBlock::smSubmergeTextures[0] = TextureHandle();
        WaterBlock::smSubmergeTextures[1] = TextureHandle();
        ViewGL::setViewportRect(RectI(0, 0, Width, Height));
    } // the handles go before the manager does
    TextureManager::shutdown();
}

TEST_F(GameFilterTest, ScreenshotsHoldTheFrameTopRowFirst) {
    WorkingFolder working;
    // Blue below, white in the upper half (GL counts rows from the bottom).
    glViewport(0, 0, Width, Height);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // With both matrices at identity the vertices are clip coordinates, where -1 to 1 spans the
    // viewport, so y from 0 to 1 covers exactly the upper half.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(-1.0f, 0.0f, 0.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glEnd();

    struct Case {
        const char* file;
        const char* format;
        bool grey;
        GBitmap::BitmapFormat stored;
    };
    const Case cases[] = {
        {"shot.png", "PNG", false, GBitmap::RGB},
        {"shot.jpg", "JPEG", false, GBitmap::RGB},
        {"grey.png", "PNG", true, GBitmap::Alpha},
        {"grey.jpg", "JPEG", true, GBitmap::Alpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeScreenshot(c.file, c.format, c.grey));
        FileStream stream;
        ASSERT_TRUE(stream.open(c.file, File::Read));
        GBitmap picture;
        ASSERT_TRUE(std::string(c.format) == "JPEG" ? picture.readJpeg(stream)
                                                    : picture.loadPng(stream));
        ASSERT_EQ(picture.width, U32(Width));
        ASSERT_EQ(picture.height, U32(Height));
        // The stored format is compared for PNG only; the JPEG pictures are judged by their pixels
        // below.
        if (std::string(c.format) == "PNG") {
            EXPECT_EQ(picture.internalFormat, c.stored);
        }
        // Bitmap row 0 is the top of the picture. Rows 2 and 97 lie well inside the white and blue
        // halves, so a picture saved in GL's bottom-up order would show the two colours swapped.
        const U8* top = picture.pixelAddress(Width / 2, 2);
        const U8* bottom = picture.pixelAddress(Width / 2, Height - 3);
        // A grey picture has one byte per pixel, so only index 0 is read. Pure blue turns into a
        // dark grey, well below the white half.
        if (c.grey) {
            EXPECT_GT(top[0], 240);
            EXPECT_LT(bottom[0], 150);
        } else {
            // Loose bounds instead of exact values, since JPEG compression is lossy.
            EXPECT_GT(top[0], 200);
            EXPECT_GT(top[1], 200);
            EXPECT_LT(bottom[0], 60);
            EXPECT_GT(bottom[2], 200);
        }
    }
    // Created only now, so that the single matching line counted below comes from the failed
    // write.
    CapturedLog log;
    EXPECT_FALSE(writeScreenshot("../outside.png", "PNG", false));
    EXPECT_EQ(log.containing("Failed to open file '../outside.png'.").size(), 1u);
}

// The wire cube's faces are outlines only, coloured by their corners: red on the +x side.
TEST_F(GameFilterTest, TheWireCubeDrawsItsEdgesInTheirCornersColours) {
    glViewport(0, 0, Width, Height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Culling is switched on first so that the check after the call means something: drawWireCube
    // turns it off and leaves it off, and code drawing afterwards has to enable it again if
    // needed.
    glEnable(GL_CULL_FACE);
    drawWireCube(Point3F(0.5f, 0.5f, 0.5f), Point3F(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // The brightest red and green of the pixels around a screen point.
    const auto around = [](S32 x, S32 y) {
        // A window of 7 by 7 pixels, four bytes each, tolerates a line landing a pixel or so from
        // the computed spot. Only red and green are gathered; blue and alpha keep their starting
        // values.
        U8 pixels[7 * 7 * 4] = {};
        glReadPixels(x - 3, y - 3, 7, 7, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        ColorI brightest(0, 0, 0, 255);
        for (U32 i = 0; i < 49; ++i) {
            brightest.red = std::max(brightest.red, pixels[4 * i]);
            brightest.green = std::max(brightest.green, pixels[4 * i + 1]);
        }
        return brightest;
    };
    // The cube reaches 0.5 to each side of the origin, and clip coordinate 0.5 maps to (0.5 + 1) /
    // 2 = 0.75 of the viewport. The right edge is therefore near column 150, the left near 50 and
    // the top near row 75.
    const S32 right = S32(0.75f * Width);
    const S32 left = S32(0.25f * Width);
    const S32 top = S32(0.75f * Height);
    EXPECT_GT(around(right, Height / 2).red, 200);
    // Both ends of this edge have no red, so interpolation between them cannot produce any.
    EXPECT_EQ(around(left, Height / 2).red, 0);
    EXPECT_GT(around(left, Height / 2).green, 50); // the -x edge runs from -y to +y
    // Both corners of the top edge are fully green, so its middle is too, unlike the left edge,
    // where green is still climbing at mid-height.
    EXPECT_GT(around(Width / 2, top).green, 200);
    EXPECT_EQ(around(Width / 2, Height / 2), ColorI(0, 0, 0, 255)); // not filled
}

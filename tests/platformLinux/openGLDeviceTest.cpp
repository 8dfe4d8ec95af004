// The OpenGL display device for real: through SDL's offscreen driver and Mesa, "createCanvas"
// finds the device, opens the window and binds the entry table; a cleared colour reads back
// through the table, a depth change re-creates the context, and a full-screen mode the display
// lacks is refused. Also the gamma ramp formulas and the default mode text.
#include "platformLinux/openGLDevice.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "gameFixture.h"
#include "gui/guiCanvas.h"
#include "logMessages.h"
#include "platform/glCapabilities.h"
#include "platform/glEntryTable.h"
#include "platform/platformPump.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxDisplay.h"
#include "support/notingOpener.h"
#include "support/workingFolder.h"

#include <cstdlib>

namespace {

// Gives each display test the same start: windowed, the OpenGL device, and no stored resolution.
// Creating a canvas writes some of these variables back, so without the reset one test's mode
// would carry over into the next. The tests set up their own video driver and then call
// initWindowsPlatform themselves.
class DisplayTest : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        Con::setVariableBool("$pref::Video::fullScreen", false);
        Con::setVariableValue("$pref::Video::displayDevice", "OpenGL");
        Con::setVariableValue("$Defaults::UserPref::Video::resolution", "");
        Con::setVariableValue("$UserPref::Video::resolution", "");
    }
    void TearDown() override {
        // Torn down from the user to what it uses: first the canvas, then the window and platform,
        // and last the libraries behind the GL entry points. The canvas is null when its creation
        // failed, as in the test without a video device.
        if (Canvas) {
            Canvas->deleteSelf();
        }
        shutdownWindowsPlatform();
        GLEntryTable::unloadLibraries();
        // The test without a video device relies on this variable being unset, so no test may
        // leave it behind.
        unsetenv("SDL_VIDEODRIVER");
        GameInterfaceTest::TearDown();
    }

    bool createCanvas() {
        // The script result comes back as text, and just "1" counts as success.
        return std::string(Con::evaluateScript("return createCanvas(\"Test Window\");", false,
                                               nullptr)) == "1";
    }

    WorkingFolder mFolder; // no card-profile scripts here
};

// The messages appear in this order, others between them allowed.
void expectInOrder(const CapturedLog& log, const std::vector<std::string>& wanted) {
    const std::vector<std::string> messages = messagesOf(log, Con::LevelDebug);
    auto at = messages.begin();
    for (const std::string& message : wanted) {
        at = std::find(at, messages.end(), message);
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_NE(at, messages.end()) << "missing or out of order: \"" << message << "\"";
    }
}

// Clears the buffer and reads one pixel back, which works only with a current context and bound
// entry points. Red and green may be off by 8 because a 16-bit mode stores them coarsely: a 5-bit
// channel moves in steps of about 8 out of 255. Blue is cleared to 0, which each depth holds
// exactly.
void expectClearedColourReadsBack(F32 red, F32 green, U8 redByte, U8 greenByte) {
    glClearColor(red, green, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    U8 pixel[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_NEAR(pixel[0], redByte, 8);
    EXPECT_NEAR(pixel[1], greenByte, 8);
    EXPECT_EQ(pixel[2], 0);
}

} // namespace

TEST_F(DisplayTest, CreateCanvasOpensTheWindowThroughTheOpenGLDevice) {
    // Set before the platform starts, because SDL reads the variable when it chooses its video
    // driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    initWindowsPlatform(*mApp);
    ASSERT_TRUE(hasVideoDevice());
    CapturedLog log;
    ASSERT_TRUE(createCanvas());
    expectInOrder(
        log,
        {"Video Init:", "   Accelerated OpenGL display device detected.",
         "   Accelerated D3D device not detected.", "", "Activating the OpenGL display device...",
         "Activating the OpenGL display device...", "Setting screen mode to 960x544x32 (w)...",
         "Creating a new window...", "Acquiring a new device context...", "Pixel format set:",
         "Creating a new rendering context...", "Making the new rendering context current...",
         "OpenGL driver information:", "OpenGL Init: Enabled Extensions",
         "OpenGL Init: Disabled Extensions", "resetCanvas"});
    EXPECT_TRUE(log.containing("Missing").empty());
    EXPECT_FALSE(log.containing("  ARB_multitexture (Max Texture Units: ").empty());
    EXPECT_FALSE(log.containing("  Renderer: ").empty());

    ASSERT_NE(Canvas, nullptr);
    EXPECT_EQ(Sim::lookupObject("Canvas"), Canvas);
    EXPECT_TRUE(hasMainWindow());
    // SetUp left both resolution variables empty, so the built-in default applies, the same one
    // that parseDefaultResolution gives for an empty text.
    EXPECT_EQ(Video::getResolution(), (Resolution{960, 544, 32}));
    EXPECT_STREQ(Con::getVariableValue("$pref::Video::displayDevice"), "OpenGL");
    // The mode in use is written back to the user's preference, which was empty until now.
    EXPECT_STREQ(Con::getVariableValue("$UserPref::Video::resolution"), "960 544 32");
    EXPECT_STREQ(Con::getVariableValue("$pref::Video::profiledVendor"),
                 reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_TRUE(gGLCapabilities.multitextureSupported);
    EXPECT_GE(gGLCapabilities.maxTextureUnits, 2);
    std::string info;
    ASSERT_TRUE(Video::getDriverInfo(info));
    EXPECT_NE(info.find("GL_ARB_multitexture"), std::string::npos);

    expectClearedColourReadsBack(1.0f, 0.5f, 255, 128);
    Canvas->renderScreen(false);
}

TEST_F(DisplayTest, ADepthChangeRecreatesTheWindowAndTheContext) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    initWindowsPlatform(*mApp);
    ASSERT_TRUE(createCanvas());
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    {
        CapturedLog log;
        // Going from 32 to 16 bits needs a new window and context. The textures are given up
        // before the old context is deleted and are brought back only once the new one exists; the
        // order of the messages checks this.
        ASSERT_TRUE(Video::setScreenMode(800, 600, 16, false));
        expectInOrder(log, {"Setting screen mode to 800x600x16 (w)...",
                            "TextureManager::suspendCubeMaps", "TextureManager::zombify",
                            "Making the rendering context not current...",
                            "Deleting the rendering context...", "Releasing the device context...",
                            "Destroying the window...", "Creating a new window...",
                            "Pixel format set:", "Creating a new rendering context...",
                            "Resurrecting the texture manager...", "TextureManager::resurrect",
                            "resetCanvas"});
        EXPECT_TRUE(log.containing("TextureManager::resurrectCubeMaps").empty());
    }
    EXPECT_EQ(Video::getResolution(), (Resolution{800, 600, 16}));
    expectClearedColourReadsBack(0.0f, 1.0f, 0, 255);

    // The same mode again changes nothing.
    CapturedLog same;
    // Asking for the mode already in force counts as success, though no switch is made.
    EXPECT_TRUE(Video::setScreenMode(800, 600, 16, false));
    EXPECT_TRUE(same.containing("Setting screen mode").empty());

    // Only the size: the window and context stay.
    CapturedLog resized;
    // A depth of 0 keeps the current one, so the result below is still 16 bits.
    ASSERT_TRUE(Video::setResolution(640, 362, 0));
    EXPECT_TRUE(resized.containing("Destroying the window...").empty());
    EXPECT_EQ(Video::getResolution(), (Resolution{640, 362, 16}));
    expectClearedColourReadsBack(1.0f, 1.0f, 255, 255);
}

TEST_F(DisplayTest, AFullScreenModeTheDisplayLacksIsRefusedAndTheWindowStays) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    initWindowsPlatform(*mApp);
    ASSERT_TRUE(createCanvas());
    Con::setVariableBool("$pref::Video::safeModeOn", false); // safe mode re-creates the window
    CapturedLog log;
    // The return value reports the refusal, and the checks that follow make sure that nothing is
    // left half switched.
    EXPECT_FALSE(Video::setScreenMode(1024, 768, 32, true));
    EXPECT_TRUE(logged(log, "OpenGLDevice::setScreenMode - ChangeDisplaySettings failed."));
    EXPECT_TRUE(
        logged(log, "Display Change Failed: The specified mode is not supported by this device."));
    // The display's real state and the stored preference must agree on windowed mode, or the next
    // start would ask for full screen again.
    EXPECT_FALSE(Video::isFullScreen());
    EXPECT_FALSE(Con::getVariableBool("$pref::Video::fullScreen", true));
    // What was suspended for the attempted switch has to be brought back, as the old context stays
    // in use.
    EXPECT_FALSE(log.containing("TextureManager::resurrectCubeMaps").empty());
    EXPECT_TRUE(hasMainWindow());
    expectClearedColourReadsBack(0.0f, 0.5f, 0, 128);
}

// Without a display the box answers OK, which shows the help page.
TEST_F(DisplayTest, WithoutAVideoDeviceTheUserIsToldAndTheProgramQuits) {
    NotingOpener opener;
    ASSERT_TRUE(opener.ready());
    Con::setVariableValue("$Net::HelpURL_displayDevice", "https://help.orbly.test/display");
    // No SDL_VIDEODRIVER is set in this test, so with DISPLAY gone too SDL is left without an X11
    // display to open, and the platform has to start without a video device.
    unsetenv("DISPLAY");
    initWindowsPlatform(*mApp);
    ASSERT_FALSE(hasVideoDevice());
    CapturedLog log;
    EXPECT_FALSE(createCanvas());
    EXPECT_EQ(Canvas, nullptr);
    // Both devices are looked for in turn before giving up: first the preferred OpenGL, then D3D.
    expectInOrder(log,
                  {"Video Init:", "   Accelerated OpenGL display device not detected.",
                   "   Accelerated D3D device not detected.",
                   "\"OpenGL\" display device not found!", "\"D3D\" display device not found!"});
    EXPECT_EQ(log.containing("Could not find a compatible display device: Sorry").size(), 1u);
    // Starts at -1 so that the 0 checked below must have been written by the pump.
    S32 exitCode = -1;
    EXPECT_FALSE(pumpMessages(exitCode)); // the quit request
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(opener.waitForAddress(), "https://help.orbly.test/display");
}

TEST(GammaRamp, TheFormulasOfTheHardwareRamp) {
    GammaRamp ramp;
    // An entry is (i / 256) raised to gamma, times 65535 and cut to a whole number. For i = 128
    // that is 32767.5, stored as 32767; with gamma 2 it is 0.25 * 65535 = 16383.75, stored as
    // 16383.
    rampFromGamma(1.0f, ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[128], 32767);
    EXPECT_EQ(ramp.red[255], 65279); // i / 256, never 65535
    EXPECT_EQ(ramp.blue[255], 65279);
    rampFromGamma(2.0f, ramp);
    EXPECT_EQ(ramp.green[128], 16383);

    // This ramp is i / 255 and reaches 65535, a little steeper than the i / 256 of rampFromGamma,
    // so its gamma is only near 1 and gets the wider tolerance. Green and blue still hold the
    // gamma 2 ramp, so a result near 1 shows that red alone is read.
    for (U32 i = 0; i < GammaRampSize; ++i) {
        ramp.red[i] = U16(i * 257);
    }
    F32 gamma = 0;
    ASSERT_TRUE(gammaFromRamp(ramp, gamma));
    EXPECT_NEAR(gamma, 1.0f, 0.02f);
    rampFromGamma(1.8f, ramp);
    ASSERT_TRUE(gammaFromRamp(ramp, gamma));
    EXPECT_NEAR(gamma, 1.8f, 0.01f);
}

// A ramp of only 0 and 65535 has no entry to average (the plain mean divides by zero).
TEST(GammaRamp, ARampWithoutAUsableEntryHasNoGamma) {
    GammaRamp ramp;
    for (U32 i = 0; i < GammaRampSize; ++i) {
        ramp.red[i] = i < 128 ? 0 : 65535;
    }
    // A value no ramp here would give, to show that a failed call leaves the output as it was.
    F32 gamma = 7.0f;
    EXPECT_FALSE(gammaFromRamp(ramp, gamma));
    EXPECT_EQ(gamma, 7.0f);
}

TEST(DefaultResolution, TheTextSplitsAtBlanksAndX) {
    struct Case {
        const char* text;
        Resolution resolution;
    };
    // A part that is missing keeps its default of 960, 544 or 32, so "1600" becomes 1600 by 544 at
    // 32 bits. A run of blanks and x counts as one separator: otherwise "1280 x 720" would yield
    // empty parts and 720 would not land in the height.
    const Case cases[] = {
        {"", {960, 544, 32}},
        {"1024 768", {1024, 768, 32}},
        {"800x600x16", {800, 600, 16}},
        {"1280 x 720", {1280, 720, 32}},
        {"  640x480 16  ", {640, 480, 16}},
        {"1600", {1600, 544, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Resolution parsed;
        parseDefaultResolution(c.text, parsed.width, parsed.height, parsed.bpp);
        EXPECT_EQ(parsed, c.resolution);
    }
}

// The display layer over fake devices: selection by the allow and prefer preferences, device
// switches, gamma correction, resolution steps and lists, the bit-depth and window-size
// switches, and activation loss and gain.
#include "platform/platformVideo.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "logMessages.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Each call is logged as one info line ("OpenGL activate 800x600x32 w"), so the lines of the
// layer and of the devices read in one order. A mode change takes effect like a device's.
class FakeDevice : public DisplayDevice {
public:
    // The mode list is fixed here, in the order the test gives it, and the resolution steps and
    // lists are checked against that order.
    FakeDevice(const char* name, std::vector<Resolution> modes = {}) {
        mName = name;
        mModes = modes;
    }

    // Does nothing, so the list passed to the constructor is not replaced by modes of the machine
    // the test runs on.
    void enumerateModes() override {}
    // Logs the request before anything else, so a refused activation still leaves its line. Only a
    // successful one goes on to take(); a failed one leaves the layer's current resolution and
    // full-screen state as they were.
    bool activateDevice(U32 width, U32 height, U32 bpp, bool fullScreen) override {
        note("activate", width, height, bpp, fullScreen);
        // Calls back into the layer from inside its own activation call, the way an activation
        // message can arrive in the middle of a mode switch.
        if (deactivateWhileActivating) {
            Video::onAppDeactivated();
        }
        if (activates) {
            take(width, height, bpp, fullScreen);
        }
        return activates;
    }
    void shutdownDevice() override { Con::logInfo("%s shutdown", mName); }
    // Accepts any size and depth, listed in the modes or not, and leaves force and repaint out of
    // the log line. A test that expects a refusal therefore checks the layer's own rules, not the
    // device's.
    bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool force,
                       bool repaint) override {
        note("mode", width, height, bpp, fullScreen);
        take(width, height, bpp, fullScreen);
        return true;
    }
    void presentFrame() override { Con::logInfo("%s present", mName); }
    std::string getVideoDriverInfo() override { return "Fake\tDevice\t1.0\tnone"; }
    // The answer is a constant 1.0 and does not follow setGamma, so each expected gamma can be
    // worked out from 1.0 and the latest correction alone. With hasGamma off the value is still
    // written, but the result tells the caller not to use it.
    bool getGamma(F32& gamma) override {
        gamma = 1.0f;
        return hasGamma;
    }
    bool setGamma(F32 gamma) override {
        Con::logInfo("%s gamma %.2f", mName, gamma);
        return true;
    }
    bool setVerticalSync(bool on) override { return false; }

    bool activates = true;
    bool hasGamma = true;
    bool deactivateWhileActivating = false;

private:
    void note(const char* what, U32 width, U32 height, U32 bpp, bool fullScreen) {
        Con::logInfo("%s %s %ux%ux%u %s", mName, what, width, height, bpp, fullScreen ? "fs" : "w");
    }
    // Reports the new mode back to the layer. Without this step Video::getResolution and
    // isFullScreen would keep answering with the mode before the call, and the toggles, which
    // start from that state, would go wrong.
    static void take(U32 width, U32 height, U32 bpp, bool fullScreen) {
        Video::setCurrentResolution({width, height, bpp});
        Video::setFullScreen(fullScreen);
    }
};

// SetUp turns all of these on. With both devices allowed, OpenGL preferred and the preference
// already applied, a selection gets the device it asks for, so a test only changes the preferences
// it is about.
const char* const kPreferences[] = {"$pref::Video::allowOpenGL", "$pref::Video::allowD3D",
                                    "$pref::Video::preferOpenGL", "$pref::Video::appliedPref"};

// The layer keeps its devices, mode and gamma correction in static state, and the preferences are
// console variables, so both outlive a test. SetUp brings them to a known start, and each test
// then installs the fake devices it needs.
class VideoTest : public testing::Test {
protected:
    void SetUp() override {
        Video::destroyDevices();
        Video::reset();
        for (const char* name : kPreferences) {
            Con::setVariableBool(name, true);
        }
        Con::setVariableValue("$UserPref::Video::resolution", "");
        Con::setVariableBool("$Video::allowResize", true);
        // 0.5 is the neutral correction: a device whose own gamma is 1.0 is then set to 1.00 on
        // activation, the value the expected logs contain.
        Video::setGammaCorrection(0.5f);
    }
    void TearDown() override { Video::destroyDevices(); }

    // The raw pointer goes to the layer, and the fixture never deletes it. The returned pointer
    // serves to change the fake's switches and must not be used after destroyDevices, or after a
    // selection that drops the device because it is not allowed.
    FakeDevice* install(const char* name, std::vector<Resolution> modes = {}) {
        FakeDevice* device = new FakeDevice(name, modes);
        Video::addDevice(device);
        return device;
    }
    // The order matters: getDeviceList names the devices as they were added, which gives
    // "OpenGL\tD3D".
    void installBoth() {
        mOpenGL = install("OpenGL");
        mD3D = install("D3D");
    }
    // Runs script text and returns its result as a string, so a console function that answers a
    // bool is compared with "1" or "0".
    std::string evaluate(const char* text) { return Con::evaluateScript(text, false, nullptr); }

    FakeDevice* mOpenGL = nullptr;
    FakeDevice* mD3D = nullptr;
};

} // namespace

// This function and the two after it stand in for script functions the layer calls by name. Each
// logs its own name, which places the call among the device and texture lines of a captured log.
ConsoleFunction(resetCanvas, void, 1, 1, "") {
    Con::logInfo("resetCanvas");
}

ConsoleFunction(onVideoDeactivate, void, 1, 1, "") {
    Con::logInfo("onVideoDeactivate");
}

ConsoleFunction(onVideoReactivate, void, 1, 1, "") {
    Con::logInfo("onVideoReactivate");
}

TEST_F(VideoTest, SelectionFollowsTheAllowAndPreferPreferences) {
    struct Case {
        bool allowOpenGL;
        bool allowD3D;
        bool preferOpenGL;
        bool appliedPref;
        const char* requested;
        const char* activated;
        const char* devicesAfter;
        bool appliedAfter;
    };
    // In the first row OpenGL is asked for while it is neither preferred nor the preference
    // applied, so D3D is activated and appliedPref turns true. The second row differs only in
    // appliedPref being true already, and OpenGL is kept. In the fifth row OpenGL is not allowed,
    // so D3D is used whatever appliedPref says.
    const Case cases[] = {
        {true, true, false, false, "OpenGL", "D3D", "OpenGL\tD3D", true}, // D3D preferred once
        {true, true, false, true, "OpenGL", "OpenGL", "OpenGL\tD3D", true},
        {true, true, true, false, "OpenGL", "OpenGL", "OpenGL\tD3D", true},
        {true, true, false, false, "D3D", "D3D", "OpenGL\tD3D", true},
        {false, true, false, true, "OpenGL", "D3D", "D3D", true},
        {false, true, false, true, "D3D", "D3D", "D3D", true},
        // A device that is not allowed leaves the list; nothing is preferred then.
        {true, false, false, false, "D3D", "OpenGL", "OpenGL", false},
        {true, false, false, false, "OpenGL", "OpenGL", "OpenGL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.requested) + " allowOpenGL " + std::to_string(c.allowOpenGL) +
                     " allowD3D " + std::to_string(c.allowD3D) + " preferOpenGL " +
                     std::to_string(c.preferOpenGL) + " applied " + std::to_string(c.appliedPref));
        // Each row needs both devices again, because a row that disallows one of them removes it
        // from the list for good.
        Video::destroyDevices();
        installBoth();
        Con::setVariableBool("$pref::Video::allowOpenGL", c.allowOpenGL);
        Con::setVariableBool("$pref::Video::allowD3D", c.allowD3D);
        Con::setVariableBool("$pref::Video::preferOpenGL", c.preferOpenGL);
        Con::setVariableBool("$pref::Video::appliedPref", c.appliedPref);
        Con::setVariableBool("$pref::Video::fullScreen", false);
        // Started after the setup, so that it holds the lines of this one selection.
        CapturedLog log;
        EXPECT_TRUE(Video::selectDevice(c.requested, 800, 600, 32, false));
        ASSERT_NE(Video::currentDevice(), nullptr);
        EXPECT_STREQ(Video::currentDevice()->name(), c.activated);
        EXPECT_EQ(Video::getDeviceList(), c.devicesAfter);
        EXPECT_EQ(Con::getVariableBool("$pref::Video::appliedPref", false), c.appliedAfter);
        // The canvas is reset last, once a device is active.
        EXPECT_EQ(messagesOf(log).back(), "resetCanvas");
    }
}

TEST_F(VideoTest, DirectThreeDIsPreferredOnlyOnTheFirstSelection) {
    // The first selection asks for OpenGL, gets D3D and sets appliedPref. The same request made
    // again is then taken literally.
    installBoth();
    Con::setVariableBool("$pref::Video::preferOpenGL", false);
    Con::setVariableBool("$pref::Video::appliedPref", false);
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    EXPECT_STREQ(Video::currentDevice()->name(), "D3D");

    CapturedLog log;
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    EXPECT_STREQ(Video::currentDevice()->name(), "OpenGL");
    // The textures are released while the old device still exists and restored only after the new
    // one is active. Gamma follows activation, since it is set on the new device, and the canvas
    // reset closes the switch.
    const std::vector<std::string> expected = {
        "Deactivating the previous display device...",
        "TextureManager::zombify",
        "D3D shutdown",
        "Activating the OpenGL display device...",
        "OpenGL activate 800x600x32 w",
        "TextureManager::resurrect",
        "OpenGL gamma 1.00",
        "resetCanvas",
    };
    EXPECT_EQ(messagesOf(log, Con::LevelDebug), expected);
}

// The old device is shut down once, before the redirect, and a device destroyed by the
// preferences is never left current.
TEST_F(VideoTest, ARedirectedSwitchShutsTheOldDeviceDownOnce) {
    installBoth();
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    // Turned off only after OpenGL has become current, so the next selection has to remove the
    // very device it is switching away from.
    Con::setVariableBool("$pref::Video::allowOpenGL", false);
    CapturedLog log;
    ASSERT_TRUE(Video::selectDevice("OpenGL", 1024, 768, 32, true));
    EXPECT_STREQ(Video::currentDevice()->name(), "D3D");
    EXPECT_EQ(log.containing("OpenGL shutdown").size(), 1u);
    EXPECT_EQ(log.containing("TextureManager::zombify").size(), 1u);
    EXPECT_EQ(Video::getDeviceList(), "D3D");
}

TEST_F(VideoTest, ARedirectTakesTheUserResolutionAndOnlyTheDeviceThereIsStaysUsable) {
    installBoth();
    Con::setVariableBool("$pref::Video::appliedPref", false);
    Con::setVariableBool("$pref::Video::preferOpenGL", false);
    Con::setVariableValue("$UserPref::Video::resolution", "1024 768");
    Con::setVariableValue("$pref::Video::fullScreen", "");
    CapturedLog log;
    // The redirect replaces part of the request: the size becomes the user's 1024x768 instead of
    // 800x600 and the window becomes full screen, while the requested depth of 16 is passed on.
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 16, false));
    EXPECT_TRUE(logged(log, "D3D activate 1024x768x16 fs")); // "$pref::Video::fullScreen" unset

    // With no Direct3D device a preference against OpenGL cannot leave the program without one.
    Video::destroyDevices();
    install("OpenGL");
    Con::setVariableBool("$pref::Video::allowOpenGL", false);
    EXPECT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    EXPECT_STREQ(Video::currentDevice()->name(), "OpenGL");
}

TEST_F(VideoTest, UnknownNamesAndFailedActivationsAnswerFalse) {
    FakeDevice* device = install("OpenGL");
    CapturedLog log;
    // An unknown name is turned down before any device is touched: the warning is logged and no
    // device becomes current.
    EXPECT_FALSE(Video::selectDevice("Glide", 800, 600, 32, false));
    EXPECT_EQ(messagesAt(log, Con::LevelWarn),
              std::vector<std::string>{"\"Glide\" display device not found!"});
    EXPECT_EQ(evaluate("return getResolutionList(\"Glide\");"), "");
    EXPECT_EQ(evaluate("return isDeviceFullScreenOnly(\"Glide\");"), "0");

    // A known device that fails to activate also answers false, but the layer has already made it
    // current by then. The canvas is not reset, as there is no working display to draw on.
    device->activates = false;
    EXPECT_FALSE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    EXPECT_EQ(Video::currentDevice(), device); // the failed device stays current
    EXPECT_TRUE(log.containing("resetCanvas").empty());

    // With no device installed the calls below must answer false or an empty string rather than
    // reach for a current device. The pointer held in device is no longer valid from here on.
    Video::destroyDevices();
    EXPECT_FALSE(Video::setScreenMode(800, 600, 32, false));
    EXPECT_FALSE(Video::setResolution(800, 600, 32));
    EXPECT_FALSE(Video::toggleFullScreen());
    EXPECT_FALSE(Video::nextResolution());
    F32 gamma = 0;
    EXPECT_FALSE(Video::getGamma(gamma));
    EXPECT_EQ(evaluate("return getVideoDriverInfo();"), "");
}

TEST_F(VideoTest, GammaCorrectionMovesTheHardwareGammaAndRepeatsNothing) {
    install("OpenGL");
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    struct Case {
        const char* value;
        const char* gammaSet; // null: the ramp is left alone
    };
    // The rows build on each other, because the correction is kept between them. The gamma set is
    // 1.0 + 0.5 - correction: 1 gives 0.50, 0 gives 1.50 and 0.25 gives 1.25. Values are first
    // limited to 0..1, so 3 counts as 1 and -2 as 0; both equal the correction already stored, and
    // nothing is sent to the device.
    const Case cases[] = {
        {"0.5", nullptr},           {"0.5", nullptr}, {"1", "OpenGL gamma 0.50"},    {"3", nullptr},
        {"0", "OpenGL gamma 1.50"}, {"-2", nullptr},  {"0.25", "OpenGL gamma 1.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh log for each row, so a row without a gamma line is compared with an empty list.
        CapturedLog log;
        evaluate((std::string("videoSetGammaCorrection(") + c.value + ");").c_str());
        const std::vector<std::string> expected =
            c.gammaSet ? std::vector<std::string>{c.gammaSet} : std::vector<std::string>{};
        EXPECT_EQ(messagesOf(log), expected);
    }
}

TEST_F(VideoTest, WithoutAReadableGammaTheCorrectionIsOnlyStored) {
    FakeDevice* device = install("OpenGL");
    device->hasGamma = false;
    // Captured from before the selection, so the check also covers the gamma step that activation
    // normally makes.
    CapturedLog log;
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    evaluate("videoSetGammaCorrection(1);");
    EXPECT_TRUE(log.containing("gamma").empty());

    // Once the gamma can be read, the next change reaches the device without another selection:
    // 1.0 + 0.5 - 0 = 1.50.
    device->hasGamma = true;
    evaluate("videoSetGammaCorrection(0);");
    EXPECT_TRUE(logged(log, "OpenGL gamma 1.50"));
}

TEST_F(VideoTest, ResolutionStepsWalkTheModesAtTheCurrentDepth) {
    const std::vector<Resolution> modes = {
        {640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {1280, 1024, 32}, {1024, 768, 16}};
    install("OpenGL", modes);
    struct Case {
        Resolution from;
        bool next;
        bool changes;
        Resolution to;
    };
    const Case cases[] = {
        {{800, 600, 32}, true, true, {1024, 768, 32}},
        {{800, 600, 32}, false, true, {640, 480, 32}},
        {{1280, 1024, 32}, false, true, {1024, 768, 32}},
        // Nothing past the end: the last entry, here at another depth.
        {{1280, 1024, 32}, true, false, {1280, 1024, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.width) + (c.next ? " next" : " prev"));
        // Selecting the current device again activates it at the row's mode, so each row starts
        // from its own resolution and not from where the last one ended.
        ASSERT_TRUE(Video::selectDevice("OpenGL", c.from.width, c.from.height, c.from.bpp, false));
        EXPECT_EQ(Video::getResolution(), c.from);
        EXPECT_EQ(c.next ? Video::nextResolution() : Video::prevResolution(), c.changes);
        EXPECT_EQ(Video::getResolution(), c.to);
    }
}

TEST_F(VideoTest, AOneModeListStepsToThatModeAtTheSameDepth) {
    install("OpenGL", {{800, 600, 32}});
    // 640x480 is not in the list, so there is no position to step from, and the single mode is
    // taken because its depth matches.
    ASSERT_TRUE(Video::selectDevice("OpenGL", 640, 480, 32, false));
    EXPECT_TRUE(evaluate("return nextResolution();") == "1");
    EXPECT_EQ(Video::getResolution(), (Resolution{800, 600, 32}));
    // At 16 bits the only mode has the wrong depth, so the step is refused and the resolution
    // stays.
    ASSERT_TRUE(Video::selectDevice("OpenGL", 640, 480, 16, false));
    EXPECT_EQ(evaluate("return prevResolution();"), "0");
}

TEST_F(VideoTest, TheModeFunctionsOfTheScripts) {
    // 1024x768 is listed at both depths, which gives the bit-depth switch a mode to go to in
    // either direction.
    install("OpenGL", {{1280, 1024, 32}, {1024, 768, 32}, {1024, 768, 16}});
    ASSERT_TRUE(Video::selectDevice("OpenGL", 1024, 768, 32, false));
    EXPECT_EQ(evaluate("return getRes();"), "1024 768 32");
    EXPECT_EQ(evaluate("return isFullScreen();"), "0");

    CapturedLog log;
    // Refused because the selection above asked for a window. The toggle to full screen below is
    // what lets the same call succeed.
    EXPECT_EQ(evaluate("return switchBitDepth();"), "0");
    EXPECT_EQ(messagesAt(log, Con::LevelWarn),
              std::vector<std::string>{"Can only switch bit depth in full-screen mode!"});
    EXPECT_EQ(evaluate("return toggleFullScreen();"), "1");
    EXPECT_EQ(evaluate("return isFullScreen();"), "1");
    EXPECT_EQ(evaluate("return switchBitDepth();"), "1");
    EXPECT_EQ(evaluate("return getRes();"), "1024 768 16");
    EXPECT_EQ(evaluate("return switchBitDepth();"), "1");
    EXPECT_EQ(evaluate("return getRes();"), "1024 768 32");

    // A depth other than 16 or 32 keeps the current one.
    EXPECT_EQ(evaluate("return setRes(800, 600, 24);"), "1");
    EXPECT_EQ(evaluate("return getRes();"), "800 600 32");
    // 16 is one of the two accepted depths, so it is used as given, unlike the 24 above.
    EXPECT_EQ(evaluate("return setRes(800, 600, 16);"), "1");
    EXPECT_EQ(evaluate("return getRes();"), "800 600 16");
    // The last argument leaves full screen, which is why the activation further down is logged
    // with "w".
    EXPECT_EQ(evaluate("return setScreenMode(640, 480, 32, false);"), "1");
    EXPECT_EQ(evaluate("return getRes();"), "640 480 32");
    // Only a name is given, so the device is activated again with the mode in force, 640x480x32 in
    // a window.
    EXPECT_EQ(evaluate("return setDisplayDevice(\"OpenGL\");"), "1");
    EXPECT_TRUE(logged(log, "OpenGL activate 640x480x32 w"));
    EXPECT_EQ(evaluate("return getDisplayDeviceList();"), "OpenGL");
    EXPECT_EQ(evaluate("return getVideoDriverInfo();"), "Fake\tDevice\t1.0\tnone");
    EXPECT_EQ(evaluate("return setVerticalSync(true);"), "0");
}

TEST_F(VideoTest, ResolutionListsClipForTheRestOfTheRun) {
    // No device is selected in this test: the list is looked up by device name.
    install("OpenGL", {{1280, 1024, 32}, {1024, 768, 32}, {800, 600, 16}});
    Con::setVariableBool("$pref::Video::clipHigh", false);
    Con::setVariableBool("$pref::Video::only16", false);
    EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"),
              "1280 1024 32\t1024 768 32\t800 600 16");
    Con::setVariableBool("$pref::Video::clipHigh", true);
    EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"), "1024 768 32\t800 600 16");
    // Turning the preference off does not bring 1280x1024 back, because clipping removes the mode
    // from the device's own list instead of filtering the answer.
    Con::setVariableBool("$pref::Video::clipHigh", false);
    EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"), "1024 768 32\t800 600 16");
    Con::setVariableBool("$pref::Video::only16", true);
    EXPECT_EQ(evaluate("return getResolutionList(\"OpenGL\");"), "800 600 16");
    // SetUp does not touch the two clipping preferences, so this one must be turned off here or it
    // would clip the lists of later tests.
    Con::setVariableBool("$pref::Video::only16", false);
}

TEST_F(VideoTest, TheWindowSizeToggleSwapsTheTwoWindowSizes) {
    install("OpenGL");
    struct Case {
        bool allowResize;
        Resolution from;
        bool answer;
        Resolution to;
    };
    // 960x544 and 1260x714 swap with each other, and any other size, such as 800x600, goes to
    // 960x544. The depth is carried over, as the 16-bit row shows. Without allowResize the answer
    // is false and the size stays.
    const Case cases[] = {
        {false, {960, 544, 32}, false, {960, 544, 32}},
        {true, {960, 544, 32}, true, {1260, 714, 32}},
        {true, {1260, 714, 16}, true, {960, 544, 16}},
        {true, {800, 600, 32}, true, {960, 544, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.width) + (c.allowResize ? " resizable" : ""));
        ASSERT_TRUE(Video::selectDevice("OpenGL", c.from.width, c.from.height, c.from.bpp, false));
        Con::setVariableBool("$Video::allowResize", c.allowResize);
        EXPECT_EQ(Video::toggleWindowSize(), c.answer);
        EXPECT_EQ(Video::getResolution(), c.to);
    }
}

TEST_F(VideoTest, LosingActivationInFullScreenShutsTheDeviceDownUntilItComesBack) {
    install("OpenGL");
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, true));
    {
        CapturedLog log;
        Video::onAppDeactivated();
        // The scripts are told first, while the device still works. The textures are released
        // next, because they must go before the device they belong to.
        const std::vector<std::string> expected = {"onVideoDeactivate", "TextureManager::zombify",
                                                   "OpenGL shutdown"};
        EXPECT_EQ(messagesOf(log, Con::LevelDebug), expected);
    }
    {
        CapturedLog log;
        Video::onAppReactivated();
        // The device comes back in the mode it was lost in, with textures and gamma restored after
        // activation as in a normal switch. Cube maps are then dropped and built again as a last
        // step, and the canvas is not reset.
        const std::vector<std::string> expected = {
            "onVideoReactivate",
            "OpenGL activate 800x600x32 fs",
            "TextureManager::resurrect",
            "OpenGL gamma 1.00",
            "TextureManager::suspendCubeMaps",
            "TextureManager::resurrectCubeMaps",
        };
        EXPECT_EQ(messagesOf(log, Con::LevelDebug), expected);
    }
    // In a window only the scripts hear of it.
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, false));
    CapturedLog log;
    Video::onAppDeactivated();
    EXPECT_EQ(messagesOf(log), std::vector<std::string>{"onVideoDeactivate"});
}

TEST_F(VideoTest, ActivationMessagesDuringADeviceCallAreIgnored) {
    FakeDevice* device = install("OpenGL");
    device->deactivateWhileActivating = true;
    CapturedLog log;
    ASSERT_TRUE(Video::selectDevice("OpenGL", 800, 600, 32, true));
    // The script function is called on deactivation in a window as well as in full screen, so its
    // absence shows that the message was dropped entirely, not just handled as in a window.
    EXPECT_TRUE(log.containing("onVideoDeactivate").empty());
}

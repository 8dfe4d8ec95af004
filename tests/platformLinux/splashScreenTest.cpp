// The splash window on a private X server: centred and sized to its picture, an empty
// window of the default size without one, removed by closeSplash, and the command-line
// words that keep it away.
#include "platformLinux/splashScreen.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "support/tempDir.h"
#include "xvfbServer.h"

#include <gtest/gtest.h>

// After gtest: the X headers define None, Bool and Status as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Watches the splash window from outside: the splash thread draws over its own connection to a
// private Xvfb server, while the fixture's second connection searches that server's window tree. A
// test writes a picture or names a bad one, starts the splash, polls until the window is viewable,
// compares its geometry and then closes it. The splash is state of the whole process, so whatever
// a test starts must be closed before the next start. The last two tests need no server and cover
// the paths where no window appears.
struct FoundWindow {
    bool found = false;
    XWindowAttributes attributes = {};
};

// Looks only at direct children of the root, which is enough for a window that no window manager
// has put into a frame. A failed query and a missing name both come back as found == false.
FoundWindow findSplash(Display* display) {
    FoundWindow result;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Lets the server finish this connection's earlier requests before the tree is read.
    XSync(display, False);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return result;
    }
    for (unsigned i = 0; i < count && !result.found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::string(name) == "Orbly Splash") {
                result.found = XGetWindowAttributes(display, children[i], &result.attributes);
            }
            // Xlib allocates the name and the child list, and the caller has to free both with
            // XFree.
            XFree(name);
        }
    }
    XFree(children);
    return result;
}

// Asks the server until the splash thread has mapped its window (or a generous limit).
FoundWindow waitForSplash(Display* display) {
    // Only a failing run uses up the ten seconds; the loop returns at the first viewable window.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        const FoundWindow window = findSplash(display);
        if (window.found && window.attributes.map_state == IsViewable) {
            return window;
        }
        // With no descriptors to watch, poll is just a 10 ms sleep between queries.
        poll(nullptr, 0, 10);
    }
    return FoundWindow();
}

class SplashScreenTest : public testing::Test {
protected:
    // A skip or a failed assertion leaves SetUp early, yet TearDown still runs, which is why
    // mDisplay starts as null and is tested there.
    void SetUp() override {
        if (!XvfbServer::isInstalled()) {
            GTEST_SKIP() << "Xvfb is not installed";
        }
        ASSERT_FALSE(mServer.display().empty());
        mDisplay = XOpenDisplay(mServer.display().c_str());
        ASSERT_NE(mDisplay, nullptr);
        setSplashFadeMs(0);
    }
    void TearDown() override {
        // Closes before the fade time goes back to 2000, so that this close still runs with the
        // zero set in SetUp.
        closeSplash(true);
        setSplashFadeMs(2000);
        if (mDisplay) {
            XCloseDisplay(mDisplay);
        }
    }
    std::string writePicture(U32 width, U32 height) {
        GBitmap picture(width, height, false, GBitmap::RGBA);
        // RGBA takes four bytes a pixel, so 100 x 60 gives 24000 bytes; the cast wraps the
        // counter, repeating 0 to 255.
        for (U32 i = 0; i < width * height * 4; ++i) {
            picture.pixels[i] = U8(i);
        }
        const std::string path = mFolder.path() + "/splash.png";
        FileStream stream;
        EXPECT_TRUE(stream.open(path.c_str(), File::Write));
        EXPECT_TRUE(picture.savePng(stream));
        return path;
    }
    XvfbServer mServer;
    Display* mDisplay = nullptr;
    TempDir mFolder;
};

TEST_F(SplashScreenTest, PictureCentredThenGoneOnClose) {
    ASSERT_TRUE(startSplashThread(writePicture(100, 60).c_str(), mServer.display().c_str()));
    EXPECT_FALSE(startSplashThread("other.png", mServer.display().c_str())); // once per run
    const FoundWindow window = waitForSplash(mDisplay);
    ASSERT_TRUE(window.found);
    EXPECT_EQ(window.attributes.width, 100);
    EXPECT_EQ(window.attributes.height, 60);
    EXPECT_EQ(window.attributes.x, (1024 - 100) / 2); // the server's screen is 1024 x 768
    EXPECT_EQ(window.attributes.y, (768 - 60) / 2);
    EXPECT_TRUE(window.attributes.override_redirect); // no frame, not managed
    closeSplash(true);
    // Checked without polling, so closeSplash(true) may return only after the thread has ended and
    // its window is gone.
    EXPECT_FALSE(isSplashThreadRunning());
    EXPECT_FALSE(findSplash(mDisplay).found);
}

TEST_F(SplashScreenTest, MissingOrDamagedPictureGivesAnEmptyWindowThatStillCloses) {
    const std::string damaged = mFolder.path() + "/damaged.png";
    FileStream stream;
    ASSERT_TRUE(stream.open(damaged.c_str(), File::Write));
    // These eight bytes are the PNG signature with no chunk after it, so the file is recognised as
    // a PNG but holds no picture.
    stream.writeBytes(8, "\x89PNG\r\n\x1a\n");
    stream.close();
    for (const std::string& path : {mFolder.path() + "/missing.png", damaged}) {
        // The second pass also shows that a closed splash can be started again in the same
        // process.
        ASSERT_TRUE(startSplashThread(path.c_str(), mServer.display().c_str())) << path;
        const FoundWindow window = waitForSplash(mDisplay);
        ASSERT_TRUE(window.found) << path;
        EXPECT_EQ(window.attributes.width, 640);
        EXPECT_EQ(window.attributes.height, 400);
        closeSplash(true);
        EXPECT_FALSE(findSplash(mDisplay).found) << path;
    }
}

TEST(SplashWithoutDisplay, ThreadEndsAndCloseReturns) {
    // The start succeeds although no such display can be opened: the failure comes later, inside
    // the thread.
    ASSERT_TRUE(startSplashThread("none.png", ":987654"));
    closeSplash(true);
    EXPECT_FALSE(isSplashThreadRunning());
    closeSplash(true); // nothing left to close
}

TEST(SplashCommandLine, WordsThatKeepTheSplashAway) {
    const struct {
        const char* word;
        bool dedicated;
    } cases[] = {
        {"-nosplash", false}, {"-NoDisplay", false}, {"-compile", false}, {"-anything", true}};
    for (const auto& c : cases) {
        // The word stands last, directly after "-mods", and has to be noticed there too. The
        // "-anything" row shows that the dedicated flag alone is enough.
        const char* argv[] = {"program", "-mods", c.word};
        startProgramSplash(3, argv, c.dedicated);
        EXPECT_FALSE(isSplashThreadRunning()) << c.word;
        closeSplash(true);
    }
}

} // namespace

// The game window for real: under a private X server the platform layer opens the window,
// keys and clicks injected into the server arrive as input events, and closing the window
// calls "onAppCloseButton". Without a window system no window opens at all. (OpenGL through the
// offscreen driver is tested with the display device, openGLDeviceTest.cpp.)
#include "platformLinux/linuxWindow.h"
#include "platformLinux/linuxWindowInput.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "gameFixture.h"
#include "platform/inputEvent.h"
#include "platform/platformInput.h"
#include "platform/platformPump.h"
#include "platform/platformWindow.h"
#include "xvfbServer.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Both lists are filled while pumpUntil drains the queue, and its conditions read them to learn
// whether an awaited event has come.
std::vector<InputEvent> gWindowTestInputs;
std::vector<std::string> gWindowCalls;

bool captureWindowTestInput(const PlatformEvent& event) {
    gWindowTestInputs.push_back(readInputEvent(event));
    return true;
}

bool captureMouseMove(const PlatformEvent& event) {
    gWindowCalls.push_back("mouse move");
    return true;
}

Window xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL compares this version with its own to know which layout of the structure the caller was
    // built with; without it the call fails. A failure gives window 0.
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) ? info.info.x11.window : 0;
}

bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes;
    // IsViewable is stronger than mapped: all ancestors of the window must be mapped too.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The window layer started with a display chosen by the test.
class WindowPlatform : public GameInterfaceTest {
protected:
    // Does not start the platform, because the display has to be chosen first; each test starts it
    // directly or through openFocusedWindow.
    void SetUp() override {
        GameInterfaceTest::SetUp();
        // The windows here are 320 x 240, below the constrained minimum; the game's variables,
        // once registered by an earlier test of the process, switch the constraint on.
        Con::setVariableBool("$UserPref::Video::ConstrainWindowDimensions", false);
        gWindowTestInputs.clear();
        gWindowCalls.clear();
        GameInterface::setEventHandler(GameInterface::EventRoute::GlobalActionMap,
                                       captureWindowTestInput);
        GameInterface::setEventHandler(GameInterface::EventRoute::CanvasMouseMove,
                                       captureMouseMove);
    }
    void TearDown() override {
        if (mDisplay) {
            XCloseDisplay(mDisplay);
        }
        shutdownWindowsPlatform(); // before the X server goes
        // The test's own connection and the platform are both clients of this server, so it goes
        // last. It is null in tests that never started one.
        mServer.reset();
        // The environment outlives the test, so a display name left here would point the next test
        // at a server that is gone.
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        GameInterfaceTest::TearDown();
    }

    // Pumps and drains until the condition holds; a bounded wait for the window system.
    bool pumpUntil(const std::function<bool()>& condition) {
        // At most 500 rounds with 10 ms between them, about five seconds. The condition is checked
        // after pumping, so even one that is true from the start gets one full round.
        for (int round = 0; round < 500; ++round) {
            S32 exitCode = 0;
            pumpMessages(exitCode);
            mApp->drainEvents();
            if (condition()) {
                return true;
            }
            SDL_Delay(10);
        }
        return false;
    }

    // A private X server with the main window open, shown and holding the keyboard; null
    // when any of it failed.
    Display* openFocusedWindow() {
        mServer.reset(new XvfbServer);
        const std::string name = mServer->display();
        if (name.empty()) {
            return nullptr;
        }
        // SDL takes the display name from the environment when the platform starts, so this has to
        // come before initWindowsPlatform.
        setenv("DISPLAY", name.c_str(), 1);
        initWindowsPlatform(*mApp);
        if (!hasVideoDevice() || !createMainWindow(320, 240, false)) {
            return nullptr;
        }
        // A second connection, apart from SDL's, through which the tests inject input and query
        // the server.
        mDisplay = XOpenDisplay(name.c_str());
        const Window window = xWindowOf(mainSdlWindow());
        // X gives the keyboard focus only to a viewable window, so the wait for it comes before
        // the activation.
        if (!mDisplay || !pumpUntil([&] { return isViewable(mDisplay, window); })) {
            return nullptr;
        }
        reactivateMainWindow();
        return pumpUntil([] { return isMainWindowForeground(); }) ? mDisplay : nullptr;
    }

    std::unique_ptr<XvfbServer> mServer;
    // The test's own connection, closed in TearDown; it stays null when openFocusedWindow fails
    // early.
    Display* mDisplay = nullptr;
};

bool sawKey(U16 code, U8 action) {
    for (const InputEvent& event : gWindowTestInputs) {
        if (event.deviceType == InputEvent::KeyboardDevice && event.objInst == code &&
            event.action == action) {
            return true;
        }
    }
    return false;
}

// The first button event with this action, or null. The pointer goes into gWindowTestInputs, so it
// is valid only until the next pump or clear changes that list.
const InputEvent* findButton(U8 action) {
    for (const InputEvent& event : gWindowTestInputs) {
        if (event.deviceType == InputEvent::MouseDevice &&
            event.objType == InputEvent::ButtonObject && event.action == action) {
            return &event;
        }
    }
    return nullptr;
}

// Sends the message by which a window manager asks a window to close. With an empty event mask it
// goes to the client that created the window, here SDL. XFlush is needed because Xlib buffers
// requests.
void sendCloseRequest(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

// Stands in for the script function that the platform calls on a close request, and notes the
// call. The two 1s allow the function name and no further argument.
ConsoleFunction(onAppCloseButton, void, 1, 1, "") {
    gWindowCalls.push_back("onAppCloseButton");
}

TEST_F(WindowPlatform, WithoutAWindowSystemNoWindowOpens) {
    initWindowsPlatform(*mApp);
    EXPECT_FALSE(hasVideoDevice());
    // With no video device these calls return false and no window comes into being, so callers can
    // test the result.
    EXPECT_FALSE(createMainWindow(320, 240, false));
    EXPECT_FALSE(hasMainWindow());
    EXPECT_FALSE(setWindowTitle("none"));
    EXPECT_EQ(GameTest::gCalls.size(), 0u);
}

TEST_F(WindowPlatform, KeysAndClicksArriveAsInputEventsAndClosingCallsTheScripts) {
    if (!XvfbServer::isInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    Display* display = openFocusedWindow();
    ASSERT_NE(display, nullptr);
    const Window window = xWindowOf(mainSdlWindow());
    // Moves the pointer into the window before the click; -1 means the screen the pointer is on.
    // The move also produces the "mouse move" call checked below.
    XTestFakeMotionEvent(display, -1, 100, 80, CurrentTime);
    // Key codes depend on the server's keyboard map, so the code for 'a' is looked up instead of
    // fixed.
    const KeyCode a = XKeysymToKeycode(display, XK_a);
    XTestFakeKeyEvent(display, a, True, CurrentTime);
    XTestFakeKeyEvent(display, a, False, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    // The button release is the last event injected and X keeps the order, so once it is there the
    // key events and the press have arrived too.
    EXPECT_TRUE(pumpUntil([] { return findButton(InputEvent::Break) != nullptr; }));

    EXPECT_TRUE(sawKey(InputEvent::KeyA, InputEvent::Make));
    EXPECT_TRUE(sawKey(InputEvent::KeyA, InputEvent::Break));
    for (const InputEvent& event : gWindowTestInputs) {
        if (event.deviceType == InputEvent::KeyboardDevice && event.action == InputEvent::Make) {
            EXPECT_EQ(event.ascii, 'a');
            EXPECT_EQ(event.fValue, 1.0f);
        }
    }
    // Safe to hold across the checks below, because nothing pumps until the close request is sent.
    const InputEvent* press = findButton(InputEvent::Make);
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->objInst, InputEvent::Button0);
    EXPECT_EQ(press->fValue, 1.0f);
    EXPECT_NE(std::find(gWindowCalls.begin(), gWindowCalls.end(), "mouse move"),
              gWindowCalls.end());

    sendCloseRequest(display, window);
    EXPECT_TRUE(pumpUntil([] {
        return std::find(gWindowCalls.begin(), gWindowCalls.end(), "onAppCloseButton") !=
               gWindowCalls.end();
    }));
    EXPECT_TRUE(hasMainWindow()); // the scripts decide
}

TEST_F(WindowPlatform, ALockedMouseReportsItsMovesAsAxesAndGoesBackToTheCentre) {
    if (!XvfbServer::isInstalled()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    Display* display = openFocusedWindow();
    ASSERT_NE(display, nullptr);
    Con::evaluateScript("lockMouse(true);", false, nullptr);
    ASSERT_TRUE(isMouseLocked());
    // One round of pumping takes in what opening the window and locking the mouse left queued, so
    // the lists can then be cleared.
    ASSERT_TRUE(pumpUntil([] { return true; }));
    gWindowTestInputs.clear();
    gWindowCalls.clear();
    // Five to the right of the centre with y unchanged, so the expected result is one X axis event
    // with the value 5 and no Y event.
    XTestFakeMotionEvent(display, -1, 165, 120, CurrentTime); // the centre is (160, 120)
    XFlush(display);
    ASSERT_TRUE(pumpUntil([] {
        // Runs once in each round, after the pump and the drain, so a move is read before the
        // pointer is put back.
        recentreLockedMouse();
        return !gWindowTestInputs.empty();
    }));
    ASSERT_EQ(gWindowTestInputs.size(), 1u);
    EXPECT_EQ(gWindowTestInputs[0].deviceType, InputEvent::MouseDevice);
    EXPECT_EQ(gWindowTestInputs[0].objType, InputEvent::XAxis);
    EXPECT_EQ(gWindowTestInputs[0].action, InputEvent::Move);
    EXPECT_EQ(gWindowTestInputs[0].fValue, 5.0f);
    EXPECT_TRUE(gWindowCalls.empty()); // no mouse-move events while locked
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    // The move back is requested over SDL's connection and asked about over the test's own, so the
    // answer may lag and is polled for.
    ASSERT_TRUE(pumpUntil([&] {
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y,
                      &mask);
        return rootX == 160 && rootY == 120;
    }));
    Con::evaluateScript("lockMouse(false);", false, nullptr);
    EXPECT_FALSE(isMouseLocked());
}

// The splash thread: its own X connection and window, a wake-up pipe for the close
// request, and a stepped fade through the window manager's opacity property.
#include "platformLinux/splashScreen.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/vector.h"
#include "dgl/gBitmap.h"
#include "platform/platformString.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Runs a splash window on a thread of its own, so it keeps painting while the program is busy
// starting. startSplashThread creates a SplashThread record and launches runSplash, which opens a
// SplashWindow and sleeps until X events or a byte in the wake-up pipe arrive. closeSplash takes
// the record out of gSplash, writes that byte, and then either joins the thread and frees the
// record or detaches it. gSplashMutex guards gSplash, while the record's own mutex guards done.
constexpr U32 DefaultWidth = 640;
constexpr U32 DefaultHeight = 400;
// The fade time is divided evenly: 2000 ms over 20 steps gives 100 ms a step.
constexpr U32 FadeSteps = 20;
// Longer than the default fade, so a waiting closeSplash normally sees it end. A fade set above
// this limit outlasts the wait, and the thread is detached.
constexpr auto CloseWaitLimit = std::chrono::milliseconds(5000);

// Shared by the splash thread and closeSplash, so it lives on the heap. It may be deleted only
// after the thread is joined; a detached thread still uses it.
struct SplashThread {
    std::thread thread;
    // The thread polls [0]; closeSplash writes to [1].
    int wakeFds[2] = {-1, -1};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

std::mutex gSplashMutex;
SplashThread* gSplash = nullptr; // the running splash, or null
std::atomic<U32> gFadeMs{2000};
// Cleared by closeSplash, not by the thread, so it stays true after a splash that ended by itself
// until closeSplash is called.
std::atomic<bool> gRunning{false};

// The picture as X wants it: 32-bit pixels, alpha premultiplied, blue in the low byte.
Vector<U32> screenPixels(const GBitmap& picture) {
    Vector<U32> pixels;
    pixels.setSize(picture.width * picture.height);
    for (U32 y = 0; y < picture.height; ++y) {
        for (U32 x = 0; x < picture.width; ++x) {
            const U8* source =
                picture.pixels + (size_t(y) * picture.width + x) * picture.bytesPerPixel;
            const U32 alpha = picture.bytesPerPixel == 4 ? source[3] : 255;
            // Worked example: 200, 100, 50 with alpha 128 becomes 100, 50, 25, and the pixel is
            // 0x80643219. A picture without alpha uses 255, which leaves its colours unchanged.
            const U32 red = source[0] * alpha / 255;
            const U32 green = source[1] * alpha / 255;
            const U32 blue = source[2] * alpha / 255;
            pixels[size_t(y) * picture.width + x] = alpha << 24 | red << 16 | green << 8 | blue;
        }
    }
    return pixels;
}

class SplashWindow {
public:
    bool open(const char* displayName, const GBitmap* picture) {
        mDisplay = XOpenDisplay(displayName);
        if (!mDisplay) {
            Con::logWarning("Splash: cannot open the display %s", displayName ? displayName : "");
            return false;
        }
        const int screen = DefaultScreen(mDisplay);
        const Window root = RootWindow(mDisplay, screen);
        XVisualInfo visual = {};
        // A 32-bit visual lets the picture's alpha reach the screen. With the default visual the
        // window still works, but without transparency per pixel.
        const bool translucent = XMatchVisualInfo(mDisplay, screen, 32, TrueColor, &visual);
        if (!translucent) {
            visual.visual = DefaultVisual(mDisplay, screen);
            visual.depth = DefaultDepth(mDisplay, screen);
        }
        mWidth = picture ? picture->width : DefaultWidth;
        mHeight = picture ? picture->height : DefaultHeight;
        const int screenWidth = DisplayWidth(mDisplay, screen);
        const int screenHeight = DisplayHeight(mDisplay, screen);
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True; // no frame, no task-bar entry, above the rest
        // A window whose visual or depth differs from its parent's needs its own colormap and an
        // explicit border pixel; the inherited defaults would make XCreateWindow fail with
        // BadMatch.
        attributes.colormap = XCreateColormap(mDisplay, root, visual.visual, AllocNone);
        attributes.border_pixel = 0;
        attributes.background_pixel = 0;
        attributes.event_mask = ExposureMask;
        mColormap = attributes.colormap;
        // The casts to int keep the centring signed: a 2560-pixel picture on a 1920-pixel screen
        // starts at -320, where unsigned arithmetic would wrap.
        mWindow = XCreateWindow(
            mDisplay, root, (screenWidth - int(mWidth)) / 2, (screenHeight - int(mHeight)) / 2,
            mWidth, mHeight, 0, visual.depth, InputOutput, visual.visual,
            CWOverrideRedirect | CWColormap | CWBorderPixel | CWBackPixel | CWEventMask,
            &attributes);
        XStoreName(mDisplay, mWindow, "Orbly Splash");
        mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
        // screenPixels makes four bytes per pixel, which suits these two depths. At another depth
        // no image is made, and paint leaves the background as it is.
        if (picture && (visual.depth == 24 || visual.depth == 32)) {
            mPixels = screenPixels(*picture);
            mImage = XCreateImage(mDisplay, visual.visual, visual.depth, ZPixmap, 0,
                                  reinterpret_cast<char*>(mPixels.data()), mWidth, mHeight, 32,
                                  int(mWidth * 4));
        }
        // Set before the window is mapped, so that an empty window never has to appear opaque
        // first.
        setOpacity(picture ? 1.0f : 0.0f); // without a picture: fully transparent
        XMapRaised(mDisplay, mWindow);
        XFlush(mDisplay);
        return true;
    }

    // Also runs after a failed open, when there is no display to release anything on. The
    // connection is closed last because the calls before it need it.
    ~SplashWindow() {
        if (!mDisplay) {
            return;
        }
        if (mImage) {
            // XDestroyImage would otherwise free memory that it did not allocate.
            mImage->data = nullptr; // the pixels belong to mPixels
            XDestroyImage(mImage);
        }
        if (mGc) {
            XFreeGC(mDisplay, mGc);
        }
        if (mWindow) {
            XDestroyWindow(mDisplay, mWindow);
        }
        if (mColormap) {
            XFreeColormap(mDisplay, mColormap);
        }
        XCloseDisplay(mDisplay);
    }

    // Valid only after open has succeeded, since it reads the display.
    int connection() const { return ConnectionNumber(mDisplay); }

    void handleEvents() {
        // Empties Xlib's own queue completely. Events already read into it no longer make the
        // socket readable, so any left behind could wait there while poll sleeps.
        while (XPending(mDisplay)) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            // Expose events come in runs that count down to 0. paint redraws the whole picture, so
            // once at the end of a run is enough.
            if (event.type == Expose && event.xexpose.count == 0) {
                paint();
            }
        }
    }

    void setOpacity(F32 opacity) {
        const Atom property = XInternAtom(mDisplay, "_NET_WM_WINDOW_OPACITY", False);
        // The factor is a double because a 32-bit float would round it up to 4294967296, one too
        // many for the property. Xlib takes format-32 data as longs, even where a long has 64
        // bits. The opacity must lie between 0 and 1.
        const unsigned long value = (unsigned long)(opacity * 4294967295.0);
        XChangeProperty(mDisplay, mWindow, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
        XFlush(mDisplay);
    }

private:
    void paint() {
        if (mImage) {
            XPutImage(mDisplay, mWindow, mGc, mImage, 0, 0, 0, 0, mWidth, mHeight);
            XFlush(mDisplay);
        }
    }

    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Colormap mColormap = 0;
    GC mGc = nullptr;
    XImage* mImage = nullptr;
    Vector<U32> mPixels;
    U32 mWidth = 0;
    U32 mHeight = 0;
};

// Waits for the close request while painting; then fades out and ends.
void runSplash(SplashThread* splash, std::string picturePath, std::string displayName) {
    GBitmap picture;
    const bool hasPicture = loadSplashPicture(picturePath.c_str(), picture);
    {
        // The inner scope destroys the window and closes its connection before done is set, so a
        // closeSplash that sees done knows the window is gone. If the window cannot open, the
        // thread goes straight to that end.
        SplashWindow window;
        if (window.open(displayName.empty() ? nullptr : displayName.c_str(),
                        hasPicture ? &picture : nullptr)) {
            pollfd waits[2] = {{splash->wakeFds[0], POLLIN, 0}, {window.connection(), POLLIN, 0}};
            // Opening the window may already have pulled events into Xlib's queue, which poll
            // would not report.
            window.handleEvents();
            while (true) {
                // A signal merely interrupts the wait and the loop goes on; another error ends it.
                if (poll(waits, 2, -1) < 0 && errno != EINTR) {
                    break;
                }
                if (waits[0].revents) {
                    break;
                }
                window.handleEvents();
            }
            // A fade time under 20 ms gives 0, so the steps run without a pause.
            const U32 stepMs = gFadeMs / FadeSteps;
            for (U32 step = 1; hasPicture && step <= FadeSteps; ++step) {
                // Step 5 gives 0.75 and step 20 gives 0. Without a picture the window is
                // transparent from the start, so the loop is skipped.
                window.setOpacity(1.0f - F32(step) / FadeSteps);
                poll(&waits[1], 1, int(stepMs)); // the fade's pace; input only cuts it short
                window.handleEvents();
            }
        }
    }
    // Changing done under the mutex keeps closeSplash from missing the notification between its
    // test and its wait.
    std::lock_guard<std::mutex> lock(splash->mutex);
    splash->done = true;
    splash->ended.notify_all();
}

} // namespace

bool loadSplashPicture(const char* path, GBitmap& picture) {
    FileStream stream;
    if (!stream.open(path, File::Read)) {
        Con::logInfo("Splash: no picture %s", path);
        return false;
    }
    // screenPixels reads three or four bytes per pixel, so pictures in other formats are turned
    // away here.
    if (!picture.loadPng(stream) || (picture.bytesPerPixel != 3 && picture.bytesPerPixel != 4)) {
        Con::logWarning("Splash: cannot read the picture %s", path);
        return false;
    }
    return true;
}

bool startSplashThread(const char* picturePath, const char* displayName) {
    // Held for the whole start, so two callers cannot both find gSplash null. The record stays
    // there even after the thread ends by itself, and a new start is refused until closeSplash.
    std::lock_guard<std::mutex> lock(gSplashMutex);
    if (gSplash) {
        return false;
    }
    SplashThread* splash = new SplashThread;
    // The pipe must exist before the thread starts, because the thread polls it.
    if (pipe(splash->wakeFds) != 0) {
        delete splash;
        return false;
    }
    gSplash = splash;
    gRunning = true;
    splash->thread = std::thread(runSplash, splash, std::string(picturePath ? picturePath : ""),
                                 std::string(displayName ? displayName : ""));
    return true;
}

void closeSplash(bool wait) {
    SplashThread* splash = nullptr;
    {
        std::lock_guard<std::mutex> lock(gSplashMutex);
        splash = gSplash;
        // Taking the record out under the lock gives it to one caller: a second closeSplash finds
        // null and returns.
        gSplash = nullptr;
    }
    if (!splash) {
        return;
    }
    const char wake = 1;
    // The byte stays in the pipe until read, so a request made before the thread reaches its poll
    // is not lost.
    if (write(splash->wakeFds[1], &wake, 1) != 1) {
        Con::logWarning("Splash: cannot ask the splash to close");
    }
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(splash->mutex);
        if (wait) {
            // The predicate covers a thread that finished before the wait began, and wake-ups
            // without cause. Without wait, done is just sampled once.
            splash->ended.wait_for(lock, CloseWaitLimit, [splash] { return splash->done; });
        }
        ended = splash->done;
    }
    if (!ended) {
        // Still fading or stuck in the window system: let it finish on its own. Killing a
        // thread mid-call could leave the X library's locks held. The record is left too.
        splash->thread.detach();
        gRunning = false;
        return;
    }
    // done is set shortly before the thread returns. join covers that remainder, so the pipe and
    // the mutex are no longer in use when they go.
    splash->thread.join();
    close(splash->wakeFds[0]);
    close(splash->wakeFds[1]);
    delete splash;
    gRunning = false;
}

bool isSplashThreadRunning() {
    return gRunning;
}

void setSplashFadeMs(U32 milliseconds) {
    gFadeMs = milliseconds;
}

void startProgramSplash(S32 argc, const char** argv, bool dedicated) {
    if (dedicated) {
        return;
    }
    // Starts at 1 to skip the program's own name. A word must match in full, but its case does not
    // matter.
    for (S32 i = 1; i < argc; ++i) {
        for (const char* word : {"-nosplash", "-nodisplay", "-compile"}) {
            if (stringCompareNoCase(argv[i], word) == 0) {
                return;
            }
        }
    }
    char program[1024];
    // readlink adds no NUL, so one byte is kept free for the terminator written below.
    const ssize_t length = readlink("/proc/self/exe", program, sizeof(program) - 1);
    if (length <= 0) {
        return;
    }
    program[length] = '\0';
    std::string folder(program);
    // Keeps the final slash: "/opt/game/demo" becomes "/opt/game/", and the picture's name can be
    // appended directly.
    folder.erase(folder.find_last_of('/') + 1);
    startSplashThread((folder + SplashPictureName).c_str());
}

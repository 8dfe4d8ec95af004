// The generic plug-in window: attaching to the browser's window, its messages, the
// scriptable object and the tear-down.
#include "pluginWnd.h"

#include "browserFuncs.h"
#include "pluginScriptObject.h"
#include "sysString.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {

// The control asks for a page with this message; registered when the library loads.
const U32 gLaunchMessage = WindowSystem::registerWindowMessage("VURudero LaunchWebpage2D");

// A message the control's window sends up that must not reach the browser.
constexpr U32 SwallowedMessage = 1526;

// Only web pages are opened; other schemes (file:, javascript:) could run or reveal
// things outside the page.
bool isWebAddress(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 ||
           strncasecmp(url.c_str(), "https://", 8) == 0;
}

} // namespace

U32 launchMessage() {
    return gLaunchMessage;
}

CPluginWnd::CPluginWnd(NPP instance) : mInstance(instance) {
    WindowSystem::createNamedEvent("MQ_NeedAcceleratorHook", true, true);
}

CPluginWnd::~CPluginWnd() {
    browserReleaseObject(mScriptable);
}

WindowHandle CPluginWnd::handleOf(const NPWindow& window) {
    return static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(window.window));
}

bool CPluginWnd::attachWindow(const NPWindow* window) {
    if (!window || mAttached || mAttaching) {
        return false;
    }
    mAttaching = true;
    mWindow = handleOf(*window);
    mPreviousTarget = WindowSystem::subclassWindow(mWindow, this);
    const bool hosted = mPreviousTarget && hostControl(*window);
    mAttaching = false;
    mAttached = hosted;
    return hosted;
}

void CPluginWnd::onDestroy() {
    unhostControl();
    if (mPreviousTarget) {
        WindowSystem::subclassWindow(mWindow, mPreviousTarget);
        mPreviousTarget = nullptr;
    }
    mAttached = false;
}

NPObject* CPluginWnd::scriptableObject() {
    if (!mScriptable) {
        mScriptable = createPluginScriptObject(mInstance);
        if (!mScriptable) {
            return nullptr;
        }
    }
    return browserRetainObject(mScriptable);
}

intptr_t CPluginWnd::windowProc(WindowHandle window, U32 message, uintptr_t wParam,
                                intptr_t lParam) {
    if (message == SwallowedMessage) {
        return 0;
    }
    if (message != gLaunchMessage) {
        return defaultProc(window, message, wParam, lParam);
    }
    openLaunchedPage(lParam);
    const intptr_t answer = defaultProc(window, message, wParam, lParam);
    // Freed after the normal processing, so that it never sees a freed string.
    freeSysString(reinterpret_cast<SysChar*>(lParam));
    return answer;
}

void CPluginWnd::openLaunchedPage(intptr_t lParam) {
    if (lParam == 0) {
        return;
    }
    const std::string url = sysStringToNarrow(reinterpret_cast<const SysChar*>(lParam));
    if (!isWebAddress(url)) {
        std::fprintf(stderr, "CPluginWnd::openLaunchedPage: not a web address: %s\n",
                     url.c_str());
        return;
    }
    browserGetURL(mInstance, url.c_str(), "_blank");
}

intptr_t CPluginWnd::defaultProc(WindowHandle window, U32 message, uintptr_t wParam,
                                 intptr_t lParam) {
    return mPreviousTarget ? mPreviousTarget->windowProc(window, message, wParam, lParam) : 0;
}

// Message boxes. With a display the window system shows a real box; without one (and until
// the window layer starts) the text goes to the log and to standard error, and the box
// answers at once.
#include "platform/platformMessageBox.h"

#include "core/log.h"
#include "platform/platformSplash.h"
#include "platformLinux/linuxWindow.h"

#include <cstdio>

namespace {
void reportBox(const char* title, const char* text) {
    title = title ? title : "";
    text = text ? text : "";
    Con::logWarning("%s: %s", title, text);
    std::fprintf(stderr, "%s: %s\n", title, text);
}
} // namespace

void showInfoMessageBox(const char* title, const char* text) {
    closeSplash(true); // a box must not be hidden behind the splash
    bool accepted = false;
    if (!showWindowMessageBox(WindowBoxButtons::Ok, title, text, accepted)) {
        reportBox(title, text);
    }
}

bool askOkCancel(const char* title, const char* text) {
    closeSplash(true); // a box must not be hidden behind the splash
    bool accepted = false;
    if (showWindowMessageBox(WindowBoxButtons::OkCancel, title, text, accepted)) {
        return accepted;
    }
    reportBox(title, text);
    return true;
}

bool askRetryCancel(const char* title, const char* text) {
    closeSplash(true); // a box must not be hidden behind the splash
    bool accepted = false;
    if (showWindowMessageBox(WindowBoxButtons::RetryCancel, title, text, accepted)) {
        return accepted;
    }
    reportBox(title, text);
    return false;
}

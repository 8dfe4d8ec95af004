// Message boxes. The window layer shows real boxes once a display exists; until then
// (and always without one) the text goes to the log and to standard error, and the box
// answers at once.
#include "platform/platformMessageBox.h"

#include "core/log.h"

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
    reportBox(title, text);
}

bool askOkCancel(const char* title, const char* text) {
    reportBox(title, text);
    return true;
}

bool askRetryCancel(const char* title, const char* text) {
    reportBox(title, text);
    return false;
}

// Routing of assertion reports to the installed handler.
#include "platform/platformAssert.h"

#include "platform/platformString.h"

namespace {
PlatformAssert* gAssertHandler = nullptr;
}

const char* assertKindName(U32 kind) {
    static const char* const names[] = {"Unknown", "Fatal-ISV", "Fatal", "Warning"};
    // The names stand in AssertKind order; a new kind needs its name here and a higher bound.
    return kind < 4 ? names[kind] : names[0];
}

void reportAssert(U32 kind, const char* file, U32 line, const char* message) {
    // With no handler installed even a fatal kind is only printed, and control returns to the
    // caller.
    if (gAssertHandler) {
        gAssertHandler->process(kind, file, line, message);
        return;
    }
    stdoutPrintf("\n%s: (%s @ %ld) %s\n", assertKindName(kind), file ? file : "",
                 static_cast<long>(line), message ? message : "");
}

void installAssertHandler() {
    if (!gAssertHandler) {
        gAssertHandler = new PlatformAssert();
    }
}

void removeAssertHandler() {
    delete gAssertHandler;
    // Null sends later reports to standard output and makes a second removal harmless.
    gAssertHandler = nullptr;
}

bool isAssertBeingProcessed() {
    return gAssertHandler && gAssertHandler->processing();
}

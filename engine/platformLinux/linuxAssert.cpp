// The assertion handler: logs the report, asks the user, and ends the process.
#include "platform/platformAssert.h"

#include "console/consoleStartup.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platform/platformDebug.h"
#include "platform/platformMessageBox.h"
#include "platform/platformString.h"
#include "platform/platformUtil.h"

void PlatformAssert::process(U32 kind, const char* file, U32 line, const char* message) {
    mProcessing = true;
    const char* name = assertKindName(kind);
    file = file ? file : "";
    message = message ? message : "";
    // Reports are logged only while the console runs; a warning then ends here.
    bool consoleActive = Con::isActive();
    if (kind == AssertWarning) {
        if (consoleActive) {
            Con::logWarningIn(Con::LogSystem::Assert, "%s: (%s @ %ld) %s", name, file,
                              static_cast<long>(line), message);
        }
        mProcessing = false;
        return;
    }
    if (consoleActive) {
        Con::logErrorIn(Con::LogSystem::Assert, "%s: (%s @ %ld) %s", name, file,
                        static_cast<long>(line), message);
    }
    if (Con::getVariableBool("$FP::DisableAsserts", false)) {
        forceExit(1); // unattended runs end at once, without a box
    }
    char title[2048];
    formatBuffer(title, sizeof(title), "%s: (%s @ %ld)", name, file, static_cast<long>(line));
    bool retry = askUser(title, message, kind == AssertFatal);
    if (retry && isDebuggerAttached()) {
        debugBreak();
        mProcessing = false;
        return;
    }
    forceExit(1);
}

bool PlatformAssert::askUser(const char* title, const char* message, bool allowRetry) {
    if (allowRetry) {
        return askRetryCancel(title, message);
    }
    showInfoMessageBox(title, message);
    return false;
}

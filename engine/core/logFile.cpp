// The log-file controls over the console's file logger.
#include "core/logFile.h"

#include "core/consoleLogger.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace Con {
namespace {

// Keeps at most one file logger, created on demand, and a console logger that it does not own. The
// log name is read only when the file logger is created, so setLogName has to come before the
// first setLogMode that turns logging on.
char* gLogName = nullptr;
ConsoleFileLogger* gLogFileLogger = nullptr;
BaseLogger* gConsoleLogger = nullptr;

// The logger stays in gLogFileLogger even when start fails, so a later setLogMode goes to its
// setMode instead of creating a second one.
bool createLogFileLogger(S32 mode) {
    const char* name = gLogName ? gLogName : DefaultLogFileName;
    gLogFileLogger = new ConsoleFileLogger(name, mode == FileLogger::Append);
    gLogFileLogger->setAllLevels(LevelInfo);
    return gLogFileLogger->start();
}

} // namespace

void setLogName(const char* name) {
    if (gLogName) {
        logInfo("cannot call setLogName more than once!\n");
        return;
    }
    gLogName = stringDuplicate(name, __FILE__, __LINE__);
}

bool setLogMode(S32 mode) {
    if (gLogFileLogger) {
        return gLogFileLogger->setMode(mode);
    }
    if (mode < FileLogger::Disabled || mode > FileLogger::Overwrite) {
        logErrorIn(LogSystem::Logging, "Con::setLogMode: invalid log mode %d", mode);
        return false;
    }
    // Disabling while no logger exists succeeds without creating one.
    return mode == FileLogger::Disabled || createLogFileLogger(mode);
}

void setLogLevel(U32 level) {
    if (gLogFileLogger) {
        gLogFileLogger->setAllLevels(level);
    }
    if (gConsoleLogger) {
        gConsoleLogger->setAllLevels(level);
    }
}

void setConsoleLogger(BaseLogger* logger) {
    gConsoleLogger = logger;
}

ConsoleFileLogger* getLogFileLogger() {
    return gLogFileLogger;
}

void shutDownLogFile() {
    // Clearing both pointers lets a name and a mode be set afresh afterwards.
    delete gLogFileLogger;
    gLogFileLogger = nullptr;
    memoryFree(gLogName);
    gLogName = nullptr;
}

} // namespace Con

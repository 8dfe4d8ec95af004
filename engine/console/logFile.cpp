// The log-file controls over the console's file logger, and the console loggers' objects.
#include "console/logFile.h"

#include "console/consoleLogger.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace Con {
namespace {

// Keeps two loggers, one created here and one handed in, and passes name, mode and level changes
// on to them. The name must be set before the first mode that enables logging, because it is read
// only when the file logger is created. A level change reaches only the loggers present at that
// moment. Registration as script objects does not change who deletes them: shutdown deletes the
// file logger, while the console logger is only forgotten.
char* gLogName = nullptr;
ConsoleFileLogger* gLogFileLogger = nullptr;
ConsoleLogger* gConsoleLogger = nullptr;

bool createLogFileLogger(S32 mode) {
    const char* name = gLogName ? gLogName : DefaultLogFileName;
    // The pointer is stored before start() runs, so a logger whose start fails stays in place and
    // later modes go to it.
    gLogFileLogger = new ConsoleFileLogger(name, mode == FileLogger::Append);
    gLogFileLogger->setAllLevels(LevelInfo);
    return gLogFileLogger->start();
}

void registerNamed(SimObject* object, const char* name) {
    if (object && !object->isProperlyAdded()) {
        object->addToSimNamed(name);
    }
}

// Unregistered, not deleted: the console owns the object.
void unregister(SimObject* object) {
    if (object && object->isProperlyAdded()) {
        object->removeFromSim();
    }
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
    // Disabled succeeds here without creating a logger.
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

void setConsoleLogger(ConsoleLogger* logger) {
    gConsoleLogger = logger;
}

ConsoleLogger* getConsoleLogger() {
    return gConsoleLogger;
}

ConsoleFileLogger* getLogFileLogger() {
    return gLogFileLogger;
}

void shutDownLogFile() {
    ConsoleFileLogger* logger = gLogFileLogger;
    // Cleared before the delete, so the destructor's call to forgetConsoleLogger finds no match
    // and getLogFileLogger cannot return a half-destroyed object.
    gLogFileLogger = nullptr;
    delete logger;
    memoryFree(gLogName);
    gLogName = nullptr;
}

void forgetConsoleLogger(const BaseLogger* logger) {
    if (logger && logger == gLogFileLogger) {
        gLogFileLogger = nullptr;
    }
    if (logger && logger == gConsoleLogger) {
        gConsoleLogger = nullptr;
    }
}

void registerLoggerObjects() {
    registerNamed(gLogFileLogger, "Log");
    registerNamed(gConsoleLogger, "Console");
}

void unregisterLoggerObjects() {
    unregister(gLogFileLogger);
    unregister(gConsoleLogger);
}

} // namespace Con

// The console loggers: attaching to the logging core, and the log file's run header.
#include "console/consoleLogger.h"

#include "console/logFile.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

namespace {
constexpr U32 RunHeaderSize = 128;
}

ConsoleLogger::ConsoleLogger() {
    Con::attachLogger(this);
}

ConsoleLogger::~ConsoleLogger() {
    // Detaching comes first, while the object is still whole; the base destructor runs only after
    // this body.
    Con::detachLogger(this);
    Con::forgetConsoleLogger(this);
}

ConsoleFileLogger::ConsoleFileLogger(const char* fileName, bool append)
    : FileLogger(fileName, append, true) {
    // The limit is set before attaching, so it already holds when the first logged line can
    // arrive.
    setMaxSizeBytes(MaxSizeBytes);
    Con::attachLogger(this);
}

ConsoleFileLogger::~ConsoleFileLogger() {
    Con::detachLogger(this);
    Con::forgetConsoleLogger(this);
}

void ConsoleFileLogger::writeRunHeader() {
    LocalTime now;
    currentLocalTime(now);
    char header[RunHeaderSize];
    // With a four-digit year the line takes at most 57 characters, well inside the buffer.
    formatBuffer(header, sizeof(header),
                 "//-------------------------- %d/%d/%d -- %02d:%02d:%02d -----", now.month,
                 now.monthDay, now.year, now.hour, now.minute, now.second);
    writeText(header);
}

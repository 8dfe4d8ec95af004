// The console's own two loggers: the memory logger behind the console's scroll-back and
// the file logger that writes the log file. Both attach to the logging core while they live.
// They have no script classes of their own: scripts see them as "Logger" and "FileLogger".
// Whoever deletes one (the console, or a script deleting "Log"), the console forgets it.
#pragma once

#include "console/fileLogger.h"
#include "console/logger.h"

class ConsoleLogger : public Logger {
public:
    ConsoleLogger();
    ~ConsoleLogger() override;
};

// Always backs up the previous file when started, and again whenever the file passes
// MaxSizeBytes, so that a flood of lines cannot fill the disk.
class ConsoleFileLogger : public FileLogger {
public:
    static constexpr U32 MaxSizeBytes = 64u * 1024u * 1024u;

    ConsoleFileLogger(const char* fileName, bool append);
    ~ConsoleFileLogger() override;

    // One line "//-------------------------- m/d/yyyy -- hh:mm:ss -----" of the local time.
    virtual void writeRunHeader();
};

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

// Always backs up the previous file when started.
class ConsoleFileLogger : public FileLogger {
public:
    ConsoleFileLogger(const char* fileName, bool append);
    ~ConsoleFileLogger() override;

    // One line "//-------------------------- m/d/yyyy -- hh:mm:ss -----" of the local time.
    virtual void writeRunHeader();
};

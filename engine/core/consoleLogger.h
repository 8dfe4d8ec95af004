// The console's own two loggers: the memory logger behind the console's scroll-back and
// the file logger that writes the log file. Both attach to the logging core while they live.
#pragma once

#include "core/fileLogger.h"
#include "core/logger.h"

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

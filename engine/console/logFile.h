// The console's log file controls (its name, mode and level, and the file logger that
// writes it) and the console's two loggers as the script objects "Log" and "Console".
// Called by console start-up, game start, exit and shutdown on the main thread.
#pragma once

#include "platform/types.h"

class BaseLogger;
class ConsoleFileLogger;
class ConsoleLogger;

namespace Con {

constexpr const char* DefaultLogFileName = "console.log";

// Only the first name counts; later calls log a notice and change nothing.
void setLogName(const char* name);
// 0 disabled, 1 append, 2 overwrite. The first mode other than 0 creates the log-file
// logger on the log name (DefaultLogFileName when none was set), with every level info,
// and starts it; later modes go to that logger. False for an unknown mode or a file that
// cannot be opened.
bool setLogMode(S32 mode);
// Every system level of the log-file logger and of the console logger, where they exist.
void setLogLevel(U32 level);
// The console's memory logger behind its scroll-back, whose levels setLogLevel also sets;
// null for none (and while the console is stopped).
void setConsoleLogger(ConsoleLogger* logger);
ConsoleLogger* getConsoleLogger();
// Null until a mode other than 0 was set.
ConsoleFileLogger* getLogFileLogger();
// Deletes the log-file logger (closing the file) and forgets the log name.
void shutDownLogFile();
// Run by the console loggers' destructors: a logger deleted by anyone else (a script
// deleting "Log") is no longer used or deleted again.
void forgetConsoleLogger(const BaseLogger* logger);

// Game start: the log-file logger is registered as "Log" and the console logger as
// "Console", where they exist. Exit: both are unregistered again, before the object tree
// goes; the console keeps them until it stops.
void registerLoggerObjects();
void unregisterLoggerObjects();

} // namespace Con

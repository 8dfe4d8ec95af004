// The console's log file controls: its name, mode and level, and the file logger that
// writes it. Called by console start-up and shutdown on the main thread.
#pragma once

#include "platform/types.h"

class BaseLogger;
class ConsoleFileLogger;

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
// The console's memory logger, whose levels setLogLevel also sets; null for none.
void setConsoleLogger(BaseLogger* logger);
// Null until a mode other than 0 was set.
ConsoleFileLogger* getLogFileLogger();
// Deletes the log-file logger (closing the file) and forgets the log name.
void shutDownLogFile();

} // namespace Con

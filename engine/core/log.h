// The logging core: every diagnostic line of the program has a level and a set of
// system bits, is formatted once (with an optional time, level and system prefix) and is
// handed to every attached consumer, which filters by level and system itself.
#pragma once

#include "platform/types.h"

#include <cstdarg>

class BaseLogger;

namespace Con {

enum LogLevel : U32 {
    LevelNone = 0,
    LevelCrit = 1,
    LevelError = 2,
    LevelWarn = 3,
    LevelInfo = 4,
    LevelDebug = 5,
    LevelUnknown = 6, // only in the table; no message carries it
};

// System bits, bit 0 upward; a message's systems value may combine several.
namespace LogSystem {
enum : U32 {
    General = 0x1,
    Assert = 0x2,
    Script = 0x4,
    Gui = 0x8,
    Network = 0x10,
    Admin = 0x20,
    Communication = 0x40,
    Initialization = 0x80,
    Logging = 0x100,
    Render = 0x200,
    Conversation = 0x400,
    Login = 0x800,
    Roles = 0x1000,
    Aim = 0x2000,
    Browser = 0x4000,
    Sound = 0x8000,
    Wardrobe = 0x10000,
    Relations = 0x20000,
    Adverts = 0x40000,
    Ecommerce = 0x80000,
    Inventory = 0x100000,
    Screenshot = 0x200000,
    Threads = 0x400000,
    Media = 0x800000,
    Security = 0x1000000,
    Games = 0x2000000,
    Analytic = 0x4000000,
    // The value named "all": the assert, gui and network bits, not a mask of every bit.
    All = 0x1a,
};
} // namespace LogSystem

constexpr U32 LogSystemCount = 27;
constexpr U32 LogLineBufferSize = 16384;

// One logged line as consumers receive it.
struct LogLine {
    U32 level;
    U32 systems;
    const char* text;
};

typedef void (*LogConsumer)(const LogLine* line, void* userData);

void _printf(U32 level, U32 systems, const char* format, va_list arguments, bool withPrefix);

void logPlain(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
void logMessage(U32 level, U32 systems, const char* format, ...) ENV_PRINTF_FORMAT(3, 4);
void logDebugIn(U32 systems, const char* format, ...) ENV_PRINTF_FORMAT(2, 3);
void logInfoIn(U32 systems, const char* format, ...) ENV_PRINTF_FORMAT(2, 3);
void logWarningIn(U32 systems, const char* format, ...) ENV_PRINTF_FORMAT(2, 3);
void logErrorIn(U32 systems, const char* format, ...) ENV_PRINTF_FORMAT(2, 3);
void logDebug(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
void logInfo(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
void logWarning(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);
void logError(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);

// The three-letter label of a level; "<und!>" (and an error line) for an unknown one.
const char* logLevelName(U32 level);
// The label of the highest set system bit; "General" for 0.
const char* logSystemLabel(U32 systems);
// "script|gui" and the like: the bit set of the named systems (names ignore case).
U32 parseLogSystems(const char* text);
// Looks one system name up ignoring case ("all" included); false when there is none.
bool findLogSystem(const char* name, U32& systems);
// Looks a level up by name ignoring case (all seven rows); false when there is none.
bool findLogLevel(const char* name, U32& level);
// findLogLevel for a script argument: an unknown name is reported as
// "Invalid log level in '<caller>': <name>" (error, script system).
bool findLogLevelArgument(const char* name, const char* caller, U32& level);
// The name of a level or a system bit row, for the script listings.
const char* logLevelRowName(U32 row);
const char* logSystemRowName(U32 row);

// Time stamp modes: 0 none, 1 date and time, 2 date, time and milliseconds, 3 time with
// milliseconds.
void formatTimeStamp(char* buffer, U32 size, S32 mode);
void setLogTimeStampMode(S32 mode);
S32 getLogTimeStampMode();

// While script tracing is on, lines are indented three blanks per script call frame.
void setLogTraceIndent(U32 frames);

// The running script's call stack as text, for lines logged below the script engine that
// name the script behind them. The console installs the describer; until then, and on
// threads that run no script, the text is "(no scope)".
typedef void (*CallStackTextFunction)(char* buffer, U32 size);
void setCallStackTextFunction(CallStackTextFunction function);
void callStackText(char* buffer, U32 size);

void attachLogConsumer(LogConsumer consumer, void* userData);
void detachLogConsumer(LogConsumer consumer, void* userData);
// A logger as a consumer: it receives every line through its logToFirstMatch.
void attachLogger(BaseLogger* logger);
void detachLogger(BaseLogger* logger);

} // namespace Con

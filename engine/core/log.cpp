// The logging core: level and system tables, line formatting under one lock, and the
// list of consumers every line is handed to.
#include "core/log.h"

#include "core/baseLogger.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <atomic>

namespace Con {
namespace {

// Turns a printf-style message into one line and hands it to each attached consumer on the calling
// thread. The variadic functions pass their arguments through logWith to _printf, which checks
// them, then builds indent, prefix and message in one shared buffer. The tables serve both
// directions: values to labels for the prefix, and names to values for parsing. Because the next
// line overwrites the buffer, a consumer must copy any text it wants to keep.
struct LogRow {
    U32 value;
    const char* name;
    const char* label;
};

// The last row can be found by name, but _printf refuses its value 6.
const LogRow kLevelRows[] = {
    {LevelNone, "none", "---"},   {LevelCrit, "crit", "Crt"},  {LevelError, "error", "Err"},
    {LevelWarn, "warn", "Wrn"},   {LevelInfo, "info", "Inf"},  {LevelDebug, "debug", "Dbg"},
    {LevelUnknown, "unknown", "Ukn"},
};

// Rows 0..26 are the system bits in order; the last row is the name "all".
const LogRow kSystemRows[] = {
    {LogSystem::General, "general", "General"},
    {LogSystem::Assert, "assert", "Assert "},
    {LogSystem::Script, "script", "Script "},
    {LogSystem::Gui, "gui", "GUI    "},
    {LogSystem::Network, "network", "Network"},
    {LogSystem::Admin, "admin", "Admin  "},
    {LogSystem::Communication, "communication", "Comm   "},
    {LogSystem::Initialization, "initialization", "Init   "},
    {LogSystem::Logging, "logging", "Logging"},
    {LogSystem::Render, "render", "Render "},
    {LogSystem::Conversation, "conversation", "Convers"},
    {LogSystem::Login, "login", "Login  "},
    {LogSystem::Roles, "roles", "Roles  "},
    {LogSystem::Aim, "aim", "AIM    "},
    {LogSystem::Browser, "browser", "Browser"},
    {LogSystem::Sound, "sound", "Sound  "},
    {LogSystem::Wardrobe, "wardrobe", "Wardrbe"},
    {LogSystem::Relations, "relations", "Relate "},
    {LogSystem::Adverts, "adverts", "Adverts"},
    {LogSystem::Ecommerce, "ecommerce", "Commrce"},
    {LogSystem::Inventory, "inventory", "Invntry"},
    {LogSystem::Screenshot, "screenshot", "Scrnsht"},
    {LogSystem::Threads, "threads", "Threads"},
    {LogSystem::Media, "media", "Media  "},
    {LogSystem::Security, "security", "Securty"},
    {LogSystem::Games, "games", "Games"},
    {LogSystem::Analytic, "analytic", "Anlytic"},
    {LogSystem::All, "all", "All    "},
};

constexpr U32 kLevelRowCount = sizeof(kLevelRows) / sizeof(kLevelRows[0]);
constexpr U32 kSystemRowCount = sizeof(kSystemRows) / sizeof(kSystemRows[0]);
constexpr U32 kTimeStampBufferSize = 128;
// Bits 0 to 26, or 0x7ffffff. _printf refuses a message with any higher bit.
constexpr U32 kValidSystemBits = (1u << LogSystemCount) - 1;

struct ConsumerEntry {
    LogConsumer consumer;
    void* userData;
};

// The state below is only touched with the log mutex held.
char gLineBuffer[LogLineBufferSize];
char gTimeStampBuffer[kTimeStampBufferSize];
Vector<ConsumerEntry> gConsumers;
S32 gTimeStampMode = 1;
U32 gTraceIndentFrames = 0;

// Installed once at start-up (static initialisation), read by any thread that logs.
std::atomic<CallStackTextFunction> gCallStackText{nullptr};

// Created on first use and never destroyed, so threads and static destructors may log
// at any time.
Mutex& logMutex() {
    static Mutex* mutex = new Mutex();
    return *mutex;
}

// Holds the log mutex for a scope, so early returns release it too. The same thread must be able
// to lock it again, because _printf reports bad arguments by logging while it holds the lock.
class LogLock {
public:
    LogLock() { logMutex().lock(true); }
    ~LogLock() { logMutex().unlock(); }
};

// Writes three blanks per traced call frame and returns the new length: 2 frames from length 0
// give 6. The bound keeps one byte for the NUL, so deep nesting cannot run past the buffer.
U32 appendIndent(U32 length) {
    U32 blanks = gTraceIndentFrames * 3;
    while (blanks-- > 0 && length + 1 < LogLineBufferSize) {
        gLineBuffer[length++] = ' ';
    }
    gLineBuffer[length] = '\0';
    return length;
}

U32 appendPrefix(U32 length, U32 level, U32 systems) {
    const char* levelLabel = logLevelName(level);
    const char* systemLabel = logSystemLabel(systems);
    formatTimeStamp(gTimeStampBuffer, kTimeStampBufferSize, gTimeStampMode);
    char* at = gLineBuffer + length;
    U32 room = LogLineBufferSize - length;
    if (gTimeStampBuffer[0]) {
        formatBuffer(at, room, "[%s][%s][%s] ", gTimeStampBuffer, levelLabel, systemLabel);
    } else {
        formatBuffer(at, room, "[%s][%s] ", levelLabel, systemLabel);
    }
    // Measures the whole line, since the message has to start on the NUL that ends the prefix.
    return stringLength(gLineBuffer);
}

// The void pointer must have been made from a BaseLogger*, as attachLogger does, for the cast back
// to be valid.
void passLineToLogger(const LogLine* line, void* logger) {
    static_cast<BaseLogger*>(logger)->logToFirstMatch(*line);
}

void logWith(U32 level, U32 systems, bool withPrefix, const char* format, va_list arguments) {
    _printf(level, systems, format, arguments, withPrefix);
}

} // namespace

// A refused message is not delivered; an error line goes out in its place through a nested call,
// which goes no deeper because its own level and system bits are valid. Consumers run with the
// lock held, so a slow one holds up every other thread that logs.
void _printf(U32 level, U32 systems, const char* format, va_list arguments, bool withPrefix) {
    LogLock lock;
    if (level > LevelDebug) {
        logErrorIn(LogSystem::Logging, "Invalid log level in Con::_printf: %d", level);
        return;
    }
    if (systems & ~kValidSystemBits) {
        logErrorIn(LogSystem::Logging, "Undefined log flags specified in Con::_printf: %x",
                   systems);
        return;
    }
    gLineBuffer[0] = '\0';
    // formatTimeStamp leaves the buffer alone for a mode it does not know; without this reset the
    // previous line's time would appear again.
    gTimeStampBuffer[0] = '\0';
    U32 length = appendIndent(0);
    if (withPrefix) {
        length = appendPrefix(length, level, systems);
    }
    formatBufferV(gLineBuffer + length, LogLineBufferSize - length, format ? format : "",
                  arguments);
    LogLine line{level, systems, gLineBuffer};
    for (U32 i = 0; i < gConsumers.size(); ++i) {
        gConsumers[i].consumer(&line, gConsumers[i].userData);
    }
}

#define CON_LOG_WRAPPER(name, level, systems, withPrefix)                                      \
    void name(const char* format, ...) {                                                       \
        va_list arguments;                                                                     \
        va_start(arguments, format);                                                           \
        logWith(level, systems, withPrefix, format, arguments);                                \
        va_end(arguments);                                                                     \
    }

#define CON_LOG_WRAPPER_IN(name, level)                                                        \
    void name(U32 systems, const char* format, ...) {                                          \
        va_list arguments;                                                                     \
        va_start(arguments, format);                                                           \
        logWith(level, systems, true, format, arguments);                                      \
        va_end(arguments);                                                                     \
    }

// A line without the prefix still gets the trace indent, which _printf adds in either case.
CON_LOG_WRAPPER(logPlain, LevelNone, LogSystem::All, false)
CON_LOG_WRAPPER(logDebug, LevelDebug, LogSystem::General, true)
CON_LOG_WRAPPER(logInfo, LevelInfo, LogSystem::General, true)
CON_LOG_WRAPPER(logWarning, LevelWarn, LogSystem::General, true)
CON_LOG_WRAPPER(logError, LevelError, LogSystem::General, true)
CON_LOG_WRAPPER_IN(logDebugIn, LevelDebug)
CON_LOG_WRAPPER_IN(logInfoIn, LevelInfo)
CON_LOG_WRAPPER_IN(logWarningIn, LevelWarn)
CON_LOG_WRAPPER_IN(logErrorIn, LevelError)

void logMessage(U32 level, U32 systems, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    logWith(level, systems, true, format, arguments);
    va_end(arguments);
}

const char* logLevelName(U32 level) {
    for (const LogRow& row : kLevelRows) {
        if (row.value == level) {
            return row.label;
        }
    }
    // The error level has a row of its own, so the nested call cannot end up here again.
    logErrorIn(LogSystem::Logging, "no log enum entry for %d!", level);
    return "<und!>";
}

const char* logSystemLabel(U32 systems) {
    // The mask keeps the index within rows 0 to 26. For 0x1a, which is bits 1, 3 and 4, the
    // highest is 4 and the label is "Network"; the "all" row is never chosen here.
    S32 highest = floorLog2(systems & kValidSystemBits);
    return kSystemRows[highest < 0 ? 0 : highest].label;
}

// Works on a private copy because it writes NULs into the text. For "script| gui" the pieces give
// 0x4 and 0x8, so the result is 0xc. An unknown name is reported and adds nothing while the others
// still count; an empty string is one empty piece, so it is reported too.
U32 parseLogSystems(const char* text) {
    if (!text) {
        return 0;
    }
    char* copy = stringDuplicate(text, __FILE__, __LINE__);
    U32 result = 0;
    char* piece = copy;
    while (piece) {
        char* bar = stringFindChar(piece, '|');
        if (bar) {
            *bar = '\0';
        }
        char* word = piece;
        while (*word && isSpaceChar(static_cast<U8>(*word))) {
            ++word;
        }
        // The name ends at the first blank and the rest of the piece is ignored: "gui x" counts as
        // gui.
        char* wordEnd = word;
        while (*wordEnd && !isSpaceChar(static_cast<U8>(*wordEnd))) {
            ++wordEnd;
        }
        // Put back after the lookup so that the error line can show the whole piece.
        char saved = *wordEnd;
        *wordEnd = '\0';
        U32 systems = 0;
        const bool found = findLogSystem(word, systems);
        result |= systems;
        *wordEnd = saved;
        if (!found) {
            logErrorIn(LogSystem::Script, "Invalid log system constant: %s", piece);
        }
        piece = bar ? bar + 1 : nullptr;
    }
    memoryFree(copy);
    return result;
}

// Writes systems only on a match; parseLogSystems relies on this when it ORs in its zero after a
// miss.
bool findLogSystem(const char* name, U32& systems) {
    for (const LogRow& row : kSystemRows) {
        if (name && stringCompareNoCase(row.name, name) == 0) {
            systems = row.value;
            return true;
        }
    }
    return false;
}

bool findLogLevel(const char* name, U32& level) {
    for (const LogRow& row : kLevelRows) {
        if (name && stringCompareNoCase(row.name, name) == 0) {
            level = row.value;
            return true;
        }
    }
    return false;
}

bool findLogLevelArgument(const char* name, const char* caller, U32& level) {
    if (findLogLevel(name, level)) {
        return true;
    }
    logErrorIn(LogSystem::Script, "Invalid log level in '%s': %s", caller, name ? name : "");
    return false;
}

const char* logLevelRowName(U32 row) {
    return row < kLevelRowCount ? kLevelRows[row].name : nullptr;
}

const char* logSystemRowName(U32 row) {
    return row < kSystemRowCount ? kSystemRows[row].name : nullptr;
}

// Mode 0 gives an empty string without reading the clock. In mode 3, five past nine with 7 seconds
// and 42 milliseconds reads "09:05:07.042".
void formatTimeStamp(char* buffer, U32 size, S32 mode) {
    if (!buffer || size == 0) {
        return;
    }
    if (mode == 0) {
        buffer[0] = '\0';
        return;
    }
    LocalTime now;
    currentLocalTime(now);
    switch (mode) {
    case 1:
        formatBuffer(buffer, size, "%d/%d/%02d %02d:%02d:%02d", now.month, now.monthDay,
                     now.year, now.hour, now.minute, now.second);
        break;
    case 2:
        formatBuffer(buffer, size, "%d/%d/%02d %02d:%02d:%02d.%03d", now.month, now.monthDay,
                     now.year, now.hour, now.minute, now.second, now.milliseconds);
        break;
    case 3:
        formatBuffer(buffer, size, "%02d:%02d:%02d.%03d", now.hour, now.minute, now.second,
                     now.milliseconds);
        break;
    default:
        break;
    }
}

void setLogTimeStampMode(S32 mode) {
    LogLock lock;
    gTimeStampMode = mode;
}

S32 getLogTimeStampMode() {
    LogLock lock;
    return gTimeStampMode;
}

void setLogTraceIndent(U32 frames) {
    LogLock lock;
    gTraceIndentFrames = frames;
}

void setCallStackTextFunction(CallStackTextFunction function) {
    gCallStackText.store(function);
}

void callStackText(char* buffer, U32 size) {
    // Must come first: further down, size - 1 would wrap round for 0.
    if (size == 0) {
        return;
    }
    // Loaded once, so the pointer tested is the pointer called even if another thread installs a
    // new one in between.
    CallStackTextFunction describe = gCallStackText.load();
    if (describe) {
        describe(buffer, size);
        return;
    }
    stringCopyN(buffer, "(no scope)", size);
    buffer[size - 1] = '\0';
}

// There is no check for duplicates: the same pair attached twice gets each line twice.
void attachLogConsumer(LogConsumer consumer, void* userData) {
    LogLock lock;
    gConsumers.pushBack(ConsumerEntry{consumer, userData});
}

// Both values must match, since all loggers share passLineToLogger and differ only in userData.
// One call removes one entry, and an unknown pair changes nothing. Taking the lock waits out a
// line being delivered on another thread, so the removed entry is no longer being called there on
// return.
void detachLogConsumer(LogConsumer consumer, void* userData) {
    LogLock lock;
    for (U32 i = 0; i < gConsumers.size(); ++i) {
        if (gConsumers[i].consumer == consumer && gConsumers[i].userData == userData) {
            gConsumers.eraseAt(i);
            return;
        }
    }
}

void attachLogger(BaseLogger* logger) {
    attachLogConsumer(&passLineToLogger, logger);
}

void detachLogger(BaseLogger* logger) {
    detachLogConsumer(&passLineToLogger, logger);
}

} // namespace Con

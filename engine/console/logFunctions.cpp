// Script functions over the logging core.
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Lets scripts write log messages and ask for the level and system names. Message text goes to the
// logging core as the argument of a fixed "%s" format, so percent signs in script text print as
// they are. The name lists are built on the first request and kept in two file-wide pointers, and
// each call returns a fresh copy.
typedef void (*SystemsLogger)(U32 systems, const char* format, ...);

// "echo", "warn" and "error": an optional systems argument, then the text.
void logWithOptionalSystems(SystemsLogger logger, S32 argc, const char** argv) {
    U32 systems = Con::LogSystem::General;
    const char* text = argv[1];
    // The count includes the function name, so 3 means that systems came before the text.
    if (argc == 3) {
        systems = Con::parseLogSystems(argv[1]);
        text = argv[2];
    }
    // The logger reads a private copy, so the message does not depend on the argument storage
    // while logging runs.
    char* copy = stringDuplicate(text, __FILE__, __LINE__);
    logger(systems, "%s", copy);
    memoryFree(copy);
}

// The names of rows 0..count-1, joined by blanks, built once and kept.
const char* joinedRowNames(char*& cache, const char* (*rowName)(U32), U32 count) {
    if (!cache) {
        // Starts at 1 for the terminator, and each name adds its length and one blank. Names of 1
        // and 2 letters give 1 + 2 + 3 = 6, one byte more than the joined text needs.
        U32 total = 1;
        for (U32 row = 0; row < count; ++row) {
            total += stringLength(rowName(row)) + 1;
        }
        cache = static_cast<char*>(ENV_ALLOC(total));
        // The appends need a terminated string to start from.
        cache[0] = '\0';
        for (U32 row = 0; row < count; ++row) {
            if (row > 0) {
                stringAppend(cache, " ");
            }
            stringAppend(cache, rowName(row));
        }
    }
    char* result = Con::allocReturnString(stringLength(cache) + 1);
    stringCopy(result, cache);
    return result;
}

char* gLevelNames = nullptr;
char* gSystemNames = nullptr;

} // namespace

ConsoleFunction(print, void, 2, 2, "") {
    Con::logPlain("%s", argv[1]);
}

ConsoleFunction(log, void, 4, 4, "") {
    U32 systems = Con::parseLogSystems(argv[1]);
    U32 level = 0;
    // An unrecognised level ends the call with the message unlogged.
    if (!Con::findLogLevelArgument(argv[2], "log", level)) {
        return;
    }
    Con::logMessage(level, systems, "%s", argv[3]);
}

ConsoleFunction(echo, void, 2, 3, "") {
    logWithOptionalSystems(Con::logInfoIn, argc, argv);
}

ConsoleFunction(warn, void, 2, 3, "") {
    logWithOptionalSystems(Con::logWarningIn, argc, argv);
}

ConsoleFunction(error, void, 2, 3, "") {
    logWithOptionalSystems(Con::logErrorIn, argc, argv);
}

ConsoleFunction(logLevels, const char*, 1, 1, "") {
    // Levels 0..5; "unknown" is not a level a message can have.
    return joinedRowNames(gLevelNames, Con::logLevelRowName, Con::LevelDebug + 1);
}

ConsoleFunction(subsystems, const char*, 1, 1, "") {
    return joinedRowNames(gSystemNames, Con::logSystemRowName, Con::LogSystemCount);
}

ConsoleFunction(setLogTimeStamp, void, 2, 2, "") {
    Con::setLogTimeStampMode(stringToInt(argv[1]));
}

ConsoleFunction(breakpoint, void, 1, 1, "") {}
ConsoleFunction(assertWarn, void, 2, 2, "") {}
ConsoleFunction(assertWarnBreak, void, 2, 2, "") {}
ConsoleFunction(assertFatal, void, 2, 2, "") {}

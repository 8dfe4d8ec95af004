// Command-line options of the log file.
#include "console/logOptions.h"

#include "console/consoleVariables.h"
#include "console/logFile.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace Con {

namespace {

// Collects the log settings from the command line first and applies them only after the whole line
// has been read. A bad mode or level stops the scan, and then none of the settings is applied,
// though the argument marks already made remain. Because one set of options is filled throughout,
// a repeated option overrides the earlier one.
struct LogOptions {
    const char* name = DefaultLogFileName;
    S32 mode = 2;
    U32 level = LevelInfo;
};

void markArgument(S32 index, bool used) {
    char name[32];
    // Argument 3 becomes the script variable "Game::argUsed3".
    formatBuffer(name, sizeof(name), "Game::argUsed%d", index);
    setVariableValue(name, used ? "1" : "0");
}

bool parseMode(const char* value, S32& mode) {
    if (stringCompare(value, "0") == 0 || stringCompareNoCase(value, "disabled") == 0) {
        mode = 0;
    } else if (stringCompare(value, "1") == 0 || stringCompareNoCase(value, "append") == 0) {
        mode = 1;
    } else if (stringCompare(value, "2") == 0 || stringCompareNoCase(value, "overwrite") == 0) {
        mode = 2;
    } else {
        return false;
    }
    return true;
}

// A number 0..5, or a level name when the text is no number; reports -1 for an unknown
// name and the number itself when it is out of range.
bool parseLevel(const char* value, U32& level, S32& reported) {
    S32 number = stringToInt(value);
    // Zero is ambiguous, since text that is no number also converts to 0. Only the exact text "0"
    // counts as level 0; "00" is looked up as a name.
    if (number == 0 && stringCompare(value, "0") != 0) {
        reported = -1;
        return findLogLevel(value, level);
    }
    reported = number;
    if (number < 0 || number > 5) {
        return false;
    }
    level = static_cast<U32>(number);
    return true;
}

// Reads the value of option argv[index]; false when start-up must fail.
bool readOption(S32 argc, const char** argv, S32 index, LogOptions& options) {
    const char* option = argv[index];
    bool hasValue = index + 1 < argc;
    const char* value = hasValue ? argv[index + 1] : nullptr;
    markArgument(index, true);
    if (stringCompareNoCase(option, "-log") == 0) {
        if (hasValue && value[0]) {
            options.name = value;
            markArgument(index + 1, true);
        } else {
            // A missing or empty name keeps the default and start-up goes on, while a missing mode
            // or level makes it fail.
            logInfo("no log name specified\n");
        }
        return true;
    }
    // The caller passes only the three log options, so whatever is neither "-log" nor "-logMode"
    // is "-logLevel".
    bool isMode = stringCompareNoCase(option, "-logMode") == 0;
    if (!hasValue) {
        logInfo(isMode ? "no log mode specified\n" : "no log level specified\n");
        return false;
    }
    markArgument(index + 1, true);
    if (isMode) {
        if (!parseMode(value, options.mode)) {
            // Takes back the mark set above, so a rejected value counts as unused.
            markArgument(index + 1, false);
            logInfo("invalid log mode: %s\n", value);
            return false;
        }
        return true;
    }
    S32 reported = 0;
    if (!parseLevel(value, options.level, reported)) {
        markArgument(index + 1, false);
        logInfo("invalid log level: %d\n", reported);
        return false;
    }
    return true;
}

bool isLogOption(const char* word) {
    return stringCompareNoCase(word, "-log") == 0 || stringCompareNoCase(word, "-logMode") == 0 ||
           stringCompareNoCase(word, "-logLevel") == 0;
}

} // namespace

bool applyLogOptions(S32 argc, const char** argv) {
    LogOptions options;
    for (S32 index = 0; index < argc;) {
        if (!isLogOption(argv[index])) {
            ++index;
            continue;
        }
        if (!readOption(argc, argv, index, options)) {
            return false;
        }
        // Steps over the value too, so it is never tested as an option itself. After a final
        // "-log" the index passes argc and the loop ends.
        index += 2;
    }
    // The order matters: setting the mode creates the logger with the name known by then and puts
    // its levels at info, so the chosen level must come last.
    setLogName(options.name);
    setLogMode(options.mode);
    setLogLevel(options.level);
    return true;
}

} // namespace Con

// Script functions over the resource manager and the working folder, and the script call
// stack text of the manager's missing-file lines.
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/scriptEvalState.h"
#include "core/log.h"
#include "core/resManager.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

constexpr U32 ExcludedDirectoryBufferSize = 512;
constexpr U32 PatternExpressionBufferSize = 1024;

// Only the main thread runs script; the loader thread has no script stack to describe.
void describeScriptStack(char* buffer, U32 size) {
    if (!gEvalState.onMainThread()) {
        stringCopyN(buffer, "(no scope)", size);
        buffer[size - 1] = '\0';
        return;
    }
    Con::getCallStackString(-1, buffer, static_cast<S32>(size));
}

struct CallStackTextInstaller {
    CallStackTextInstaller() { ResManager::setCallStackTextFunction(describeScriptStack); }
};
const CallStackTextInstaller gCallStackTextInstaller;

// The text from start up to the first separator (or the end), cut to fit buffer.
const char* copyPiece(const char* start, const char* separators, char* buffer, U32 size) {
    const U32 length = stringSpanNotIn(start, separators);
    const U32 kept = length < size - 1 ? length : size - 1;
    memoryCopy(buffer, start, kept);
    buffer[kept] = '\0';
    return start + length;
}

// Total size of the entries below directory matching any "|"-separated pattern.
U32 sumOfPatterns(ResManager& manager, const char* directory, const char* patterns) {
    U32 total = 0;
    char pattern[PatternExpressionBufferSize];
    char expression[PatternExpressionBufferSize];
    for (const char* cursor = patterns;;) {
        cursor = copyPiece(cursor, "|", pattern, sizeof(pattern));
        if (pattern[0]) {
            if (directory[0]) {
                formatBuffer(expression, sizeof(expression), "%s/%s", directory, pattern);
            } else {
                stringCopy(expression, pattern);
            }
            total += manager.totalSizeOfMatches(expression);
        }
        if (!*cursor) {
            return total;
        }
        ++cursor;
    }
}

bool refusePath(const char* function, const char* path) {
    if (ResManager::isWritablePath(path)) {
        return false;
    }
    Con::logError("%s: refused path '%s'", function, path);
    return true;
}

} // namespace

ConsoleFunction(locateFile, bool, 2, 2, "") {
    ResManager* manager = ResManager::get();
    return manager && manager->findWithCacheFallback(argv[1]) != nullptr;
}

ConsoleFunction(addFile, bool, 2, 2, "") {
    ResManager* manager = ResManager::get();
    return manager && manager->addFile(argv[1]);
}

ConsoleFunction(rescanDir, void, 2, 2, "") {
    if (ResManager* manager = ResManager::get()) {
        manager->scanDirectory(argv[1]);
    }
}

ConsoleFunction(removeFile, bool, 2, 2, "") {
    ResManager* manager = ResManager::get();
    return manager && manager->removeFile(argv[1]);
}

ConsoleFunction(dumpKnownFiles, void, 1, 1, "") {
    if (ResManager* manager = ResManager::get()) {
        manager->dumpKnownFiles();
    }
}

// Despite its name, a total of file sizes: the entries below the directory matching the
// patterns, less those below each excluded sub-directory. Sizes add modulo 2^32.
ConsoleFunction(getDirPatternsCRC, S32, 3, 4, "") {
    ResManager* manager = ResManager::get();
    if (!manager || argc < 4) {
        return 0;
    }
    U32 total = sumOfPatterns(*manager, argv[1], argv[3]);
    char excluded[ExcludedDirectoryBufferSize];
    for (const char* cursor = argv[2]; *cursor;) {
        cursor = copyPiece(cursor, "\t\n", excluded, sizeof(excluded));
        if (excluded[0]) {
            total -= sumOfPatterns(*manager, excluded, argv[3]);
        }
        if (*cursor) {
            ++cursor;
        }
    }
    return static_cast<S32>(total);
}

ConsoleFunction(purgeResources, void, 1, 1, "") {
    if (ResManager* manager = ResManager::get()) {
        manager->purgeAll();
    }
}

ConsoleFunction(dumpResourceMetrics, void, 1, 1, "") {
    if (ResManager* manager = ResManager::get()) {
        manager->dumpResourceMetrics();
    }
}

ConsoleFunction(getWorkingDirectory, const char*, 1, 1, "") {
    return getWorkingDirectory();
}

// Both paths must stay inside the working folder.
ConsoleFunction(fileCopy, bool, 3, 3, "") {
    if (refusePath("fileCopy", argv[1]) || refusePath("fileCopy", argv[2])) {
        return false;
    }
    makeDirectoryPath(argv[2]);
    return copyFile(argv[1], argv[2]);
}

ConsoleFunction(getVirtualStoreDir, const char*, 1, 1, "") {
    return getVirtualStoreDir();
}

// Script functions over files: questions about known files and files on disk, file-name
// parts, checksums and wildcard iteration through the resource manager.
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

constexpr U32 ExpandedPathSize = 1024;

// One expansion buffer for every file function; script runs on the main thread only.
char gExpandedPath[ExpandedPathSize];

// The one iteration of findFirstFile and findNextFile; null starts a new one.
ResourceObject* gFindToken = nullptr;

// The path with "~/" and "./" expanded; null when it cannot be.
const char* expandPath(const char* path) {
    return Con::resolveScriptPath(gExpandedPath, sizeof(gExpandedPath), path) ? gExpandedPath
                                                                              : nullptr;
}

bool isKnownFile(const char* path) {
    ResManager* manager = ResManager::get();
    return path && manager && manager->findEntry(path) != nullptr;
}

const char* copyToReturnBuffer(const char* text, U32 length) {
    char* buffer = Con::allocReturnString(length + 1);
    memoryCopy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// The text after the last "/", or all of it.
const char* namePart(const char* path) {
    const char* slash = stringFindLastChar(path, '/');
    return slash ? slash + 1 : path;
}

// The next match of the running iteration, as a result text; empty when there is none.
const char* nextMatch(const char* pattern) {
    ResManager* manager = ResManager::get();
    char* path = nullptr;
    if (!pattern || !manager || !manager->findMatch(pattern, &path, &gFindToken)) {
        return "";
    }
    const char* result = copyToReturnBuffer(path, stringLength(path));
    memoryFree(path);
    return result;
}

} // namespace

ConsoleFunction(isFile, bool, 2, 2, "") {
    return isKnownFile(expandPath(argv[1]));
}

// A script counts as present when only its compiled form is known.
ConsoleFunction(scriptExists, bool, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    if (!path) {
        return false;
    }
    // Room for every expanded path and the suffix, so no name is cut into another.
    char compiled[ExpandedPathSize + 4];
    stringConcat(compiled, sizeof(compiled), path, ".dso", nullptr);
    return isKnownFile(path) || isKnownFile(compiled);
}

// Only paths inside the working folder are looked at, so scripts cannot probe the rest of
// the disk.
ConsoleFunction(platformIsFile, bool, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    return path && ResManager::isWritablePath(path) && isRegularFile(path);
}

// A file that does not exist yet counts as writeable, a folder or other entry that is no
// file does not; nothing is created.
ConsoleFunction(isWriteableFileName, bool, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    if (!path || !ResManager::isWritablePath(path)) {
        return false;
    }
    FileStream stream;
    if (!stream.open(path, File::Read)) {
        return !getFileTimes(path, nullptr, nullptr);
    }
    stream.close();
    return stream.open(path, File::ReadWrite);
}

ConsoleFunction(getFileCRC, S32, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    ResManager* manager = ResManager::get();
    U32 crc = 0;
    if (!path || !manager || !manager->getCRC(path, crc, InitialCrc)) {
        return -1;
    }
    return static_cast<S32>(crc);
}

// The last "." is searched in the whole text, directories included.
ConsoleFunction(fileExt, const char*, 2, 2, "") {
    const char* dot = stringFindLastChar(argv[1], '.');
    return dot ? copyToReturnBuffer(dot, stringLength(dot)) : "";
}

ConsoleFunction(fileBase, const char*, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    if (!path) {
        return "";
    }
    const char* name = namePart(path);
    const char* dot = stringFindLastChar(name, '.');
    return copyToReturnBuffer(name, dot ? U32(dot - name) : stringLength(name));
}

ConsoleFunction(fileName, const char*, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    if (!path) {
        return "";
    }
    const char* name = namePart(path);
    return copyToReturnBuffer(name, stringLength(name));
}

ConsoleFunction(filePath, const char*, 2, 2, "") {
    const char* path = expandPath(argv[1]);
    const char* slash = path ? stringFindLastChar(path, '/') : nullptr;
    return slash ? copyToReturnBuffer(path, U32(slash - path)) : "";
}

ConsoleFunction(findFirstFile, const char*, 2, 2, "") {
    gFindToken = nullptr;
    return nextMatch(expandPath(argv[1]));
}

ConsoleFunction(findNextFile, const char*, 2, 2, "") {
    return nextMatch(expandPath(argv[1]));
}

// Leaves the iteration at its end: findNextFile then finds nothing until findFirstFile.
ConsoleFunction(getFileCount, S32, 2, 2, "") {
    gFindToken = nullptr;
    ResManager* manager = ResManager::get();
    S32 count = 0;
    char* path = nullptr;
    while (manager && manager->findMatch(argv[1], &path, &gFindToken)) {
        memoryFree(path);
        ++count;
    }
    return count;
}

ConsoleFunction(setEchoFileLoads, void, 2, 2, "") {
    if (ResManager* manager = ResManager::get()) {
        manager->setEchoFileLoads(stringToBool(argv[1]));
    }
}

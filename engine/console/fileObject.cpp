// FileObject, its script methods and the script function "deleteFile".
#include "console/fileObject.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/streamToEnd.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"

// Gives scripts one object that either reads or writes a text file. Reading loads the whole file
// through the resource manager, and each line call then moves a position through that buffer;
// writing goes line by line to a stream. Both ways of opening first close what was open, so a
// failed open still loses the earlier file. Script methods such as readLine forward to the class,
// while deleting a file needs no object.
IMPLEMENT_CONOBJECT(FileObject);

namespace {

constexpr U32 FileObjectExpandedPathSize = 1024;

} // namespace

FileObject::~FileObject() {
    closeFile();
}

void FileObject::closeFile() {
    mStream.close();
    mBuffer.clear();
    mSize = 0;
    mPosition = 0;
}

bool FileObject::readAll(const char* path) {
    closeFile();
    ResManager* manager = ResManager::get();
    Stream* stream = manager ? manager->openFile(path) : nullptr;
    if (!stream) {
        return false;
    }
    const U32 sizeBytes = stream->size();
    const bool read = readStreamToEnd(*stream, mBuffer);
    // Runs whether or not the read succeeded, so the stream goes back to the manager either way.
    manager->closeFile(stream);
    if (!read) {
        mBuffer.clear();
        Con::logError("FileObject::readAll: could not read %u bytes of '%s'", sizeBytes, path);
        return false;
    }
    // Taken before the NUL is added, so the terminator never counts as file text yet still ends a
    // last line without a line end.
    mSize = mBuffer.size();
    mBuffer.pushBack('\0');
    return true;
}

bool FileObject::openForWriteMode(const char* path, bool append) {
    closeFile();
    ResManager* manager = ResManager::get();
    const File::AccessMode mode = append ? File::WriteAppend : File::Write;
    if (!manager || !manager->createFileForWrite(mStream, path, mode)) {
        return false;
    }
    if (append) {
        mStream.seek(mStream.size());
    }
    return true;
}

// For "a\r\nb" the first call puts a NUL at index 1, skips the "\n", leaves the position at 3 and
// returns "a"; the second runs to 4, the size, and returns "b".
const char* FileObject::readLineText() {
    if (mBuffer.empty()) {
        return "";
    }
    char* buffer = mBuffer.data();
    const U32 start = mPosition;
    for (; mPosition < mSize; ++mPosition) {
        const char c = buffer[mPosition];
        if (c == '\r' || c == '\n') {
            buffer[mPosition++] = '\0';
            if (c == '\r' && mPosition < mSize && buffer[mPosition] == '\n') {
                ++mPosition;
            }
            break;
        }
    }
    return buffer + start;
}

bool FileObject::atEnd() const {
    // closeFile sets both to 0, and an empty file is at its end before the first read.
    return mPosition == mSize;
}

void FileObject::writeLineText(const char* text) {
    mStream.writeLine(text);
}

ConsoleMethod(FileObject, openForRead, bool, 3, 3, "") {
    return object->readAll(argv[2]);
}

ConsoleMethod(FileObject, openForWrite, bool, 3, 3, "") {
    return object->openForWriteMode(argv[2], false);
}

ConsoleMethod(FileObject, openForAppend, bool, 3, 3, "") {
    return object->openForWriteMode(argv[2], true);
}

ConsoleMethod(FileObject, isEOF, bool, 2, 2, "") {
    return object->atEnd();
}

ConsoleMethod(FileObject, readLine, const char*, 2, 2, "") {
    return object->readLineText();
}

ConsoleMethod(FileObject, writeLine, void, 3, 3, "") {
    object->writeLineText(argv[2]);
}

ConsoleMethod(FileObject, close, void, 2, 2, "") {
    object->closeFile();
}

// Kept so that scripts calling it get no unknown-command line; it writes nothing.
ConsoleMethod(FileObject, log, void, 3, 3, "") {}

// Only a file the resource manager knows, at a path inside the working folder, is deleted.
// The manager forgets the entry before the file goes, whether or not that succeeds.
ConsoleFunction(deleteFile, bool, 2, 2, "") {
    char path[FileObjectExpandedPathSize];
    ResManager* manager = ResManager::get();
    ResourceObject* entry = nullptr;
    // The order matters: path is filled by the expansion before the later checks read it. Any
    // failed check leaves entry null.
    if (manager && Con::resolveScriptPath(path, sizeof(path), argv[1]) &&
        ResManager::isWritablePath(path)) {
        entry = manager->findEntry(path);
    }
    if (!entry) {
        Con::logError("Unable to delete file '%s'...", argv[1]);
        return false;
    }
    manager->freeEntry(entry);
    if (!::deleteFile(path)) {
        Con::logError("Unable to delete the file '%s'...", argv[1]);
        return false;
    }
    Con::logWarning("Deleting file '%s'...", argv[1]);
    return true;
}

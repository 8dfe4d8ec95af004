// FileLogger: file modes, backups, numbered copies and line writing.
#include "console/fileLogger.h"

#include "core/resManager.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

constexpr U32 PathBufferSize = FilePathMaxLength + 1;

// name itself for 0, else name + "." + number.
bool makeNumberedName(const char* name, U32 number, char* buffer) {
    if (number == 0) {
        return formatBuffer(buffer, PathBufferSize, "%s", name) >= 0;
    }
    return formatBuffer(buffer, PathBufferSize, "%s.%u", name, number) >= 0;
}

// name.1 up to the first free number each move up by one, then name becomes name.1.
bool rotateNumberedCopies(const char* name) {
    char source[PathBufferSize];
    char target[PathBufferSize];
    U32 freeNumber = 1;
    for (;;) {
        if (!makeNumberedName(name, freeNumber, target)) {
            Con::logErrorIn(Con::LogSystem::Logging, "FileLogger::restart: path too long: %s",
                            name);
            return false;
        }
        if (!isRegularFile(target)) {
            break;
        }
        ++freeNumber;
    }
    for (U32 number = freeNumber; number > 0; --number) {
        makeNumberedName(name, number - 1, source);
        makeNumberedName(name, number, target);
        if (!replaceFile(source, target)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool makeLogBackupName(const char* fileName, char* buffer, U32 size) {
    const char* slash = stringFindLastChar(fileName, '/');
    const char* dot = stringFindChar(slash ? slash + 1 : fileName, '.');
    if (!dot) {
        return formatBuffer(buffer, size, "%s.old", fileName) >= 0;
    }
    const int prefixLength = static_cast<int>(dot - fileName);
    return formatBuffer(buffer, size, "%.*s.old%s", prefixLength, fileName, dot) >= 0;
}

IMPLEMENT_CONOBJECT(FileLogger);

FileLogger::FileLogger() : mBackupOnStart(true), mMode(Append) {}

FileLogger::FileLogger(const char* fileName, bool append, bool backupOnStart)
    : mBackupOnStart(backupOnStart), mFileName(stringDuplicate(fileName, __FILE__, __LINE__)),
      mMode(append ? Append : Overwrite) {}

FileLogger::~FileLogger() {
    FileLogger::stop();
    memoryFree(mFileName);
}

bool FileLogger::processArguments(S32 argc, const char** argv) {
    if (argc < 1) {
        Con::logErrorIn(Con::LogSystem::Script, "FileLogger: a file name is required");
        return false;
    }
    setLogFileName(argv[0]);
    mMode = argc < 2 || stringToBool(argv[1]) ? Append : Overwrite;
    mBackupOnStart = true;
    mWritablePathsOnly = true;
    start();
    return true;
}

bool FileLogger::start() {
    BaseLogger::start();
    return mMode == Disabled || openFile(mMode);
}

bool FileLogger::stop() {
    const bool stopped = BaseLogger::stop();
    closeFile();
    return stopped && mStream.getStatus() == IoStatus::Closed;
}

void FileLogger::log(U32 systemBit, const Con::LogLine& line) {
    writeText(line.text);
}

bool FileLogger::changeFileName(const char* fileName) {
    stop();
    memoryFree(mFileName);
    mFileName = nullptr;
    setLogFileName(fileName);
    return start();
}

bool FileLogger::restart() {
    if (!mFileName || !stop()) {
        return false;
    }
    const bool rotated = rotateNumberedCopies(mFileName);
    // Not rotated, the old file is still in place: append to it rather than overwrite it.
    const S32 mode = mMode;
    const bool backup = mBackupOnStart;
    if (!rotated && mMode == Overwrite) {
        mMode = Append;
    }
    mBackupOnStart = false;
    const bool started = start();
    mMode = mode;
    mBackupOnStart = backup;
    return rotated && started;
}

bool FileLogger::setMode(S32 mode) {
    if (mode < Disabled || mode > Overwrite) {
        Con::logErrorIn(Con::LogSystem::Logging, "FileLogger::setMode: invalid mode %d", mode);
        return false;
    }
    if (mode == mMode) {
        return true;
    }
    if (mMode != Disabled) {
        closeFile();
    }
    const S32 previous = mMode;
    mMode = mode;
    if (mode == Disabled) {
        return true;
    }
    const bool opened = openFile(mode);
    if (previous == Disabled) {
        onEnabled();
    }
    return opened;
}

void FileLogger::setLogFileName(const char* fileName) {
    if (mFileName) {
        Con::logErrorIn(Con::LogSystem::Logging, "cannot call setLogFileName more than once!\n");
        return;
    }
    mFileName = stringDuplicate(fileName, __FILE__, __LINE__);
}

void FileLogger::writeText(const char* text) {
    ScopedMutexLock hold(lock());
    if (mStream.getStatus() != IoStatus::Ok) {
        return;
    }
    const char* piece = text ? text : "";
    for (;;) {
        piece = writePiece(piece);
        if (*piece != '\n') {
            break;
        }
        ++piece;
    }
    startOverIfFull();
}

// Under the lock, so no line meets the file half moved. A file that cannot be moved is
// started over all the same: the limit is there to keep the disk from filling.
void FileLogger::startOverIfFull() {
    if (mMaxSizeBytes == 0 || mStream.tell() < mMaxSizeBytes) {
        return;
    }
    mStream.close();
    moveToBackup();
    openStream(File::Write);
}

// The file is opened and closed under the lock, so a line never meets a half-open stream;
// nothing that logs runs under it.
bool FileLogger::openFile(S32 mode) {
    if (!mayOpen()) {
        return false;
    }
    if (mBackupOnStart) {
        backUpOldFile();
    }
    ScopedMutexLock hold(lock());
    return openStream(mode == Append ? File::WriteAppend : File::Write);
}

// Checked before the backup, so a refused path renames nothing either.
bool FileLogger::mayOpen() const {
    if (!mFileName) {
        return false;
    }
    if (mWritablePathsOnly && (!ResManager::get() || !ResManager::canCreateFile(mFileName))) {
        Con::logErrorIn(Con::LogSystem::Logging, "FileLogger::start: refused path '%s'", mFileName);
        return false;
    }
    return true;
}

bool FileLogger::openStream(File::AccessMode access) {
    if (!mWritablePathsOnly) {
        return mStream.open(mFileName, access);
    }
    ResManager* manager = ResManager::get();
    return manager && manager->createFileForWrite(mStream, mFileName, access);
}

void FileLogger::closeFile() {
    ScopedMutexLock hold(lock());
    mStream.close();
}

void FileLogger::backUpOldFile() {
    if (!moveToBackup()) {
        Con::logErrorIn(Con::LogSystem::Logging, "FileLogger: backup name too long: %s", mFileName);
    }
}

// An older backup stays when there is no file to take its place. Logs nothing: it also
// runs while a line is being written.
bool FileLogger::moveToBackup() {
    char backup[PathBufferSize];
    if (!makeLogBackupName(mFileName, backup, sizeof(backup))) {
        return false;
    }
    if (isRegularFile(mFileName)) {
        replaceFile(mFileName, backup);
    }
    return true;
}

// Writes text up to its first line feed, tabs as "^", then CR LF, and flushes. Returns the
// position after the piece: its line feed or the end.
const char* FileLogger::writePiece(const char* piece) {
    for (;;) {
        const U32 run = stringSpanNotIn(piece, "\t\n");
        mStream.writeBytes(run, piece);
        piece += run;
        if (*piece != '\t') {
            break;
        }
        mStream.writeBytes(1, "^");
        ++piece;
    }
    mStream.writeBytes(2, "\r\n");
    mStream.flush();
    return piece;
}

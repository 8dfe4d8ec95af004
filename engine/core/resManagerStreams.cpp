// ResManager's streams: opening entries whatever their storage, and creating files.
#include "core/resManager.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/zipArchive.h"
#include "core/zipSubStream.h"
#include "platform/platformDiskPath.h"
#include "platform/platformString.h"

namespace {

// An archive entry's stream together with the archive file it reads, which it closes.
class ArchiveEntryStream : public ZipSubRStream {
public:
    // The stream owns the archive from construction on, so deleting the stream is enough even when
    // attachTo fails later.
    ArchiveEntryStream(FileStream* archive, bool compressed)
        : ZipSubRStream(compressed), mArchive(archive) {}
    ~ArchiveEntryStream() override {
        // The base class must let go of the archive before it is deleted, because the base
        // destructor runs after this body.
        detach();
        delete mArchive;
    }

private:
    FileStream* mArchive;
};

FileStream* openForReading(const char* path) {
    FileStream* stream = new FileStream();
    if (!stream->open(path, File::Read)) {
        delete stream;
        return nullptr;
    }
    return stream;
}

Stream* openDiskFile(ResourceObject* entry) {
    char path[ResManager::PathBufferSize];
    if (formatBuffer(path, sizeof(path), "%s/%s", entry->path, entry->name) < 0) {
        return nullptr;
    }
    FileStream* stream = openForReading(path);
    if (stream) {
        // The file may have changed since it was registered, so the entry takes the size found at
        // opening.
        entry->fileSize = stream->size();
    }
    return stream;
}

// Reads the entry's local header; the archive then stands at the entry's data.
FileStream* openArchiveAtEntry(const ResourceObject* entry, U16& method) {
    char path[ResManager::PathBufferSize];
    // A null zipPath means an archive in the working folder, opened by its bare name.
    const S32 length =
        entry->zipPath ? formatBuffer(path, sizeof(path), "%s/%s", entry->zipPath, entry->zipName)
                       : formatBuffer(path, sizeof(path), "%s", entry->zipName);
    FileStream* archive = length < 0 ? nullptr : openForReading(path);
    if (!archive) {
        return nullptr;
    }
    ZipLocalHeader header;
    if (!archive->seek(entry->fileOffset) || !header.read(*archive)) {
        Con::logError("ResourceManager::loadStream: '%s' Not in the zip! (%s/%s)", entry->name,
                      entry->zipPath ? entry->zipPath : "", entry->zipName);
        // No entry stream owns the archive yet, so it has to be deleted here.
        delete archive;
        return nullptr;
    }
    // The method comes from the local header, as the scan stores none in the entry.
    method = header.method;
    return archive;
}

Stream* openArchiveEntry(const ResourceObject* entry) {
    U16 method = 0;
    FileStream* archive = openArchiveAtEntry(entry, method);
    if (!archive) {
        return nullptr;
    }
    // An empty entry reads as empty whatever its method says.
    const bool empty = entry->fileSize == 0;
    // Only stored and deflated data can be delivered; for any other method the archive is closed
    // and the result is null.
    if (!empty && method != static_cast<U16>(ZipMethod::Stored) &&
        method != static_cast<U16>(ZipMethod::Deflated)) {
        delete archive;
        return nullptr;
    }
    ArchiveEntryStream* stream =
        new ArchiveEntryStream(archive, !empty && method == static_cast<U16>(ZipMethod::Deflated));
    if (!stream->attachTo(archive)) {
        // This closes the archive as well, through the stream's destructor.
        delete stream;
        return nullptr;
    }
    stream->setUncompressedSize(entry->fileSize);
    // A deflated entry of 0 bytes may still occupy 2 compressed bytes; it is opened as stored with
    // both sizes 0, so nothing is inflated.
    stream->setCompressedSize(empty ? 0 : entry->compressedSize);
    return stream;
}

// The component is not terminated at its end, so the length decides: 2 for the start of "../a", 3
// for "..a".
bool isParentComponent(const char* start, U32 length) {
    return length == 2 && start[0] == '.' && start[1] == '.';
}

} // namespace

// Accepts null, so the result of a lookup can be passed in directly. The caller owns the returned
// stream and hands it to closeFile.
Stream* ResManager::loadStream(ResourceObject* entry) {
    if (!entry) {
        return nullptr;
    }
    if (mEchoFileLoads) {
        Con::logInfo("FILE ACCESS: %s/%s", entry->path, entry->name);
    }
    ScopedMutexLock lock(mMutex);
    if (entry->flags & ResourceObject::OnDisk) {
        return openDiskFile(entry);
    }
    if (entry->flags & ResourceObject::InZip) {
        return openArchiveEntry(entry);
    }
    // Stale entries end here, since they carry neither storage flag.
    return nullptr;
}

void ResManager::closeFile(Stream* stream) {
    // Archive entry streams close their archive file themselves.
    delete stream;
}

Stream* ResManager::openFile(const char* path) {
    // Holding the lock over lookup and opening keeps a scan on another thread from changing the
    // entry in between; loadStream locks again.
    ScopedMutexLock lock(mMutex);
    return loadStream(findEntry(path));
}

Stream* ResManager::openFileWithCacheFallback(const char* path) {
    ScopedMutexLock lock(mMutex);
    return loadStream(lookUpOrRecordMissing(path));
}

// Accepts relative paths with forward slashes only, checked component by component. "a/b" and
// "a..b" pass; "/a", "a//b", "a/" and "a/../b" do not.
bool ResManager::isWritablePath(const char* path) {
    if (!path || !path[0] || path[0] == '/' || stringFindChar(path, ':') ||
        stringFindChar(path, '\\')) {
        return false;
    }
    for (const char* start = path;;) {
        const char* slash = stringFindChar(start, '/');
        const U32 length = slash ? static_cast<U32>(slash - start) : stringLength(start);
        if (length == 0 || isParentComponent(start, length)) {
            return false;
        }
        if (!slash) {
            return true;
        }
        start = slash + 1;
    }
}

// A new file must also lie in some folder: "a/b.txt" passes, "b.txt" does not.
bool ResManager::canCreateFile(const char* path) {
    return isWritablePath(path) && stringFindChar(path, '/');
}

// Opens the caller's stream on a new or existing file and lists the file with the manager. A
// malformed path is logged, while one without a folder fails silently.
bool ResManager::createFileForWrite(FileStream& stream, const char* path, File::AccessMode mode) {
    if (!isWritablePath(path)) {
        Con::logError("ResManager::createFileForWrite: refused path '%s'", path ? path : "");
        return false;
    }
    if (!canCreateFile(path)) {
        return false;
    }
    ScopedMutexLock lock(mMutex);
    // The folders must exist before the open; if they could not be made, the open fails and
    // reports it.
    makeDirectoryPath(path);
    if (!stream.open(path, mode)) {
        return false;
    }
    char spelled[PathBufferSize];
    StringTableEntry directory = nullptr;
    StringTableEntry name = nullptr;
    // The spelling can only be read once the open has created the file. If that fails, the stream
    // is still usable and the call succeeds, but the file stays unlisted.
    if (getDiskPathSpelling(path, spelled, sizeof(spelled)) &&
        splitPath(spelled, directory, name)) {
        // This is the size at opening; later writes are not counted until openDiskFile refreshes
        // it.
        registerFoundFile(directory, name, stream.size());
    }
    return true;
}

void ResManager::setEchoFileLoads(bool on) {
    mEchoFileLoads = on;
}

bool ResourceObject::readFileTimes(FileTime* creationTime, FileTime* lastWriteTime) const {
    // Relative to the working folder, as every path of the manager.
    char file[ResManager::PathBufferSize];
    // A path too long for the buffer gives false before getFileTimes is called, leaving both times
    // untouched.
    return formatBuffer(file, sizeof(file), "%s/%s", path, name) >= 0 &&
           getFileTimes(file, creationTime, lastWriteTime);
}

// ResManager's scans: mod paths, folders, the archives found in them, and single files.
#include "core/resManager.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "core/zipArchive.h"
#include "platform/platformDiskPath.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// Fills the manager's entry list from the working folder. setModPaths first marks the known
// entries stale, then takes each mod name through acceptModPath, which registers name.zip with its
// contents and after that the files of the folder. Folder scans open the archives they come
// across, so both routes end in addArchiveEntries. addFile registers a single file that no scan
// has listed. Scans and registrations run under mMutex, which the nested calls lock again.
const char* const ExcludedModFolders[] = {".svn", "CVS"};

// A mod name is one plain folder name of the working folder.
bool isModName(const char* name) {
    return name && name[0] && stringCompare(name, ".") != 0 && stringCompare(name, "..") != 0 &&
           !stringFindChar(name, '/') && !stringFindChar(name, '\\') && !stringFindChar(name, ':');
}

bool isArchiveName(const char* name) {
    // Only the last extension counts: "a.ZIP" is an archive, "a.zip.bak" is not.
    const char* dot = stringFindLastChar(name, '.');
    return dot && stringCompareNoCase(dot, ".zip") == 0;
}

// Byte order of directories, then of file names.
bool recordBefore(const FileInfo& a, const FileInfo& b) {
    // Equal pointers spare the text comparison; different pointers to equal text still fall
    // through to the file names.
    if (a.directory != b.directory) {
        const S32 order = stringCompare(a.directory, b.directory);
        if (order != 0) {
            return order < 0;
        }
    }
    return stringCompare(a.fileName, b.fileName) < 0;
}

// Leaves out the terminator, which setModPaths adds once after the last name.
void appendText(Vector<char>& text, const char* piece) {
    for (; *piece; ++piece) {
        text.pushBack(*piece);
    }
}

} // namespace

void ResManager::setModPaths(U32 count, const char* const* names) {
    ScopedMutexLock lock(mMutex);
    for (ResourceObject* entry = mFirstEntry; entry; entry = entry->mNext) {
        // Assigning rather than adding the flag also drops OnDisk and InZip, so loadStream returns
        // null for an entry until a scan registers it again.
        entry->flags = ResourceObject::Stale;
    }
    clearExcludedDirectories();
    // These exclusions hold only while the mods below are scanned; the list is cleared again
    // afterwards.
    for (const char* excluded : ExcludedModFolders) {
        addExcludedDirectory(excluded);
    }
    Vector<char> accepted;
    for (U32 i = 0; i < count; ++i) {
        // A refused name is logged and skipped without ending the loop: "base", "..", "game" gives
        // "base;game".
        if (!acceptModPath(names[i])) {
            Con::logError("setModPaths: invalid mod path directory name: '%s'",
                          names[i] ? names[i] : "");
            continue;
        }
        if (!accepted.empty()) {
            accepted.pushBack(';');
        }
        appendText(accepted, names[i]);
    }
    clearExcludedDirectories();
    // When no name was accepted, mModPaths keeps its former value.
    if (!accepted.empty()) {
        accepted.pushBack('\0');
        mModPaths = internString(accepted.data(), true);
    }
}

// Registers the mod's archive and folder; false when it has neither.
bool ResManager::acceptModPath(const char* name) {
    if (!isModName(name)) {
        return false;
    }
    const bool folder = isDirectory(".", name) && !isExcludedDirectory(name);
    // Called whether or not the folder exists, since a mod may have both and the archive must then
    // be registered too.
    const bool archive = addModArchive(name);
    if (!folder && !archive) {
        return false;
    }
    Con::logDebug("ResManager: Processing %s", name);
    // Runs after addModArchive, so a loose file takes over the current entry of its path.
    scanDirectory(name);
    return true;
}

// name.zip in the working folder supplies the folder tree name/.
bool ResManager::addModArchive(const char* name) {
    char archive[PathBufferSize];
    char spelled[PathBufferSize];
    if (formatBuffer(archive, sizeof(archive), "%s.zip", name) < 0 ||
        !getDiskPathSpelling(archive, spelled, sizeof(spelled)) || !isRegularFile(spelled)) {
        return false;
    }
    const StringTableEntry zipName = internString(spelled, true);
    ResourceObject* entry =
        registerFoundFile(internString(".", true), zipName, static_cast<U32>(getFileSize(spelled)));
    // The archive is itself a disk file in the working folder; a null zipPath says that zipName
    // alone is its path.
    entry->zipPath = nullptr;
    entry->zipName = zipName;
    ZipArchiveDirectory directory;
    // An archive that cannot be read stays listed as a disk file but does not make the mod
    // acceptable by itself.
    if (!directory.open(spelled)) {
        return false;
    }
    addArchiveEntries(directory, nullptr, zipName);
    return true;
}

void ResManager::scanDirectory(const char* directory) {
    char folder[PathBufferSize];
    if (!directory || formatBuffer(folder, sizeof(folder), "%s", directory) < 0) {
        return;
    }
    // isWritablePath refuses empty components, so "base//" is cut to "base" first. A lone "/" is
    // kept and then refused.
    for (U32 length = stringLength(folder); length > 1 && folder[length - 1] == '/';) {
        folder[--length] = '\0';
    }
    if (!isWritablePath(folder)) {
        Con::logError("ResManager::scanDirectory: refused path '%s'", directory);
        return;
    }
    ScopedMutexLock lock(mMutex);
    Vector<FileInfo> records;
    dumpPath(folder, records);
    // Sorting makes the order of registration, and so of opening archives, independent of the
    // order in which dumpPath delivers the files.
    std::sort(records.begin(), records.end(), recordBefore);
    for (const FileInfo& record : records) {
        ResourceObject* entry =
            registerFoundFile(record.directory, record.fileName, record.sizeBytes);
        if (isArchiveName(record.fileName)) {
            // openArchive reads the location from these two fields, so they are set before the
            // call. The entry stays OnDisk and can still be opened as a plain file.
            entry->zipPath = record.directory;
            entry->zipName = record.fileName;
            openArchive(entry);
        }
    }
}

// On failure nothing from the archive is added, while its own entry remains listed.
void ResManager::openArchive(ResourceObject* archive) {
    char path[PathBufferSize];
    ZipArchiveDirectory directory;
    if (formatBuffer(path, sizeof(path), "%s/%s", archive->zipPath, archive->zipName) < 0 ||
        !directory.open(path)) {
        Con::logError("Error opening zip (%s/%s), need to handle this better...", archive->zipPath,
                      archive->zipName);
        return;
    }
    addArchiveEntries(directory, archive->zipPath, archive->zipName);
}

// Copies only the directory's figures; no entry data is read until openArchiveAtEntry seeks to
// fileOffset, where the entry's local header begins.
void ResManager::addArchiveEntries(const ZipArchiveDirectory& archive, StringTableEntry zipPath,
                                   StringTableEntry zipName) {
    for (const ZipDirectoryEntry& record : archive.getEntries()) {
        ResourceObject* entry =
            findOrCreateArchiveEntry(record.directory, record.name, zipPath, zipName);
        entry->path = record.directory;
        entry->name = record.name;
        entry->flags = ResourceObject::InZip;
        entry->fileSize = record.uncompressedSize;
        entry->compressedSize = record.compressedSize;
        entry->fileOffset = record.localHeaderOffset;
    }
}

// The current entry of the path becomes the disk file, spelled as on disk.
ResourceObject* ResManager::registerFoundFile(StringTableEntry directory, StringTableEntry name,
                                              U32 sizeBytes) {
    ResourceObject* entry = findOrCreateEntry(directory, name);
    entry->path = directory;
    entry->name = name;
    entry->flags = ResourceObject::OnDisk;
    entry->fileOffset = 0;
    entry->fileSize = sizeBytes;
    // A disk file is stored as it is, so both sizes are the same.
    entry->compressedSize = sizeBytes;
    return entry;
}

bool ResManager::addFile(const char* path) {
    if (!path) {
        return false;
    }
    ScopedMutexLock lock(mMutex);
    // A path already known succeeds here, before the disk checks below.
    if (lookUp(path)) {
        return true;
    }
    if (!isWritablePath(path)) {
        Con::logError("ResManager::addFile: refused path '%s'", path);
        return false;
    }
    char spelled[PathBufferSize];
    StringTableEntry directory = nullptr;
    StringTableEntry name = nullptr;
    if (!getDiskPathSpelling(path, spelled, sizeof(spelled)) || !isRegularFile(spelled) ||
        !splitPath(spelled, directory, name)) {
        // Only a path that passed isWritablePath is recorded as missing; a refused one is just
        // logged.
        recordMissing(path);
        return false;
    }
    registerFoundFile(directory, name, static_cast<U32>(getFileSize(spelled)));
    return true;
}

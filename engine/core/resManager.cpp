// ResManager's life, its dictionary and entry list, lookups and the missing-file list.
#include "core/resManager.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformThread.h"

#include <functional>

// Keeps the registry of known files: a list that holds the entries in registration order and a
// dictionary that maps a path to its current entry. Registration goes through newEntry, which
// appends to the list and points the dictionary at the new entry; lookups split a path at its last
// slash and search by the interned halves. The private helpers take no lock and count on the
// public methods to hold mMutex, which is recursive, so public methods may call one another.
// Misses are collected in mMissingFiles while tracking is on, until takeMissingFiles hands them
// over.
ResManager* ResManager::smInstance = nullptr;

namespace {

const char* const CacheFolderPrefix = "dc/cache/";

} // namespace

// Hashes the two addresses, not the texts. That works because key parts are interned ignoring
// case, so equal texts share one address. The factor 31 keeps a pair and its swapped twin from
// hashing alike.
std::size_t ResManager::PathKeyHash::operator()(const PathKey& key) const {
    const std::hash<const void*> hash;
    return hash(key.path) * 31u + hash(key.name);
}

// A second call logs an error and keeps the existing manager, together with its usesPreload
// setting.
void ResManager::create(bool usesPreload) {
    if (smInstance) {
        Con::logError("ResManager::create: the resource manager exists already");
        return;
    }
    smInstance = new ResManager(usesPreload);
}

void ResManager::destroy() {
    // smInstance stays set while the destructor runs, so code reached from there, such as
    // ResourceHandle::release in an instance's destructor, still finds the manager.
    delete smInstance;
    smInstance = nullptr;
}

ResManager::ResManager(bool usesPreload) : mUsesPreload(usesPreload) {
    // Paths are interned and searched in the global string table, so it has to exist before the
    // first registration or lookup.
    StringTable::createGlobal();
    mMemory.logInitial();
}

ResManager::~ResManager() {
    // Waits for a preload pass still going; it takes the lock line by line.
    mLoaderThread.reset();
    // The use records live in the entries, so the list is written before they are deleted.
    if (mUsesPreload) {
        writePreloadList();
    }
    // Deletes the unlocked instances; the loop below then deletes the entries with any instance
    // left, locked ones included.
    purgeAll();
    ScopedMutexLock lock(mMutex);
    for (ResourceObject* entry = mFirstEntry; entry;) {
        // Read before the delete, which takes the link with it.
        ResourceObject* next = entry->mNext;
        entry->destroyInstance();
        delete entry;
        entry = next;
    }
    clearMissingFiles();
}

// "common/ui/main.cs" becomes "common/ui" and "main.cs". Null, "main.cs", "/main.cs" and "common/"
// all give false and leave the outputs untouched.
bool ResManager::splitPath(const char* path, StringTableEntry& directory, StringTableEntry& name) {
    const char* slash = path ? stringFindLastChar(path, '/') : nullptr;
    if (!slash || slash == path || !slash[1]) {
        return false;
    }
    StringTable* table = StringTable::global();
    directory = table->internN(path, static_cast<U32>(slash - path), true);
    name = table->intern(slash + 1, true);
    return true;
}

// Applies the same split rules as splitPath, but only searches the string table and interns
// nothing. The caller holds mMutex.
ResourceObject* ResManager::lookUp(const char* path) {
    const char* slash = path ? stringFindLastChar(path, '/') : nullptr;
    if (!slash || slash == path || !slash[1]) {
        return nullptr;
    }
    // Texts never interned name no entry, so lookups leave the string table alone.
    StringTable* table = StringTable::global();
    const PathKey key{table->findExistingN(path, static_cast<U32>(slash - path), false),
                      table->findExisting(slash + 1, false)};
    if (!key.path || !key.name) {
        return nullptr;
    }
    const auto found = mDictionary.find(key);
    return found == mDictionary.end() ? nullptr : found->second;
}

ResourceObject* ResManager::lookUpWithCacheFallback(const char* path) {
    if (ResourceObject* entry = lookUp(path)) {
        return entry;
    }
    char cached[PathBufferSize];
    // A path without a slash is turned away here, since the prefix would give it a directory:
    // "main.cs" would otherwise be searched as "dc/cache/main.cs".
    if (!path || !stringFindChar(path, '/') ||
        formatBuffer(cached, sizeof(cached), "%s%s", CacheFolderPrefix, path) < 0) {
        return nullptr;
    }
    return lookUp(cached);
}

ResourceObject* ResManager::lookUpOrRecordMissing(const char* path) {
    // A file fetched from a server lies below "dc/cache"; only when that copy is absent too
    // is the file missing.
    ResourceObject* entry = path ? lookUpWithCacheFallback(path) : nullptr;
    if (!entry && path) {
        recordMissing(path);
    }
    return entry;
}

// Looks at the path as given only, so a miss is recorded even when a copy below "dc/cache" exists.
ResourceObject* ResManager::findEntry(const char* path) {
    if (!path) {
        return nullptr;
    }
    ScopedMutexLock lock(mMutex);
    ResourceObject* entry = lookUp(path);
    if (!entry) {
        recordMissing(path);
    }
    return entry;
}

ResourceObject* ResManager::findWithCacheFallback(const char* path) {
    ScopedMutexLock lock(mMutex);
    return lookUpWithCacheFallback(path);
}

ResourceObject* ResManager::findOrRecordMissing(const char* path) {
    ScopedMutexLock lock(mMutex);
    return lookUpOrRecordMissing(path);
}

// "dc/cache/common/ui/a.png" gives "common/ui/a.png". The result points into the argument, so it
// lives no longer than the argument does; null comes back as null.
const char* ResManager::withoutCacheFolder(const char* path) {
    const U32 prefixLength = U32(stringLength(CacheFolderPrefix));
    return path && stringCompareN(path, CacheFolderPrefix, prefixLength) == 0 ? path + prefixLength
                                                                              : path;
}

// Zero means either an unknown path or an empty file. An unknown path is also recorded as missing,
// through findEntry.
U32 ResManager::fileSizeOf(const char* path) {
    // Held across the search and the read, so that another thread cannot free the entry in
    // between.
    ScopedMutexLock lock(mMutex);
    const ResourceObject* entry = findEntry(path);
    return entry ? entry->fileSize : 0;
}

StringTableEntry ResManager::getEntryDirectory(const char* path) {
    ScopedMutexLock lock(mMutex);
    const ResourceObject* entry = findEntry(path);
    return entry ? entry->path : nullptr;
}

StringTableEntry ResManager::getModPaths() {
    ScopedMutexLock lock(mMutex);
    return mModPaths;
}

ResourceObject* ResManager::findOrCreateEntry(StringTableEntry directory, StringTableEntry name) {
    // The key ignores case, while path and name below keep the spelling passed in. An entry found
    // by the key is returned unchanged, with its old spelling.
    const PathKey key{internString(directory, false), internString(name, false)};
    const auto found = mDictionary.find(key);
    if (found != mDictionary.end()) {
        return found->second;
    }
    ResourceObject* entry = newEntry(key);
    entry->path = directory;
    entry->name = name;
    return entry;
}

ResourceObject* ResManager::findOrCreateArchiveEntry(StringTableEntry directory,
                                                     StringTableEntry name,
                                                     StringTableEntry zipPath,
                                                     StringTableEntry zipName) {
    const PathKey key{internString(directory, false), internString(name, false)};
    const auto found = mDictionary.find(key);
    // An entry is reused only if it comes from the same archive. Otherwise a new one becomes
    // current for the path, and the older one stays in the list, where lookUp no longer reaches
    // it.
    if (found != mDictionary.end() && found->second->zipPath == zipPath &&
        found->second->zipName == zipName) {
        return found->second;
    }
    ResourceObject* entry = newEntry(key);
    entry->path = directory;
    entry->name = name;
    entry->zipPath = zipPath;
    entry->zipName = zipName;
    return entry;
}

// A new entry at the end of the entry list, current for its path.
ResourceObject* ResManager::newEntry(const PathKey& key) {
    ResourceObject* entry = new ResourceObject();
    entry->mPathKey = key.path;
    entry->mNameKey = key.name;
    entry->mPrevious = mLastEntry;
    if (mLastEntry) {
        mLastEntry->mNext = entry;
    } else {
        mFirstEntry = entry;
    }
    mLastEntry = entry;
    setCurrent(entry);
    return entry;
}

// Inserts the key or redirects it from the entry that held it before.
void ResManager::setCurrent(ResourceObject* entry) {
    mDictionary[PathKey{entry->mPathKey, entry->mNameKey}] = entry;
}

// Several entries may share one key, so finding the key is not enough; the dictionary must point
// at this very entry.
bool ResManager::isCurrent(const ResourceObject* entry) const {
    const auto found = mDictionary.find(PathKey{entry->mPathKey, entry->mNameKey});
    return found != mDictionary.end() && found->second == entry;
}

// Only takes the entry out of the list; the dictionary, the purge list and the deletion are left
// to the caller.
void ResManager::unlinkEntry(ResourceObject* entry) {
    if (mMatchPosition == entry) {
        mMatchPosition = entry->mPrevious; // a running findMatch goes on after it
    }
    (entry->mPrevious ? entry->mPrevious->mNext : mFirstEntry) = entry->mNext;
    (entry->mNext ? entry->mNext->mPrevious : mLastEntry) = entry->mPrevious;
    entry->mPrevious = nullptr;
    entry->mNext = nullptr;
}

void ResManager::freeEntry(ResourceObject* entry) {
    if (!entry || !entry->mPathKey) {
        return; // not one of ours
    }
    ScopedMutexLock lock(mMutex);
    // A superseded entry must not erase the key, which by now leads to the newer entry of the same
    // path.
    if (isCurrent(entry)) {
        mDictionary.erase(PathKey{entry->mPathKey, entry->mNameKey});
    }
    if (entry->lockCount > 0) {
        // Handles still point at it: forget the path, keep the entry until the end.
        Con::logWarning("ResManager::freeEntry: %s/%s is locked; it is only forgotten", entry->path,
                        entry->name);
        entry->flags = ResourceObject::Stale;
        return;
    }
    entry->destroyInstance();
    // The purge list and mUsedEntries hold plain pointers, so both must drop the entry before it
    // is deleted.
    removeFromPurgeList(entry);
    const S32 used = mUsedEntries.indexOf(entry);
    if (used >= 0) {
        mUsedEntries.eraseAt(static_cast<U32>(used));
    }
    unlinkEntry(entry);
    delete entry;
}

// True also when only the "dc/cache" copy is known, in which case nothing is removed. The lookups
// used here record no miss.
bool ResManager::removeFile(const char* path) {
    ScopedMutexLock lock(mMutex);
    if (!lookUpWithCacheFallback(path)) {
        return false;
    }
    // Only the path itself is forgotten; a "dc/cache" copy stays registered.
    if (ResourceObject* entry = lookUp(path)) {
        freeEntry(entry);
    }
    return true;
}

void ResManager::recordMissing(const char* path) {
    if (!mTrackMissingFiles) {
        return;
    }
    char stack[PathBufferSize];
    Con::callStackText(stack, sizeof(stack));
    Con::logError("> Missing file: %s %s", path, stack);
    // A path missed twice is stored twice; takeMissingFiles sorts out the repeats.
    mMissingFiles.pushBack(stringDuplicate(path, __FILE__, __LINE__));
}

void ResManager::setMissingFileTracking(bool on) {
    ScopedMutexLock lock(mMutex);
    mTrackMissingFiles = on;
    if (!on) {
        clearMissingFiles();
    }
}

// Every recorded copy is either freed or handed to out. With out holding a and the records a, b,
// b, the first a and the second b are freed and out ends as a, b. The result is true even if all
// of them were repeats.
bool ResManager::takeMissingFiles(Vector<char*>& out) {
    ScopedMutexLock lock(mMutex);
    if (mMissingFiles.empty()) {
        return false;
    }
    for (char* path : mMissingFiles) {
        bool known = false;
        // Searches out as it grows, so repeats among the records themselves are caught too.
        for (const char* held : out) {
            known = known || stringCompare(held, path) == 0;
        }
        if (known) {
            memoryFree(path);
        } else {
            out.pushBack(path);
        }
    }
    // Only the pointers are dropped; the texts were freed or now belong to out.
    mMissingFiles.clear();
    return true;
}

void ResManager::clearMissingFiles() {
    ScopedMutexLock lock(mMutex);
    for (char* path : mMissingFiles) {
        memoryFree(path);
    }
    mMissingFiles.clear();
}

// Loading entries into instances: create functions by extension, locks, purging, CRCs.
#include "core/resManager.h"

#include "core/log.h"
#include "core/stream.h"
#include "core/streamToEnd.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

namespace {

// Files whose CRC is kept on every load: terrains and interiors.
const char* const AlwaysChecksummed[] = {".ter", ".dif"};

// Compares from the last dot, ignoring case: "hill.old.TER" matches, while "hill.ter.old" and a
// name without a dot do not.
bool alwaysChecksummed(const char* name) {
    const char* dot = stringFindLastChar(name, '.');
    if (!dot) {
        return false;
    }
    for (const char* extension : AlwaysChecksummed) {
        if (stringCompareNoCase(dot, extension) == 0) {
            return true;
        }
    }
    return false;
}

// Files without a create function of their own are tried as JPEG, then as PNG images.
ResourceInstance* createAsImage(ResManager& manager, Stream& stream, const char* name) {
    if (ResourceCreateFunction jpeg = manager.findCreateFunction(".jpg")) {
        if (ResourceInstance* made = jpeg(stream)) {
            return made;
        }
    }
    if (ResourceCreateFunction png = manager.findCreateFunction(".png")) {
        // The JPEG attempt may have moved the position, and a create function expects to start at
        // 0.
        stream.seek(0);
        if (ResourceInstance* made = png(stream)) {
            return made;
        }
    }
    Con::logError("Could not load %s as jpg or png.", name);
    Con::logError("ResourceObject::construct: NULL resource create function for '%s'.", name);
    return nullptr;
}

// crc32Update takes signed lengths: large blocks go in pieces.
U32 crcOfBlock(const U8* bytes, U32 sizeBytes, U32 crc) {
    // 2^30 bytes fit a signed 32-bit length. A block of 2.5 GiB goes as 1, 1 and 0.5 GiB, each
    // piece continuing from the CRC of the one before; an empty block returns crc unchanged.
    constexpr U32 PieceBytes = 1u << 30;
    while (sizeBytes > 0) {
        const U32 piece = sizeBytes < PieceBytes ? sizeBytes : PieceBytes;
        crc = crc32Update(bytes, static_cast<S32>(piece), crc);
        bytes += piece;
        sizeBytes -= piece;
    }
    return crc;
}

} // namespace

// Does not touch the entry's instance or lockCount: lockAndLoad stores the result in the entry,
// while loadInstance passes it to its caller. The entry's crc is overwritten either way.
ResourceInstance* ResourceObject::construct(bool computeCrc) {
    ResManager* manager = ResManager::get();
    Stream* stream = manager ? manager->loadStream(this) : nullptr;
    if (!stream) {
        return nullptr;
    }
    crc = InitialCrc;
    if (computeCrc || alwaysChecksummed(name)) {
        Con::logDebugIn(Con::LogSystem::Initialization, "computing resource CRC: %s", name);
        crc = crc32OfStream(*stream, InitialCrc);
    }
    ResourceCreateFunction create = manager->findCreateFunction(name);
    ResourceInstance* made = create ? create(*stream) : createAsImage(*manager, *stream, name);
    // The stream is closed before the instance is handed out, so a create function must read all
    // it needs and keep no reference to the stream.
    manager->closeFile(stream);
    if (made) {
        made->mOwner = this;
    }
    return made;
}

// Does not look at lockCount; callers that must spare an instance in use test it first. Clearing
// the pointer makes a repeated call harmless.
void ResourceObject::destroyInstance() {
    delete instance;
    instance = nullptr;
}

void ResourceHandle::assign(ResourceObject* entry) {
    // Assigning the entry already held works as long as the caller acquired it again: the count
    // goes from 2 to 1 and the instance stays.
    release();
    mEntry = entry;
}

void ResourceHandle::release() {
    // A handle that outlives the manager only forgets its pointer, since the entry was deleted
    // with the manager.
    if (mEntry && ResManager::get()) {
        ResManager::get()->release(mEntry);
    }
    mEntry = nullptr;
}

void ResManager::setCreateFunction(const char* extension, ResourceCreateFunction function) {
    if (!extension || !function) {
        return;
    }
    ScopedMutexLock lock(mMutex);
    const char* dot = stringFindLastChar(extension, '.');
    const StringTableEntry key = internString(dot ? dot : extension, false);
    // The two vectors run in parallel, a function having the index of its extension, so they must
    // grow together. The first registration of an extension wins.
    if (!mCreateExtensions.contains(key)) {
        mCreateExtensions.pushBack(key);
        mCreateFunctions.pushBack(function);
    }
}

ResourceCreateFunction ResManager::findCreateFunction(const char* fileName) {
    const char* dot = fileName ? stringFindLastChar(fileName, '.') : nullptr;
    if (!dot) {
        return nullptr;
    }
    ScopedMutexLock lock(mMutex);
    // An extension never interned gives null, which matches no registered key and so ends as "no
    // function".
    const S32 index = mCreateExtensions.indexOf(StringTable::global()->findExisting(dot, false));
    return index < 0 ? nullptr : mCreateFunctions[static_cast<U32>(index)];
}

ResourceObject* ResManager::acquire(const char* path, bool computeCrc, bool trackUse) {
    // Covers both the lookup and the load, so the entry cannot be freed between the two.
    ScopedMutexLock lock(mMutex);
    return lockAndLoad(lookUpOrRecordMissing(path), computeCrc, trackUse);
}

ResourceObject* ResManager::lockAndLoad(ResourceObject* entry, bool computeCrc, bool trackUse) {
    if (!entry) {
        return nullptr;
    }
    ScopedMutexLock lock(mMutex);
    // Only an unlocked instance may be replaced, as holders of a lock may be using it. A locked
    // entry keeps its instance and the CRC it was loaded with.
    if (entry->lockCount == 0 && computeCrc && entry->instance) {
        entry->destroyInstance(); // rebuilt below with its CRC
    }
    // The use counts even if the load below fails.
    if (trackUse) {
        noteUse(entry);
    }
    // Taken before construct runs, so that a create function calling back into the manager cannot
    // purge or free this entry while it is loading.
    ++entry->lockCount;
    removeFromPurgeList(entry);
    if (entry->instance) {
        return entry;
    }
    if (mPreloadDone) {
        Con::logDebug("Preload: resource wasn't already loaded: %s", entry->name);
    }
    entry->instance = entry->construct(computeCrc);
    if (!entry->instance) {
        // Gives the lock back directly instead of through release; without an instance there is
        // nothing for the purge list.
        --entry->lockCount;
        return nullptr;
    }
    return entry;
}

void ResManager::noteUse(ResourceObject* entry) {
    // The first use adds the entry to mUsedEntries, so it stands there once, in order of first
    // use.
    if (entry->mUseCount == 0) {
        mUsedEntries.pushBack(entry);
    }
    ++entry->mUseCount;
    entry->mLastUseMs = getRealMilliseconds();
}

void ResManager::release(ResourceObject* entry) {
    if (!entry) {
        return;
    }
    ScopedMutexLock lock(mMutex);
    if (entry->lockCount <= 0) {
        Con::logError("ResManager::release: %s/%s is not locked", entry->path, entry->name);
        return;
    }
    --entry->lockCount;
    // The instance is kept as a cache at lock count 0 and merely becomes eligible for purging; a
    // later lockAndLoad takes it off the list again.
    if (entry->lockCount == 0 && entry->instance) {
        mPurgeList.pushBack(entry);
    }
}

void ResManager::removeFromPurgeList(ResourceObject* entry) {
    // Removes every occurrence, searching afresh each time because erasing shifts the indices.
    for (S32 index = mPurgeList.indexOf(entry); index >= 0; index = mPurgeList.indexOf(entry)) {
        mPurgeList.eraseAt(static_cast<U32>(index));
    }
}

ResourceInstance* ResManager::loadInstance(const char* path, bool computeCrc) {
    ScopedMutexLock lock(mMutex);
    // Does not fall back to "dc/cache", unlike acquire; a miss is recorded while tracking.
    ResourceObject* entry = findEntry(path);
    if (!entry) {
        return nullptr;
    }
    Con::logDebugIn(Con::LogSystem::Initialization, "ResManager::loadInstance: %s", path);
    return entry->construct(computeCrc);
}

bool ResManager::registerInstance(const char* path, ResourceInstance* instance, bool extraLock) {
    StringTableEntry directory = nullptr;
    StringTableEntry name = nullptr;
    // Checked before anything changes, so on false the instance still belongs to the caller.
    if (!instance || !splitPath(path, directory, name)) {
        return false;
    }
    ScopedMutexLock lock(mMutex);
    ResourceObject* entry = lookUp(path);
    if (entry && entry->instance) {
        return false;
    }
    if (!entry) {
        entry = findOrCreateEntry(directory, name); // stays Stale: never re-read from a file
    }
    entry->instance = instance;
    instance->mOwner = entry;
    // Without extraLock the count goes 0, 1 and back to 0 in release, which puts the instance on
    // the purge list. With it the count ends at 1, and the instance stays until someone releases
    // that lock.
    entry->lockCount += extraLock ? 2 : 1;
    release(entry);
    return true;
}

bool ResManager::getCRC(const char* path, U32& crc, U32 start) {
    ScopedMutexLock lock(mMutex);
    ResourceObject* entry = findEntry(path);
    // A locked entry is refused because its instance is destroyed below.
    if (!entry || !(entry->flags & (ResourceObject::InZip | ResourceObject::OnDisk)) ||
        entry->lockCount != 0) {
        return false;
    }
    removeFromPurgeList(entry);
    // A cached instance is dropped even if reading then fails, so the next acquire builds it
    // again.
    entry->destroyInstance();
    Stream* stream = loadStream(entry);
    if (!stream) {
        return false;
    }
    const bool read = readStreamToEnd(*stream, mCrcBuffer);
    closeFile(stream);
    if (!read) {
        return false;
    }
    // Written only on success. Passing one file's result as start for the next chains several
    // files into one checksum.
    crc = crcOfBlock(mCrcBuffer.data(), mCrcBuffer.size(), start);
    return true;
}

// The entry stays registered, so a later acquire can load it again.
void ResManager::purgeEntry(ResourceObject* entry) {
    if (!entry) {
        return;
    }
    ScopedMutexLock lock(mMutex);
    if (entry->lockCount != 0) {
        Con::logWarning("trying to purge resource with non-zero lockCount: %s/%s", entry->path,
                        entry->name);
        return;
    }
    removeFromPurgeList(entry);
    entry->destroyInstance();
}

void ResManager::purgeAll() {
    ScopedMutexLock lock(mMutex);
    Con::logDebug("Purging resources...");
    // A copy, because purgeEntry erases from mPurgeList during the loop. If destroying an instance
    // releases the last lock on another entry, that entry joins mPurgeList but not the copy, and
    // waits for the next purge.
    const Vector<ResourceObject*> unlocked = mPurgeList;
    for (ResourceObject* entry : unlocked) {
        purgeEntry(entry);
    }
}

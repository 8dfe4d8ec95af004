// AssetManager: the package table, reading "version.txt" out of a package's archive through
// the resource manager, and the script functions.
#include "console/assetManager.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/zipArchive.h"
#include "platform/buildInfo.h"
#include "platform/platformFileSystem.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps a mutex-guarded table of script-registered packages and works out whether each is recent
// enough. Registering only creates a blank record; hashing or updating then opens the archive,
// finds its version entry and has the resource manager stream the first line. The lookup, listing
// and validity functions report what the last such read stored and open no archive themselves.
// Most script functions forward to one shared manager, while the up-to-date test just compares its
// two arguments.
constexpr U32 VersionLineSize = 1024;

// The decimal value of a version text; "unknown" and other non-numbers give 0.
U32 versionNumber(const char* text) {
    // Parsing stops at the first character that is not a digit, so "105b" gives 105. A 0 from
    // either build text switches off the version test in readPackageVersion.
    return U32(std::strtol(text ? text : "", nullptr, 10));
}

} // namespace

AssetManager::AssetManager(U32 protocolNumber, U32 buildNumber)
    : mProtocolNumber(protocolNumber), mBuildNumber(buildNumber) {}

AssetManager* AssetManager::get() {
    // A function-local static is initialised once even when threads race here, and as only a
    // pointer is static, no destructor runs at exit.
    static AssetManager* manager = new AssetManager(versionNumber(protocolVersionString()),
                                                    versionNumber(buildVersionString()));
    return manager;
}

// Compares interned addresses, so names differing only in case share one record. It takes no lock
// itself: callers must already hold mMutex.
AssetManager::Record* AssetManager::findRecord(const char* name) {
    const StringTableEntry key = internString(name ? name : "", false);
    for (Record& record : mRecords) {
        if (record.key == key) {
            return &record;
        }
    }
    return nullptr;
}

void AssetManager::insert(const char* name) {
    ScopedMutexLock lock(mMutex);
    if (Record* record = findRecord(name)) {
        // The reset keeps the record's place and first spelling, so the order of mapString does
        // not change.
        record->package = Package();
        return;
    }
    mRecords.pushBack({internString(name ? name : "", false), name ? name : "", Package()});
}

AssetManager::Package* AssetManager::find(const char* name) {
    ScopedMutexLock lock(mMutex);
    Record* record = findRecord(name);
    return record ? &record->package : nullptr;
}

void AssetManager::hashPackages() {
    ScopedMutexLock lock(mMutex);
    for (Record& record : mRecords) {
        Con::logDebug("Processing %s", record.name.c_str());
        // The result is ignored on purpose of the loop: one unreadable package does not stop the
        // rest.
        readPackageVersion(record.name.c_str(), &record.package);
    }
}

bool AssetManager::updatePackage(const char* name) {
    ScopedMutexLock lock(mMutex);
    Record* record = findRecord(name);
    if (!record) {
        return false;
    }
    if (isRegularFile(record->name.c_str())) {
        Con::logDebug("Re-processing %s", record->name.c_str());
        readPackageVersion(record->name.c_str(), &record->package);
    } else {
        // Only the validity is cleared; the last version read stays and is still listed.
        record->package.valid = false;
    }
    // True means the package is registered, not that its version could be read.
    return true;
}

std::string AssetManager::mapString() {
    ScopedMutexLock lock(mMutex);
    std::string text;
    for (const Record& record : mRecords) {
        text += record.name + "=" + std::to_string(S32(record.package.version)) + "\t";
    }
    return text;
}

void AssetManager::purge() {
    ScopedMutexLock lock(mMutex);
    mRecords.clear();
}

void AssetManager::dump() {
    ScopedMutexLock lock(mMutex);
    for (const Record& record : mRecords) {
        Con::logInfo("%s=%d", record.name.c_str(), S32(record.package.version));
    }
}

bool AssetManager::readPackageVersion(const char* name, Package* record) const {
    ResManager* resources = ResManager::get();
    // The last slash splits folder from file name. A null name leaves slash null, which ends the
    // call before the path check sees the name.
    const char* slash = name ? std::strrchr(name, '/') : nullptr;
    // Names come from downloads: only archives inside the working folder are opened.
    if (!resources || !record || !slash || !ResManager::isWritablePath(name)) {
        return false;
    }
    ZipArchiveDirectory archive;
    if (!archive.open(name)) {
        return false;
    }
    const ZipDirectoryEntry* found = nullptr;
    for (const ZipDirectoryEntry& entry : archive.getEntries()) {
        // The match is case-sensitive and the first one wins; the entry's folder is not compared
        // but is passed on in entry.path.
        if (std::strcmp(entry.name, "version.txt") == 0) {
            found = &entry;
            break;
        }
    }
    if (!found) {
        return false;
    }
    ResourceObject entry;
    entry.flags = ResourceObject::InZip;
    // For packages/rooms01.zip, zipPath becomes "packages" and zipName "rooms01.zip".
    entry.zipPath = internString(std::string(name, size_t(slash - name)).c_str(), true);
    entry.zipName = internString(slash + 1, true);
    entry.fileOffset = found->localHeaderOffset;
    entry.fileSize = found->uncompressedSize;
    entry.compressedSize = found->compressedSize;
    entry.path = found->directory;
    entry.name = found->name;
    Stream* stream = resources->loadStream(&entry);
    if (!stream) {
        return false;
    }
    char line[VersionLineSize];
    stream->readTextLine(line, sizeof(line));
    // The stream goes back before parsing, which needs only the local buffer.
    resources->closeFile(stream);

    record->version = U32(std::strtol(line, nullptr, 10));
    // With protocol 20 and build 105, version 105 passes, while 50 meets the protocol but fails
    // the build. If either number is 0, both tests are dropped. The version is stored even when it
    // fails.
    record->valid = mProtocolNumber == 0 || mBuildNumber == 0 ||
                    (record->version >= mProtocolNumber && record->version >= mBuildNumber);
    return record->valid;
}

// The two counts are the least and greatest argc, which includes the function's own name, so 2, 2
// means exactly one argument.
ConsoleFunction(assetManagerInsert, bool, 2, 2, "") {
    AssetManager::get()->insert(argv[1]);
    return true;
}

ConsoleFunction(assetManagerHashPackages, void, 1, 1, "") {
    AssetManager::get()->hashPackages();
}

ConsoleFunction(assetManagerUpdatePackage, bool, 2, 2, "") {
    return AssetManager::get()->updatePackage(argv[1]);
}

ConsoleFunction(assetManagerPackageVersion, S32, 2, 2, "") {
    const AssetManager::Package* package = AssetManager::get()->find(argv[1]);
    // An unregistered package gives 0, just like one registered but not yet read.
    return package ? S32(package->version) : 0;
}

ConsoleFunction(assetManagerIsValidZip, bool, 2, 2, "") {
    const AssetManager::Package* package = AssetManager::get()->find(argv[1]);
    return package && package->valid;
}

// The listing is a temporary std::string, so its text is interned to give the script a pointer
// that outlives this call.
ConsoleFunction(assetManagerMapString, const char*, 1, 1, "") {
    return internString(AssetManager::get()->mapString().c_str(), true);
}

ConsoleFunction(assetManagerPurge, bool, 1, 1, "") {
    AssetManager::get()->purge();
    return true;
}

ConsoleFunction(assetManagerDump, void, 1, 1, "") {
    AssetManager::get()->dump();
}

ConsoleFunction(packageUpToDate, bool, 3, 3, "") {
    return U32(std::strtol(argv[1], nullptr, 10)) >= U32(std::strtol(argv[2], nullptr, 10));
}

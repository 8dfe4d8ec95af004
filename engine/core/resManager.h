// ResManager: the one registry through which the program finds, opens, creates and loads
// its data files, whether loose files below the mod folders or entries of the zip archives
// found there. ResourceObject is one known file, ResourceInstance a file loaded into a typed
// object, ResourceHandle one lock on a loaded file.
//
// Paths are relative to the working folder, use "/" and are split at their last "/" into
// directory and file name; both parts are compared ignoring letter case, and a path without
// a directory (or with an empty one) is never found. An archive X.zip acts as a folder X
// beside it. A later registration of a path wins: a scan registers the files of each folder
// in byte order of their directories, so the loose files of a folder override the entries
// of an archive lying above them.
//
// Loaded instances are built by a create function chosen by the file's extension, locked
// while in use and cached while unlocked until a purge. Every operation takes the manager's
// one recursive lock; create functions therefore run under it, and on the "ResourceManager
// Loader" thread as well as the main thread.
#pragma once

#include "core/crc.h"
#include "core/log.h"
#include "core/memoryUsage.h"
#include "core/vector.h"
#include "platform/platformFile.h"
#include "platform/platformFileSystem.h"
#include "platform/platformMutex.h"
#include "platform/types.h"

#include <atomic>
#include <memory>
#include <unordered_map>

class FileStream;
class ResManager;
class ResourceObject;
class Stream;
class Thread;
class ZipArchiveDirectory;

// Base of every loaded resource; the manager destroys it.
class ResourceInstance {
public:
    ResourceInstance() = default;
    virtual ~ResourceInstance() = default;
    ResourceInstance(const ResourceInstance&) = delete;
    ResourceInstance& operator=(const ResourceInstance&) = delete;

    // The entry it was built from; set by the manager.
    ResourceObject* getOwner() const { return mOwner; }

private:
    friend class ResourceObject;
    friend class ResManager;
    ResourceObject* mOwner = nullptr;
};

// Builds an instance from an open stream at position 0; null when the data is not usable.
// Runs under the manager's lock, also on the loader thread.
typedef ResourceInstance* (*ResourceCreateFunction)(Stream& stream);

// One known file or archive entry. The manager owns every entry it registered until
// ResManager::freeEntry or its own end; callers hold plain pointers.
class ResourceObject {
public:
    enum Flags : S32 {
        InZip = 1,  // an entry of the archive zipPath/zipName
        OnDisk = 2, // the file path/name
        Stale = 4,  // new, or not found again by a rescan: cannot be opened
    };

    ResourceObject() = default;
    ResourceObject(const ResourceObject&) = delete;
    ResourceObject& operator=(const ResourceObject&) = delete;

    // A new instance built from the entry's data (the caller owns it), or null. Sets the
    // entry's CRC: computed when asked and always for ".ter" and ".dif" files, else all
    // bits set.
    ResourceInstance* construct(bool computeCrc);
    void destroyInstance();
    // The two file times of path/name in the working folder; false when it is absent.
    bool readFileTimes(FileTime* creationTime, FileTime* lastWriteTime) const;

    S32 flags = Stale;
    // Interned as spelled on disk or in the archive, so that the file opened is the one
    // that was listed.
    StringTableEntry path = nullptr; // directory, for example common/ui
    StringTableEntry name = nullptr; // file name, for example main.cs
    // The archive holding the entry; zipPath is null for a mod archive in the working
    // folder.
    StringTableEntry zipPath = nullptr;
    StringTableEntry zipName = nullptr;
    U32 fileOffset = 0;     // of the local header inside the archive
    U32 fileSize = 0;       // uncompressed
    U32 compressedSize = 0; // as stored; the file size for disk files
    ResourceInstance* instance = nullptr;
    S32 lockCount = 0;
    U32 crc = InitialCrc;

private:
    friend class ResManager;

    // Dictionary keys: path and name interned ignoring case.
    StringTableEntry mPathKey = nullptr;
    StringTableEntry mNameKey = nullptr;
    // Entry list, in registration order.
    ResourceObject* mPrevious = nullptr;
    ResourceObject* mNext = nullptr;
    // Preload record: uses counted while tracking, last use in milliseconds.
    U32 mUseCount = 0;
    U32 mLastUseMs = 0;
};

// Holds one lock on an acquired entry and gives it back when released or destroyed.
class ResourceHandle {
public:
    ResourceHandle() = default;
    explicit ResourceHandle(ResourceObject* entry) : mEntry(entry) {}
    ~ResourceHandle() { release(); }
    ResourceHandle(const ResourceHandle&) = delete;
    ResourceHandle& operator=(const ResourceHandle&) = delete;

    // Releases the entry held before, then holds entry, which the caller acquired.
    void assign(ResourceObject* entry);
    void release();

    ResourceObject* getEntry() const { return mEntry; }
    ResourceInstance* getInstance() const { return mEntry ? mEntry->instance : nullptr; }

private:
    ResourceObject* mEntry = nullptr;
};

class ResManager {
public:
    static constexpr U32 PathBufferSize = 2048;
    static constexpr U32 PreloadLineSize = 4096;
    // The preload pass stops once memory has grown by this share of the physical memory
    // available at start.
    static constexpr F64 PreloadMemoryLimit = 0.3;

    // The one manager. usesPreload is false for a dedicated server that is not standalone:
    // no preload pass and no "preload.txt" at the end.
    static void create(bool usesPreload);
    // Ends the loader thread (after its pass, unless stopLoader was called), writes
    // "preload.txt", purges and frees every entry.
    static void destroy();
    static ResManager* get() { return smInstance; }
    // Installs the describer of the running script's call stack that the missing-file
    // lines and every other line logged below the console use (Con::callStackText).
    static void setCallStackTextFunction(Con::CallStackTextFunction function) {
        Con::setCallStackTextFunction(function);
    }

    // Registry (resManager.cpp, resManagerScan.cpp)
    // Marks every entry stale and scans the accepted mod folders in the order given; a
    // name is accepted when it is a folder directly in the working folder (exact case, not
    // ".svn" or "CVS") or names an archive name.zip there. Names are only read during the
    // call.
    void setModPaths(U32 count, const char* const* names);
    // The accepted names joined with ";", or null before the first accepted setModPaths.
    StringTableEntry getModPaths();
    // Registers every file below a directory; archives among them open as folders. A
    // directory that is not a writable path (see isWritablePath) is refused.
    void scanDirectory(const char* directory);
    // Registers a file that exists on disk at a writable path.
    bool addFile(const char* path);
    // Forgets the path (the file on disk stays); a "dc/cache" copy stays registered.
    bool removeFile(const char* path);
    // Deletes an entry and its instance. A locked entry is only forgotten: its path no
    // longer finds it, and it lives on for its holders until the manager ends.
    void freeEntry(ResourceObject* entry);
    // The current entry of the path; a miss is recorded while tracking.
    ResourceObject* findEntry(const char* path);
    // findEntry, then the same path below "dc/cache"; records nothing.
    ResourceObject* findWithCacheFallback(const char* path);
    // findWithCacheFallback; a miss is recorded while tracking, so that the server may be
    // asked for the file.
    ResourceObject* findOrRecordMissing(const char* path);
    // The path as the world's server names it: without a leading "dc/cache/".
    static const char* withoutCacheFolder(const char* path);
    U32 fileSizeOf(const char* path);
    StringTableEntry getEntryDirectory(const char* path);

    // Missing files
    void setMissingFileTracking(bool on);
    // Moves the recorded paths (memoryAlloc copies) into out, dropping those out already
    // holds; false when none were recorded.
    bool takeMissingFiles(Vector<char*>& out);
    void clearMissingFiles();

    // Streams (resManagerStreams.cpp). Streams returned belong to the caller, who gives
    // them back through closeFile.
    Stream* openFile(const char* path);
    // openFile, then the same path below "dc/cache" (a file the world's server sent); a miss
    // is recorded while tracking, so that the server may be asked for it.
    Stream* openFileWithCacheFallback(const char* path);
    // Null for stale entries, files that cannot be opened, archive entries whose local
    // header is missing and methods other than stored and deflated.
    Stream* loadStream(ResourceObject* entry);
    // Deleting the stream closes the archive or file under it as well.
    void closeFile(Stream* stream);
    // A relative path inside the working folder: not empty, no leading "/", no ":" or "\",
    // no empty or ".." component.
    static bool isWritablePath(const char* path);
    // A writable path that has a directory: the paths createFileForWrite accepts.
    static bool canCreateFile(const char* path);
    // Creates the folders along a path that canCreateFile accepts, opens stream on it and
    // registers it.
    bool createFileForWrite(FileStream& stream, const char* path, File::AccessMode mode);
    void setEchoFileLoads(bool on);

    // Listings (resManagerMatch.cpp)
    // The next current entry whose directory/name matches expression (wildcards, case
    // ignored). *token null starts a new iteration; otherwise it continues after the entry
    // last returned. On a match *outPath is a memoryAlloc copy the caller frees. One
    // iteration at a time in the whole process.
    bool findMatch(const char* expression, char** outPath, ResourceObject** token);
    // Total file size of the entries findMatch yields for expression, modulo 2^32.
    U32 totalSizeOfMatches(const char* expression);
    void dumpKnownFiles();

    // Loading (resManagerLoad.cpp)
    // For the text from the extension's last "."; a second registration is ignored.
    void setCreateFunction(const char* extension, ResourceCreateFunction function);
    ResourceCreateFunction findCreateFunction(const char* fileName);
    // The path's entry, else its copy below "dc/cache", loaded and locked; a miss is
    // recorded only when both are absent.
    ResourceObject* acquire(const char* path, bool computeCrc, bool trackUse);
    ResourceObject* lockAndLoad(ResourceObject* entry, bool computeCrc, bool trackUse);
    void release(ResourceObject* entry);
    // A separate instance the caller owns.
    ResourceInstance* loadInstance(const char* path, bool computeCrc);
    // Adopts an instance built in memory for a path with a directory; false, with the
    // instance still the caller's, when the path already holds one.
    bool registerInstance(const char* path, ResourceInstance* instance, bool extraLock);
    // CRC-32 of the whole data of an unlocked disk or archive entry, from start.
    bool getCRC(const char* path, U32& crc, U32 start);
    void purgeEntry(ResourceObject* entry);
    void purgeAll();

    // Preload (resourcePreload.cpp)
    void startLoaderThread();
    // Asks the preload pass to end before its next line; for shutdown.
    void stopLoader();
    // 0, or -1 when the folders could not be made, -2 when the file could not be written.
    S32 writePreloadList();
    void dumpResourceMetrics();

private:
    // Dictionary key: directory and name interned ignoring case, compared by identity.
    struct PathKey {
        StringTableEntry path;
        StringTableEntry name;
        bool operator==(const PathKey& other) const {
            return path == other.path && name == other.name;
        }
    };
    struct PathKeyHash {
        std::size_t operator()(const PathKey& key) const;
    };

    explicit ResManager(bool usesPreload);
    ~ResManager();
    ResManager(const ResManager&) = delete;
    ResManager& operator=(const ResManager&) = delete;

    // resManager.cpp
    // Interns both parts as spelled; false without a "/" or with an empty part.
    static bool splitPath(const char* path, StringTableEntry& directory, StringTableEntry& name);
    ResourceObject* lookUp(const char* path);
    ResourceObject* lookUpWithCacheFallback(const char* path);
    // lookUpWithCacheFallback; a miss is recorded (while tracking).
    ResourceObject* lookUpOrRecordMissing(const char* path);
    ResourceObject* lookUpSplit(const char* directory, U32 directoryLength, const char* name);
    ResourceObject* findOrCreateEntry(StringTableEntry directory, StringTableEntry name);
    ResourceObject* findOrCreateArchiveEntry(StringTableEntry directory, StringTableEntry name,
                                             StringTableEntry zipPath, StringTableEntry zipName);
    ResourceObject* newEntry(const PathKey& key);
    void setCurrent(ResourceObject* entry);
    bool isCurrent(const ResourceObject* entry) const;
    void unlinkEntry(ResourceObject* entry);
    void recordMissing(const char* path);

    // resManagerScan.cpp
    bool acceptModPath(const char* name);
    bool addModArchive(const char* name);
    void openArchive(ResourceObject* archive);
    void addArchiveEntries(const ZipArchiveDirectory& archive, StringTableEntry zipPath,
                           StringTableEntry zipName);
    ResourceObject* registerFoundFile(StringTableEntry directory, StringTableEntry name,
                                      U32 sizeBytes);

    // resManagerLoad.cpp
    void removeFromPurgeList(ResourceObject* entry);
    void noteUse(ResourceObject* entry);

    // resourcePreload.cpp
    enum class PreloadStep {
        Next,
        StopReading, // the memory limit was reached
        Abandon,     // the program is shutting down
    };
    static S32 runLoader(void* manager);
    void preload();
    bool preloadFile();
    PreloadStep preloadLine(const char* line);
    bool memoryLimitReached();

    static ResManager* smInstance;

    Mutex mMutex;
    StringTableEntry mModPaths = nullptr;
    Vector<ResourceObject*> mPurgeList;
    ResourceObject* mFirstEntry = nullptr;
    ResourceObject* mLastEntry = nullptr;
    std::unordered_map<PathKey, ResourceObject*, PathKeyHash> mDictionary;
    ResourceObject* mMatchPosition = nullptr; // the entry findMatch returned last
    std::atomic<bool> mEchoFileLoads{false};
    Vector<char*> mMissingFiles;
    bool mTrackMissingFiles = false;
    Vector<StringTableEntry> mCreateExtensions; // interned ignoring case, with the "."
    Vector<ResourceCreateFunction> mCreateFunctions;
    Vector<U8> mCrcBuffer; // the bytes of the file checksummed last

    // Preload
    const bool mUsesPreload;
    Vector<ResourceObject*> mUsedEntries; // entries with a preload record, by first use
    std::unique_ptr<Thread> mLoaderThread;
    std::atomic<bool> mPreloadDone{false};
    std::atomic<bool> mStopLoader{false};
    MemoryUsage mMemory;
};

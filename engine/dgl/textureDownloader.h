// TextureDownloader: fetches textures that are found nowhere on disk from the download host.
// Here the wanted names, their priority queue and the handles waiting for each name; the
// transfers that fetch the files come with the web layer.
//
// A handle is registered by pointer and must unregister before it dies (TextureHandle does
// so in its destructor and whenever it turns to another texture), so a finished name never
// calls back a handle that is gone. Main thread only.
#pragma once

#include "dgl/textureManager.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class TextureHandle;

// What a finished name hands to each waiting handle. The properties are the registration's
// own copy, so they outlive the loading period that made them.
struct DownloadResult {
    StringTableEntry name = nullptr;
    StringTableEntry localFile = nullptr;
    TextureLoadProperties properties;
};

typedef void (*DownloadCallback)(TextureHandle* handle, const DownloadResult& result);

struct DownloadRegistration {
    TextureHandle* handle = nullptr;
    DownloadCallback callback = nullptr;
    DownloadResult result;
};

// One wanted name and the state of its attempts.
struct DownloadJob {
    bool succeeded = false;
    bool finished = false;
    bool extensionChosen = false;
    S32 priority = 0; // 100 for urgent requests, else 0; raised while its placeholder is drawn
    U32 attempts = 1;
    U32 extensionIndex = 0;
    StringTableEntry cacheFolder = nullptr;
    StringTableEntry folder = nullptr;   // the name up to its last "/"
    StringTableEntry fileName = nullptr; // the rest, in its own letter case
    StringTableEntry localFile = nullptr;
};

// The wanted names: a max-heap on the heap priority, and the job of every name ever queued.
class DownloadQueue {
public:
    struct HeapEntry {
        StringTableEntry name;
        S32 priority;
    };

    DownloadQueue() = default;
    ~DownloadQueue() { clear(); }
    DownloadQueue(const DownloadQueue&) = delete;
    DownloadQueue& operator=(const DownloadQueue&) = delete;

    // The new entry starts at heap priority 0 whatever its job's; the job gains priority.
    void push(StringTableEntry name, DownloadJob* job, S32 priority);
    // The job of the top name, which stays known; null when the heap is empty.
    DownloadJob* pop();
    // Forgets every name; jobs never started are deleted.
    void clear();

    bool isKnown(StringTableEntry name) const { return mJobsByName.count(name) != 0; }
    // The job of a name still queued; null once it started or when unknown.
    DownloadJob* queuedJob(StringTableEntry name) const;
    U32 queuedCount() const { return U32(mHeap.size()); }

private:
    std::vector<HeapEntry> mHeap;
    std::unordered_map<StringTableEntry, DownloadJob*> mJobsByName;
};

class TextureDownloader {
public:
    static constexpr S32 UrgentPriority = 100;
    static constexpr const char* CacheFolder = "dc/cache";

    // The one downloader, made on first use.
    static TextureDownloader* instance();
    // The host whose packages folder textures come from.
    void setHost(const char* host);

    // Registers the handle for the name and queues the name unless it is known already;
    // false for a null name or one that failed before (the handle is not registered).
    bool queueRequest(const char* name, TextureHandle* handle, DownloadCallback callback,
                      const TextureLoadProperties& properties, bool urgent);
    // A copy of a handle waits for what the original waits for: the first registration of
    // the name is copied for it. False for a null or failed name, true otherwise.
    bool registerCopy(TextureHandle* handle, const char* name);
    // Forgets the handle's registrations for the name, or for every name.
    void unregister(TextureHandle* handle, const char* name);
    void unregisterAll(TextureHandle* handle);
    // Forgets the handle's registrations for every name but keep.
    void unregisterAllBut(TextureHandle* handle, StringTableEntry keep);

    bool isKnown(const char* name) const;
    DownloadJob* queuedJob(const char* name) const;
    // A drawn texture's name moves up the queue while it waits there.
    void raisePriority(const char* name);
    // The local file recorded for a finished name, or null.
    StringTableEntry downloadedFile(const char* name) const;
    U32 queuedCount() const { return mQueue.queuedCount(); }
    // Handles waiting for the name (a handle registered twice counts twice).
    U32 waitingCount(const char* name) const;
    bool isWaiting(TextureHandle* handle, StringTableEntry name) const;
    // Forgets every registration and every queued name; names that failed stay failed.
    void purge();

private:
    typedef std::vector<std::unique_ptr<DownloadRegistration>> RegistrationList;

    TextureDownloader() = default;
    void addRegistration(StringTableEntry name, std::unique_ptr<DownloadRegistration> entry);
    void removeRegistrations(TextureHandle* handle, StringTableEntry name);
    static DownloadJob* makeJob(StringTableEntry name);

    std::set<StringTableEntry> mMissingNames;
    DownloadQueue mQueue;
    std::unordered_map<StringTableEntry, StringTableEntry> mDownloadedFiles;
    std::map<StringTableEntry, RegistrationList> mWaiting;
    // The names each registered handle waits for, so a handle leaves in time proportional
    // to its own registrations.
    std::unordered_map<TextureHandle*, std::vector<StringTableEntry>> mNamesByHandle;
};

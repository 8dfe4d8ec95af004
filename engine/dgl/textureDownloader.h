// TextureDownloader: fetches textures that are found nowhere on disk from the download host
// into "dc/cache". It keeps the wanted names in a priority queue, runs at most two transfers
// at once, retries a transfer that timed out, tries ".png" then ".jpg", and calls back every
// handle waiting for a name, one simulation event per handle 1 ms apart. A name that cannot
// be fetched is answered with "platform/client/ui/no_texture.jpg" and never asked again.
//
// The transfers come from the web layer through a factory it installs (setTransferFactory),
// so this library never includes it; they report back on the main thread through
// onTransferDone and onTransferError.
//
// A handle is registered by pointer and must unregister before it dies (TextureHandle does
// so in its destructor and whenever it turns to another texture); that also takes it out of
// the callbacks already posted for it, so a handle that is gone is never called back.
// Main thread only.
#pragma once

#include "console/simEvent.h"
#include "console/simObject.h"
#include "dgl/textureManager.h"
#include "platform/types.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class TextureDownloaderCallback;
class TextureHandle;
struct DownloadJob;

// One HTTP transfer of a file into its local path. Deleting it stops it; it reports nothing
// afterwards.
class TextureTransfer {
public:
    virtual ~TextureTransfer() = default;
    // False when the transfer cannot start.
    virtual bool start() = 0;
    // The same request again after a time-out.
    virtual bool restart() = 0;
};

// Null when the web layer refuses the request. The transfer reports to the downloader with
// the job it was made for.
typedef TextureTransfer* (*TextureTransferFactory)(DownloadJob* job, const char* url,
                                                   const char* localFile, U32 timeoutSeconds);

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
    std::unique_ptr<TextureTransfer> transfer; // the current attempt's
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
    // The job of the top name, which stays known, and the name; null when the heap is empty.
    DownloadJob* pop(StringTableEntry* name = nullptr);
    // Forgets every name; jobs never started are deleted.
    void clear();
    // Every 8th call rebuilds the heap from the jobs' own priorities; a job still at 0 is
    // raised to 5 then.
    void reprioritise();
    // The heap entries from the highest heap priority down.
    std::vector<HeapEntry> entriesInOrder() const;

    bool isKnown(StringTableEntry name) const { return mJobsByName.count(name) != 0; }
    // The job of a name still queued; null once it started or when unknown.
    DownloadJob* queuedJob(StringTableEntry name) const;
    U32 queuedCount() const { return U32(mHeap.size()); }

private:
    std::vector<HeapEntry> mHeap;
    std::unordered_map<StringTableEntry, DownloadJob*> mJobsByName;
    static S32 smReprioritiseCounter;
};

class TextureDownloader {
public:
    static constexpr S32 UrgentPriority = 100;
    static constexpr const char* CacheFolder = "dc/cache";
    static constexpr const char* MissingPicture = "platform/client/ui/no_texture.jpg";
    static constexpr U32 MaxRunning = 2;
    static constexpr U32 TimeoutSeconds = 60;
    static constexpr U32 MaxAttempts = 3;
    static constexpr S32 TimedOutCode = 28; // the transfer library's time-out
    static constexpr U32 MaxURLChars = 2047;
    // Used when the host setting is empty.
    static constexpr const char* DefaultHost = "localhost";

    // The one downloader, made on first use.
    static TextureDownloader* instance();
    static void setTransferFactory(TextureTransferFactory factory);

    // The host whose "packages" folder textures come from: "http://<host>/packages"; a host
    // written with "http://" or "https://" keeps its scheme.
    void setHost(const char* host);
    const char* baseUrl() const { return mBaseUrl.c_str(); }
    void setAllowDownloads(bool allow) { mAllowDownloads = allow; }
    bool allowDownloads() const { return mAllowDownloads; }

    // Registers the handle for the name and queues the name unless it is known already;
    // false for a null name, one that failed before, or one that is not a plain relative
    // path (the handle is not registered).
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
    // Running transfers go on, and call nobody back when they end.
    void purge();

    // Finishes the jobs whose transfers ended, then starts queued names while downloads are
    // allowed and fewer than two run.
    void processQueue();
    void dumpStats() const;
    U32 runningCount() const { return U32(mRunning.size()); }
    U32 finishedCount() const { return mFinishedCount; }
    U32 errorCount() const { return mErrorCount; }
    bool isMissing(const char* name) const;

    // The transfer's reports, on the main thread.
    void onTransferDone(DownloadJob* job);
    void onTransferError(DownloadJob* job, S32 code);

    // A posted callback delivers its registration, then leaves.
    void deliver(TextureDownloaderCallback* callback);

private:
    typedef std::vector<std::unique_ptr<DownloadRegistration>> RegistrationList;

    TextureDownloader();
    void addRegistration(StringTableEntry name, std::unique_ptr<DownloadRegistration> entry);
    void removeRegistrations(TextureHandle* handle, StringTableEntry name);
    // Callbacks posted for the handle (for the name, or any name when null) call nobody.
    void forgetPending(TextureHandle* handle, StringTableEntry name, StringTableEntry keep);
    static DownloadJob* makeJob(StringTableEntry name);
    void startNextAttempt(DownloadJob* job);
    void startAttempt(DownloadJob* job, const char* extension);
    void finishJob(StringTableEntry name, DownloadJob* job);
    void finishName(StringTableEntry name, DownloadJob* job, StringTableEntry file);
    static void postDoneEvent();

    std::string mBaseUrl;
    bool mAllowDownloads = false;
    std::unordered_map<StringTableEntry, DownloadJob*> mRunning;
    U32 mFinishedCount = 0;
    U32 mErrorCount = 0;
    std::unordered_map<TextureHandle*, std::vector<TextureDownloaderCallback*>> mPendingByHandle;

    std::set<StringTableEntry> mMissingNames;
    DownloadQueue mQueue;
    std::unordered_map<StringTableEntry, StringTableEntry> mDownloadedFiles;
    std::map<StringTableEntry, RegistrationList> mWaiting;
    // The names each registered handle waits for, so a handle leaves in time proportional
    // to its own registrations.
    std::unordered_map<TextureHandle*, std::vector<StringTableEntry>> mNamesByHandle;
};

// Carries one registration from a finished name to its handle; owns the registration.
class TextureDownloaderCallback : public SimObject {
public:
    explicit TextureDownloaderCallback(std::unique_ptr<DownloadRegistration> registration)
        : mRegistration(std::move(registration)) {}
    DownloadRegistration* registration() const { return mRegistration.get(); }

private:
    std::unique_ptr<DownloadRegistration> mRegistration;
};

// Delivers its target's registration (a TextureDownloaderCallback).
class TextureDownloaderCallbackEvent : public SimEvent {
public:
    void process(SimObject* target) override;
};

// Makes the downloader process its queue after a transfer reported.
class DLResourceDoneEvent : public SimEvent {
public:
    void process(SimObject* target) override;
};

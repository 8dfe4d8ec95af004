// The texture downloader: its queue, the attempts of each job, finishing names and calling
// back the handles that wait for them, and its script functions.
#include "dgl/textureDownloader.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/stringFunctions.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/textureLoader.h"
#include "platform/platformFileSystem.h"
#include "platform/platformString.h"

#include <algorithm>

// Fetches textures by URL and tells the waiting handles when a name is settled. queueRequest files
// a registration and a job under the name; processQueue starts jobs, and the transfer results post
// an event that runs it again to collect finished ones. finishName turns registrations into
// simulation events, through which deliver calls the handles back. mWaiting (by name) and
// mNamesByHandle (by handle) describe the same registrations and must change together;
// mPendingByHandle takes over once a callback is queued. Handles are held as raw pointers, so one
// must be unregistered before it is destroyed.
S32 DownloadQueue::smReprioritiseCounter = 0;

namespace {

constexpr U32 Render = Con::LogSystem::Render;
constexpr U32 RebuildEvery = 8;
constexpr S32 SettledPriority = 5;
const char* const Extensions[] = {".png", ".jpg"};
constexpr U32 ExtensionCount = 2;

// While this is null, startAttempt fails each attempt without a transfer, so a job runs through
// its extensions and ends as a missing name.
TextureTransferFactory gTransferFactory = nullptr;

// The standard heap functions put the greatest element first, so ordering by "less" makes pop take
// the highest priority.
bool lowerPriority(const DownloadQueue::HeapEntry& a, const DownloadQueue::HeapEntry& b) {
    return a.priority < b.priority;
}

// A name the cache may hold: relative, its folders and file plain names, never "." or "..",
// no back slash, colon, query or fragment mark, nothing below a blank.
bool isPlainRelativeName(const char* name) {
    if (!name[0] || name[0] == '/') {
        return false;
    }
    const char* segment = name;
    for (const char* at = name;; ++at) {
        const char c = *at;
        // The terminator closes the last segment just as a slash closes the others, so "a/" and
        // "a//b" are refused for an empty segment and "a/.." for its last one, while "a/..b"
        // passes.
        if (c == '/' || c == '\0') {
            const size_t length = size_t(at - segment);
            if (length == 0 || (length == 1 && segment[0] == '.') ||
                (length == 2 && segment[0] == '.' && segment[1] == '.')) {
                return false;
            }
            if (c == '\0') {
                return true;
            }
            // The cast matters where char is signed: bytes from 0x80 up would otherwise compare as
            // negative and be refused as control characters.
            segment = at + 1;
        } else if (c == '\\' || c == ':' || c == '?' || c == '#' || U8(c) < 0x20) {
            return false;
        }
    }
}

std::string urlEncodedText(const char* text) {
    // Room for three characters per byte, as in "%20", and the terminator: "a b" gets 3 * 3 + 1 =
    // 10. The string is cut to the length really written afterwards.
    const U32 size = 3 * stringLength(text) + 1;
    std::string encoded(size, '\0');
    urlEncodeInto(&encoded[0], text, size);
    encoded.resize(stringLength(encoded.c_str()));
    return encoded;
}

// Every folder of the path encoded on its own, joined with "/".
std::string urlEncodedPath(const char* path) {
    std::string encoded;
    const char* segment = path;
    for (const char* at = path;; ++at) {
        // Slashes are added back unencoded, because they must stay separators in the address; "a
        // b/c" is encoded as "a b" and "c".
        if (*at == '/' || *at == '\0') {
            encoded += urlEncodedText(std::string(segment, at).c_str());
            if (*at == '\0') {
                return encoded;
            }
            encoded += '/';
            segment = at + 1;
        }
    }
}

// The last extension of a file name is exactly ".png" or ".jpg".
bool hasOwnExtension(const char* fileName) {
    const char* dot = stringFindLastChar(fileName, '.');
    return dot && (stringCompare(dot, ".png") == 0 || stringCompare(dot, ".jpg") == 0);
}

// "http://<host>/packages"; a host written with its scheme keeps it.
std::string baseUrlFor(const char* host) {
    // Null, which the constructor passes, and an empty host both select DefaultHost.
    const char* chosen = host && host[0] ? host : TextureDownloader::DefaultHost;
    const bool hasScheme = stringCompareNoCaseN(chosen, "http://", 7) == 0 ||
                           stringCompareNoCaseN(chosen, "https://", 8) == 0;
    return std::string(hasScheme ? "" : "http://") + chosen + "/packages";
}

} // namespace

// ---- Queue ---------------------------------------------------------------------------------

void DownloadQueue::push(StringTableEntry name, DownloadJob* job, S32 priority) {
    // The queue takes ownership of the job. The heap entry starts at 0 whatever the priority
    // given, which is kept in the job and copied to the heap when reprioritise rebuilds it. The
    // name must not have a queued job already, since the map slot is overwritten; queueRequest
    // tests isKnown first.
    mHeap.push_back({name, 0});
    std::push_heap(mHeap.begin(), mHeap.end(), lowerPriority);
    job->priority += priority;
    mJobsByName[name] = job;
}

DownloadJob* DownloadQueue::pop(StringTableEntry* poppedName) {
    if (mHeap.empty()) {
        return nullptr;
    }
    std::pop_heap(mHeap.begin(), mHeap.end(), lowerPriority);
    const StringTableEntry name = mHeap.back().name;
    mHeap.pop_back();
    if (poppedName) {
        *poppedName = name;
    }
    // The job passes to the caller, and its name stays in the map with a null job. From then on
    // queuedJob returns null, so raisePriority no longer reaches it, and clear does not delete it.
    DownloadJob*& slot = mJobsByName[name];
    DownloadJob* job = slot;
    slot = nullptr;
    return job;
}

void DownloadQueue::clear() {
    mHeap.clear();
    for (auto& known : mJobsByName) {
        delete known.second;
    }
    mJobsByName.clear();
}

DownloadJob* DownloadQueue::queuedJob(StringTableEntry name) const {
    auto found = mJobsByName.find(name);
    return found == mJobsByName.end() ? nullptr : found->second;
}

// Copies the jobs' current priorities into the heap on every eighth call; calls 1 to 7 only count.
// raisePriority changes jobs without touching the heap, so its effect on the order waits for this
// rebuild.
void DownloadQueue::reprioritise() {
    ++smReprioritiseCounter;
    if (smReprioritiseCounter % RebuildEvery != 0) {
        return;
    }
    std::vector<HeapEntry> rebuilt = entriesInOrder();
    for (HeapEntry& entry : rebuilt) {
        DownloadJob* job = queuedJob(entry.name);
        if (!job) {
            continue;
        }
        // A job still at 0 is lifted to 5 once, and later raises add to that: one more gives 6.
        if (job->priority == 0) {
            job->priority = SettledPriority;
        }
        entry.priority = job->priority;
    }
    std::make_heap(rebuilt.begin(), rebuilt.end(), lowerPriority);
    mHeap.swap(rebuilt);
}

std::vector<DownloadQueue::HeapEntry> DownloadQueue::entriesInOrder() const {
    // Popping a copy yields the entries from highest to lowest priority and leaves the real heap
    // as it was.
    std::vector<HeapEntry> heap = mHeap;
    std::vector<HeapEntry> ordered;
    ordered.reserve(heap.size());
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), lowerPriority);
        ordered.push_back(heap.back());
        heap.pop_back();
    }
    return ordered;
}

// ---- Requests and registrations ------------------------------------------------------------

TextureDownloader* TextureDownloader::instance() {
    static TextureDownloader downloader;
    return &downloader;
}

TextureDownloader::TextureDownloader() : mBaseUrl(baseUrlFor(nullptr)) {}

void TextureDownloader::setTransferFactory(TextureTransferFactory factory) {
    gTransferFactory = factory;
}

void TextureDownloader::setHost(const char* host) {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureDownloader::setHost");
    mBaseUrl = baseUrlFor(host);
}

// Splits the name at its last slash: "skins/base/a.png" gives the folder "skins/base" and the file
// "a.png"; without a slash the folder is empty. The caller owns the job until it is pushed.
DownloadJob* TextureDownloader::makeJob(StringTableEntry name) {
    DownloadJob* job = new DownloadJob;
    job->cacheFolder = internString(CacheFolder, true);
    const char* slash = stringFindLastChar(name, '/');
    job->folder = slash ? StringTable::global()->internN(name, U32(slash - name), true)
                        : internString("", true);
    job->fileName = internString(slash ? slash + 1 : name, true);
    return job;
}

// Registers the handle for the name and queues a job if the name is new; a known name only gains
// another registration, so it is not fetched twice. False means that nothing was registered: the
// name is null, has already failed, or is refused.
bool TextureDownloader::queueRequest(const char* name, TextureHandle* handle,
                                     DownloadCallback callback,
                                     const TextureLoadProperties& properties, bool urgent) {
    if (!name) {
        return false;
    }
    // Spellings that differ only in letter case share this key, which the maps compare by address.
    // Lookups must intern the same way to find it.
    const StringTableEntry key = internString(name, false);
    if (mMissingNames.count(key)) {
        return false;
    }
    // The name becomes part of both an address and a local path, so it is checked before a job is
    // made; a known name passed this check when it was first queued.
    if (!mQueue.isKnown(key) && !isPlainRelativeName(name)) {
        Con::logError("TextureDownloader::queueRequest: refused name %s", name);
        return false;
    }
    auto registration = std::make_unique<DownloadRegistration>();
    registration->handle = handle;
    registration->callback = callback;
    registration->result.properties = properties;
    if (!mQueue.isKnown(key)) {
        Con::logDebugIn(Con::LogSystem::Render, "Queueing request for %s(%p)", key,
                        static_cast<void*>(handle));
        // The job keeps the name's own letter case for the address it fetches.
        mQueue.push(key, makeJob(internString(name, true)), urgent ? UrgentPriority : 0);
        addRegistration(key, std::move(registration));
        processQueue();
        return true;
    }
    addRegistration(key, std::move(registration));
    return true;
}

bool TextureDownloader::registerCopy(TextureHandle* handle, const char* name) {
    if (!name) {
        return false;
    }
    const StringTableEntry key = internString(name, false);
    if (mMissingNames.count(key)) {
        return false;
    }
    auto waiting = mWaiting.find(key);
    if (waiting != mWaiting.end() && !waiting->second.empty()) {
        // The copy takes the callback and properties of the first registration waiting, with only
        // the handle replaced. When nothing waits for the name, nothing is added, yet the result
        // is still true.
        auto copy = std::make_unique<DownloadRegistration>(*waiting->second.front());
        copy->handle = handle;
        addRegistration(key, std::move(copy));
    }
    return true;
}

void TextureDownloader::addRegistration(StringTableEntry name,
                                        std::unique_ptr<DownloadRegistration> entry) {
    // The handle is read before the entry is moved into mWaiting, since the move leaves the
    // pointer null.
    mNamesByHandle[entry->handle].push_back(name);
    mWaiting[name].push_back(std::move(entry));
}

// Changes only the list by name. Each caller takes the name out of mNamesByHandle itself, which
// lets unregisterAllBut walk that list while calling this.
void TextureDownloader::removeRegistrations(TextureHandle* handle, StringTableEntry name) {
    auto waiting = mWaiting.find(name);
    if (waiting == mWaiting.end()) {
        return;
    }
    RegistrationList& list = waiting->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::unique_ptr<DownloadRegistration>& entry) {
                                  return entry->handle == handle;
                              }),
               list.end());
    if (list.empty()) {
        mWaiting.erase(waiting);
    }
}

void TextureDownloader::unregister(TextureHandle* handle, const char* name) {
    if (!name) {
        return;
    }
    const StringTableEntry key = internString(name, false);
    // Comes before the early returns, because finishName has already taken the name out of
    // mNamesByHandle when a callback is pending; leaving first would let that callback reach the
    // handle.
    forgetPending(handle, key, nullptr);
    auto names = mNamesByHandle.find(handle);
    if (names == mNamesByHandle.end()) {
        return;
    }
    std::vector<StringTableEntry>& list = names->second;
    if (std::find(list.begin(), list.end(), key) == list.end()) {
        return;
    }
    removeRegistrations(handle, key);
    list.erase(std::remove(list.begin(), list.end(), key), list.end());
    if (list.empty()) {
        mNamesByHandle.erase(names);
    }
}

void TextureDownloader::unregisterAll(TextureHandle* handle) {
    unregisterAllBut(handle, nullptr);
}

// keep is compared by address, so it must be an interned key; null keeps nothing, which is how
// unregisterAll uses it.
void TextureDownloader::unregisterAllBut(TextureHandle* handle, StringTableEntry keep) {
    forgetPending(handle, nullptr, keep);
    auto names = mNamesByHandle.find(handle);
    if (names == mNamesByHandle.end()) {
        return;
    }
    std::vector<StringTableEntry>& list = names->second;
    for (StringTableEntry name : list) {
        if (name != keep) {
            removeRegistrations(handle, name);
        }
    }
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](StringTableEntry name) { return name != keep; }),
               list.end());
    if (list.empty()) {
        mNamesByHandle.erase(names);
    }
}

bool TextureDownloader::isKnown(const char* name) const {
    return name && mQueue.isKnown(internString(name, false));
}

DownloadJob* TextureDownloader::queuedJob(const char* name) const {
    return name ? mQueue.queuedJob(internString(name, false)) : nullptr;
}

// Counts registrations, not handles: one handle that asked twice for a name counts as two.
// Callbacks already queued by finishName are not included.
U32 TextureDownloader::waitingCount(const char* name) const {
    auto waiting = name ? mWaiting.find(internString(name, false)) : mWaiting.end();
    return waiting == mWaiting.end() ? 0 : U32(waiting->second.size());
}

bool TextureDownloader::isWaiting(TextureHandle* handle, StringTableEntry name) const {
    auto names = mNamesByHandle.find(handle);
    return names != mNamesByHandle.end() &&
           std::find(names->second.begin(), names->second.end(), name) != names->second.end();
}

// A null name matches all names of the handle, and a null keep spares none. The callback objects
// are not deleted here, since their events are still queued; clearing the handle makes deliver
// drop them silently.
void TextureDownloader::forgetPending(TextureHandle* handle, StringTableEntry name,
                                      StringTableEntry keep) {
    auto pending = mPendingByHandle.find(handle);
    if (pending == mPendingByHandle.end()) {
        return;
    }
    std::vector<TextureDownloaderCallback*>& callbacks = pending->second;
    auto forgotten = [&](TextureDownloaderCallback* callback) {
        DownloadRegistration* registration = callback->registration();
        const StringTableEntry of = registration->result.name;
        if ((name && of != name) || (keep && of == keep)) {
            return false;
        }
        registration->handle = nullptr;
        return true;
    };
    callbacks.erase(std::remove_if(callbacks.begin(), callbacks.end(), forgotten), callbacks.end());
    if (callbacks.empty()) {
        mPendingByHandle.erase(pending);
    }
}

// Running jobs are left alone: they are no longer in the queue's map and still finish through
// processQueue, where they find nobody waiting unless someone has registered since. Names recorded
// as missing and callbacks already queued also stay.
void TextureDownloader::purge() {
    mWaiting.clear();
    mNamesByHandle.clear();
    mQueue.clear();
    mDownloadedFiles.clear();
}

bool TextureDownloader::isMissing(const char* name) const {
    return name && mMissingNames.count(internString(name, false)) != 0;
}

void TextureDownloader::raisePriority(const char* name) {
    DownloadJob* job = queuedJob(name);
    // Only a job still in the queue can be raised; a running one has a null slot in the queue's
    // map.
    if (job && !downloadedFile(name)) {
        job->priority += 1;
    }
}

StringTableEntry TextureDownloader::downloadedFile(const char* name) const {
    if (!name) {
        return nullptr;
    }
    auto found = mDownloadedFiles.find(internString(name, false));
    return found == mDownloadedFiles.end() ? nullptr : found->second;
}

// ---- Processing ----------------------------------------------------------------------------

void TextureDownloader::processQueue() {
    if (mQueue.queuedCount() == 0) {
        Con::logInfoIn(Render,
                       "TextureDownloader::processQueue(): downloads: %d queued: %d total: %d "
                       "errors: %d",
                       S32(mRunning.size()), S32(mQueue.queuedCount()), S32(mFinishedCount),
                       S32(mErrorCount));
    }
    // Finished jobs are gathered before any is erased, because erasing from mRunning inside the
    // loop over it would invalidate the iterator in use.
    std::vector<std::pair<StringTableEntry, DownloadJob*>> finished;
    for (const auto& running : mRunning) {
        if (running.second && running.second->finished) {
            finished.push_back(running);
        }
    }
    for (const auto& done : finished) {
        mRunning.erase(done.first);
        finishJob(done.first, done.second);
    }
    mQueue.reprioritise();
    // With downloads not allowed, finished jobs are still collected above, but no queued one is
    // started.
    while (mAllowDownloads && mRunning.size() < MaxRunning && mQueue.queuedCount() > 0) {
        StringTableEntry name = nullptr;
        DownloadJob* job = mQueue.pop(&name);
        mRunning[name] = job;
        if (!job) {
            Con::logError("TextureDownloader: Popped off the end of the dictionary.");
            continue;
        }
        // An attempt may fail at once. The job then stays in mRunning, marked finished, until the
        // done event posted by onTransferError brings a later call here.
        startNextAttempt(job);
    }
}

// A finished job's file joins the resource manager; a failed one becomes a missing name.
void TextureDownloader::finishJob(StringTableEntry name, DownloadJob* job) {
    ++mFinishedCount;
    ResManager* manager = ResManager::get();
    // A transfer that succeeded still counts as missing if the resource manager does not accept
    // its file.
    if (job->succeeded && manager && manager->addFile(job->localFile)) {
        finishName(name, job, job->localFile);
        return;
    }
    Con::logError("Missing texture %s", name);
    // finishName deletes the job, so the lines after it may use the name only. Handles are called
    // back with the placeholder picture, and later requests for the name return false.
    finishName(name, job, internString(MissingPicture, true));
    ++TextureManager::smMissingTextureCount;
    mMissingNames.insert(name);
    ++mErrorCount;
}

void TextureDownloader::finishName(StringTableEntry name, DownloadJob* job, StringTableEntry file) {
    mDownloadedFiles[name] = job->localFile;
    delete job;
    auto waiting = mWaiting.find(name);
    if (waiting == mWaiting.end()) {
        return;
    }
    // The list is taken out of the map before it is worked through, so the name has no waiting
    // registrations once its callbacks are queued.
    RegistrationList registrations = std::move(waiting->second);
    mWaiting.erase(waiting);
    std::set<TextureHandle*> delivered;
    U32 delay = 1;
    for (std::unique_ptr<DownloadRegistration>& registration : registrations) {
        TextureHandle* handle = registration->handle;
        auto names = mNamesByHandle.find(handle);
        if (names != mNamesByHandle.end()) {
            std::vector<StringTableEntry>& list = names->second;
            list.erase(std::remove(list.begin(), list.end(), name), list.end());
            if (list.empty()) {
                mNamesByHandle.erase(names);
            }
        }
        // A handle registered several times for this name gets one callback, built from its first
        // registration; the rest are dropped with the local list.
        if (!delivered.insert(handle).second) {
            continue;
        }
        registration->result.name = name;
        registration->result.localFile = file;
        auto* callback = new TextureDownloaderCallback(std::move(registration));
        callback->addToSim();
        mPendingByHandle[handle].push_back(callback);
        // Each handle's event is due one time step after the one before it: three handles get now
        // + 1, + 2 and + 3, so their callbacks do not all fall on the same moment.
        Sim::queueEvent(callback, new TextureDownloaderCallbackEvent, Sim::currentTime() + delay);
        ++delay;
    }
}

void TextureDownloader::deliver(TextureDownloaderCallback* callback) {
    DownloadRegistration* registration = callback->registration();
    // The handle is copied first because forgetPending clears it in the registration. The pending
    // record goes before the call, so that a handle which registers or unregisters inside its
    // callback does not meet this one again.
    TextureHandle* handle = registration->handle;
    if (handle && registration->callback) {
        forgetPending(handle, registration->result.name, nullptr);
        registration->callback(handle, registration->result);
    }
    // An object registered with the simulation has to leave through deleteSelf; one whose
    // registration did not succeed is simply deleted.
    if (callback->isProperlyAdded()) {
        callback->deleteSelf();
    } else {
        delete callback;
    }
}

void TextureDownloaderCallbackEvent::process(SimObject* target) {
    auto* callback = dynamic_cast<TextureDownloaderCallback*>(target);
    if (callback) {
        TextureDownloader::instance()->deliver(callback);
    }
}

void DLResourceDoneEvent::process(SimObject*) {
    TextureDownloader::instance()->processQueue();
}

void TextureDownloader::postDoneEvent() {
    // The event's process ignores its target, so the root group only serves as an object to queue
    // it on.
    Sim::queueEvent(Sim::rootGroup(), new DLResourceDoneEvent, Sim::currentTime());
}

// ---- Attempts ------------------------------------------------------------------------------

// The first attempt of a name ending in ".png" or ".jpg" fetches it as it is; every other
// attempt adds the next extension.
void TextureDownloader::startNextAttempt(DownloadJob* job) {
    // With extensionIndex counting from 0, "a" is tried as "a.png" and "a.jpg"; "a.png" is tried
    // as it is, then as "a.png.png" and "a.png.jpg".
    if (!job->extensionChosen) {
        job->extensionChosen = true;
        if (hasOwnExtension(job->fileName)) {
            startAttempt(job, "");
            return;
        }
    }
    const char* extension = Extensions[std::min(job->extensionIndex, ExtensionCount - 1)];
    ++job->extensionIndex;
    startAttempt(job, extension);
}

void TextureDownloader::startAttempt(DownloadJob* job, const char* extension) {
    job->transfer.reset();
    // The address is built anew for each attempt, so a host set meanwhile applies from the next
    // extension tried. Only the address is encoded; the local path keeps the plain name.
    const std::string url = mBaseUrl + "/" + urlEncodedPath(job->folder) + "/" +
                            urlEncodedText(job->fileName) + extension;
    const std::string folder = std::string(job->cacheFolder) + "/" + job->folder;
    job->localFile = internString((folder + "/" + job->fileName + extension).c_str(), true);
    // The trailing slash marks the last part as a folder too, so that the whole path exists before
    // the transfer writes its file.
    makeDirectoryPath((folder + "/").c_str());
    if (url.size() > MaxURLChars || !gTransferFactory) {
        Con::logError("TextureDownloader: cannot fetch %s", job->localFile);
        // Code 0 stands for a failure without a transfer to restart. onTransferError may call back
        // into startAttempt from here, but the growing extensionIndex ends that chain.
        onTransferError(job, 0);
        return;
    }
    job->transfer.reset(gTransferFactory(job, url.c_str(), job->localFile, TimeoutSeconds));
    if (!job->transfer || !job->transfer->start()) {
        onTransferError(job, 0);
    }
}

void TextureDownloader::onTransferDone(DownloadJob* job) {
    postDoneEvent();
    job->succeeded = true;
    job->finished = true;
}

void TextureDownloader::onTransferError(DownloadJob* job, S32 code) {
    // Posted for every error, including those followed by a retry; processQueue skips a job that
    // is not marked finished.
    postDoneEvent();
    // Only a timeout repeats the same address, and only while attempts is below MaxAttempts. Other
    // errors, and a restart that fails, go on to the next extension.
    if (code == TimedOutCode && job->attempts < MaxAttempts && job->transfer) {
        Con::logWarningIn(Render, "Texture %s timed-out after %ds. Starting attempt #%d...",
                          job->localFile, S32(TimeoutSeconds), S32(job->attempts + 1));
        ++job->attempts;
        if (job->transfer->restart()) {
            return;
        }
    }
    // Both extensions have been used. The job ends without succeeded being set, and finishJob
    // turns it into a missing name.
    if (job->extensionIndex >= ExtensionCount) {
        job->finished = true;
        return;
    }
    Con::logDebugIn(Render, "Failed to download %s. Trying again with other extension.",
                    job->localFile);
    job->succeeded = false;
    job->finished = false;
    // The next extension gets its own full set of timeout retries.
    job->attempts = 1;
    startNextAttempt(job);
}

// ---- Statistics ----------------------------------------------------------------------------

void TextureDownloader::dumpStats() const {
    Con::logInfo("Textures downloaded: %d total: %d errors: %d", S32(mRunning.size()),
                 S32(mFinishedCount), S32(mErrorCount));
    // The priorities shown are the heap's, as of the last rebuild; raises made since then are only
    // in the jobs.
    for (const DownloadQueue::HeapEntry& entry : mQueue.entriesInOrder()) {
        Con::logInfo(" %s = %d", entry.name, entry.priority);
    }
    Con::logInfo(" ");
}

// ---- Script functions ----------------------------------------------------------------------

ConsoleFunction(textureDownloadSetDownloadHost, void, 2, 2, "(string host)") {
    TextureDownloader::instance()->setHost(argv[1]);
}

ConsoleFunction(textureDownloadAllowDownloads, void, 2, 2, "(bool allow)") {
    TextureDownloader::instance()->setAllowDownloads(stringToBool(argv[1]));
}

ConsoleFunction(textureDownloadProcess, void, 1, 1, "()") {
    TextureDownloader::instance()->processQueue();
}

ConsoleFunction(textureDownloadPurgeCallbacks, void, 1, 1, "()") {
    Con::logInfo("textureDownloadPurgeCallbacks()");
    TextureDownloader::instance()->purge();
    TextureLoaderManager::clear();
}

ConsoleFunction(textureDownloadQueuedCount, S32, 1, 1, "()") {
    return S32(TextureDownloader::instance()->queuedCount());
}

ConsoleFunction(dumpTextureDownloadStats, void, 1, 1, "()") {
    TextureDownloader::instance()->dumpStats();
}

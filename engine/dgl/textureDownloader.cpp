// The texture downloader's wanted names, its queue and the handles waiting for each name.
#include "dgl/textureDownloader.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

bool lowerPriority(const DownloadQueue::HeapEntry& a, const DownloadQueue::HeapEntry& b) {
    return a.priority < b.priority;
}

} // namespace

// ---- Queue ---------------------------------------------------------------------------------

void DownloadQueue::push(StringTableEntry name, DownloadJob* job, S32 priority) {
    mHeap.push_back({name, 0});
    std::push_heap(mHeap.begin(), mHeap.end(), lowerPriority);
    job->priority += priority;
    mJobsByName[name] = job;
}

DownloadJob* DownloadQueue::pop() {
    if (mHeap.empty()) {
        return nullptr;
    }
    std::pop_heap(mHeap.begin(), mHeap.end(), lowerPriority);
    const StringTableEntry name = mHeap.back().name;
    mHeap.pop_back();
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

// ---- Requests and registrations ------------------------------------------------------------

TextureDownloader* TextureDownloader::instance() {
    static TextureDownloader downloader;
    return &downloader;
}

void TextureDownloader::setHost(const char* host) {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureDownloader::setHost");
}

DownloadJob* TextureDownloader::makeJob(StringTableEntry name) {
    DownloadJob* job = new DownloadJob;
    job->cacheFolder = internString(CacheFolder, true);
    const char* slash = stringFindLastChar(name, '/');
    job->folder = slash ? StringTable::global()->internN(name, U32(slash - name), true)
                        : internString("", true);
    job->fileName = internString(slash ? slash + 1 : name, true);
    return job;
}

bool TextureDownloader::queueRequest(const char* name, TextureHandle* handle,
                                     DownloadCallback callback,
                                     const TextureLoadProperties& properties, bool urgent) {
    if (!name) {
        return false;
    }
    const StringTableEntry key = internString(name, false);
    if (mMissingNames.count(key)) {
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
        auto copy = std::make_unique<DownloadRegistration>(*waiting->second.front());
        copy->handle = handle;
        addRegistration(key, std::move(copy));
    }
    return true;
}

void TextureDownloader::addRegistration(StringTableEntry name,
                                        std::unique_ptr<DownloadRegistration> entry) {
    mNamesByHandle[entry->handle].push_back(name);
    mWaiting[name].push_back(std::move(entry));
}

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

void TextureDownloader::unregisterAllBut(TextureHandle* handle, StringTableEntry keep) {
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

U32 TextureDownloader::waitingCount(const char* name) const {
    auto waiting = name ? mWaiting.find(internString(name, false)) : mWaiting.end();
    return waiting == mWaiting.end() ? 0 : U32(waiting->second.size());
}

bool TextureDownloader::isWaiting(TextureHandle* handle, StringTableEntry name) const {
    auto names = mNamesByHandle.find(handle);
    return names != mNamesByHandle.end() &&
           std::find(names->second.begin(), names->second.end(), name) != names->second.end();
}

void TextureDownloader::purge() {
    mWaiting.clear();
    mNamesByHandle.clear();
    mQueue.clear();
    mDownloadedFiles.clear();
}

void TextureDownloader::raisePriority(const char* name) {
    DownloadJob* job = queuedJob(name);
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

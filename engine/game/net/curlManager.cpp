// The HTTP worker: its start and stop, the multi-handle loop on the "CURL" thread, the
// transfer map, and the per-frame delivery on the main thread.
#include "game/net/curlManager.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "core/urlForLog.h"
#include "game/net/curlObject.h"
#include "game/net/curlStreamTransfer.h"
#include "game/net/textureTransfer.h"
#include "platform/platformCondition.h"
#include "platform/platformMutex.h"
#include "platform/platformNet.h"
#include "platform/platformThread.h"
#include "platform/platformTime.h"

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace {

// Moves each transfer between two threads through one libcurl multi handle and a map from easy
// handle to object. An add puts the handle into both, the worker loop performs it and leaves
// result and finished mark on the object, and the per-frame flush lets the object act on that mark
// and detach itself. While the worker runs, map and multi handle are used under mapMutex;
// waitMutex serves the condition on which an idle worker sleeps. Nothing is accepted before a
// successful init, and shutdown releases the worker before the locks it uses.
constexpr U32 Communication = Con::LogSystem::Communication;

// serial tells a transfer from a later one that reuses the same handle address.
struct Transfer {
    CURLObject* object;
    U64 serial;
};

struct ManagerState {
    bool initialised = false;
    // Set before the worker is released at shutdown. It ends the worker's loops and makes add()
    // refuse, so a callback or destructor cannot attach a new transfer meanwhile.
    std::atomic<bool> quitting{false};
    CURLM* multi = nullptr;
    std::map<CURL*, Transfer> transfers; // ordered by handle address
    // Follows the size of the map but can be read without the transfer lock. A finished transfer
    // still counts until it is detached, so the worker keeps polling until then.
    std::atomic<S32> activeCount{0};
    U64 nextSerial = 1;
    std::unique_ptr<Mutex> waitMutex;
    std::unique_ptr<Mutex> mapMutex; // the transfer lock
    std::unique_ptr<Condition> condition;
    std::unique_ptr<Thread> worker;
};

ManagerState gState;

// The worker runs while there is a transfer and no shutdown.
bool hasWork(void*) {
    return !gState.quitting.load() && gState.activeCount.load() > 0;
}

void wakeWorker() {
    // hasWork turns false once quitting is set, which is why shutdown() calls releaseAll instead
    // of this.
    gState.condition->signal(*gState.waitMutex, hasWork, nullptr);
}

// Transfer lock held.
void performTransfers() {
    int running = 0;
    CURLMcode code = CURLM_OK;
    do {
        code = curl_multi_perform(gState.multi, &running);
    } while (code == CURLM_CALL_MULTI_PERFORM && running > 0 && !gState.quitting.load());
    if (code != CURLM_OK) {
        Con::logWarningIn(Communication, "libcurl error: %d", S32(code));
    }
}

// Transfer lock held. A finished transfer stays attached until its object stops it on the
// main thread.
void scanCompletions() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(gState.multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        auto found = gState.transfers.find(message->easy_handle);
        if (found == gState.transfers.end()) {
            continue;
        }
        // The result goes in before the finished mark, so a main thread that sees the mark also
        // reads the final code.
        found->second.object->setResult(S32(message->data.result));
        found->second.object->setFinished(true);
    }
}

S32 runWorker(void*) {
    Con::logDebugIn(Communication, "CURL thread entering run loop");
    while (!gState.quitting.load()) {
        {
            ScopedMutexLock lock(*gState.mapMutex);
            performTransfers();
            scanCompletions();
        }
        // Checked after the transfer lock is given up: add() needs that lock to bring new work, so
        // sleeping with it held would block the very call that ends the sleep.
        if (gState.activeCount.load() == 0) {
            Con::logDebugIn(Communication, "CURLManager waiting on active connections");
            gState.condition->wait(*gState.waitMutex, hasWork, nullptr);
            // The wait returns with waitMutex held. Releasing it here means the worker never holds
            // it while taking the transfer lock, whereas add() signals with the transfer lock
            // held; the opposite order could deadlock.
            gState.waitMutex->unlock();
        }
        // Paces the polling and leaves a gap outside the lock in which the main thread can get in.
        sleepMs(1);
    }
    ScopedMutexLock lock(*gState.mapMutex);
    // Collects completions that the last perform produced, if quitting was set before they were
    // read.
    scanCompletions();
    return 0;
}

// Under the transfer lock.
void detach(std::map<CURL*, Transfer>::iterator entry) {
    // Copied first, because erasing the entry invalidates the iterator.
    CURL* handle = entry->first;
    gState.transfers.erase(entry);
    gState.activeCount.fetch_sub(1);
    curl_multi_remove_handle(gState.multi, handle);
}

// The first attached object, or null when none is left.
CURLObject* firstTransfer() {
    ScopedMutexLock lock(*gState.mapMutex);
    return gState.transfers.empty() ? nullptr : gState.transfers.begin()->second.object;
}

// Deletes the objects still attached; an object whose destructor left its entry behind is
// detached here, so the loop always ends.
void deleteRemainingTransfers() {
    while (CURLObject* object = firstTransfer()) {
        // Read before deleteSelf(), as the object cannot be asked afterwards.
        CURL* handle = object->getHandle();
        object->abort();
        object->deleteSelf();
        ScopedMutexLock lock(*gState.mapMutex);
        auto left = gState.transfers.find(handle);
        if (left != gState.transfers.end()) {
            detach(left);
        }
    }
}

} // namespace

void CURLManager::init() {
    startNetworkThread();
    Con::logDebugIn(Communication, "Initializing CURL subsystem");
    if (gState.initialised) {
        return;
    }
    // On failure initialised stays false, so add() keeps refusing and a later init() tries again.
    const CURLcode global = curl_global_init(CURL_GLOBAL_SSL);
    if (global != CURLE_OK) {
        Con::logErrorIn(Communication, "CURLManager::init: libcurl failed to start: %d",
                        S32(global));
        return;
    }
    gState.multi = curl_multi_init();
    gState.initialised = true;
    gState.quitting.store(false);
    gState.activeCount.store(0);
    gState.waitMutex.reset(new Mutex);
    gState.mapMutex.reset(new Mutex);
    gState.condition.reset(new Condition);
    // Created after the locks, the condition and the multi handle, since runWorker uses them from
    // its first pass.
    gState.worker.reset(new Thread("CURL", runWorker, nullptr, true, false));
    CURLStream::setTransferFactory(CURLStreamDownload::create);
    TextureDownloader::setTransferFactory(URLTextureTransfer::create);
}

void CURLManager::shutdown() {
    if (!gState.initialised) {
        return;
    }
    Con::logDebugIn(Communication, "Shutting down CURL subsystem");
    gState.quitting.store(true);
    gState.condition->releaseAll(*gState.waitMutex);
    gState.worker.reset();
    // Runs while initialised is still true: the destructors detach through remove(), which does
    // nothing once that flag is cleared.
    deleteRemainingTransfers();
    gState.condition.reset();
    gState.mapMutex.reset();
    gState.waitMutex.reset();
    curl_multi_cleanup(gState.multi);
    gState.multi = nullptr;
    curl_global_cleanup();
    gState.initialised = false;
}

void CURLManager::flushAll() {
    if (!gState.initialised) {
        return;
    }
    // Held across all flushes. The lock is recursive, so a callback may call start(), stop() or an
    // option setter on this thread.
    ScopedMutexLock lock(*gState.mapMutex);
    if (gState.transfers.empty()) {
        return;
    }
    struct PassEntry {
        CURL* handle;
        Transfer transfer;
    };
    // A copy of the map, because a flush may add or erase entries and so break a direct iteration.
    std::vector<PassEntry> pass;
    pass.reserve(gState.transfers.size());
    for (const auto& entry : gState.transfers) {
        pass.push_back({entry.first, entry.second});
    }
    for (const PassEntry& entry : pass) {
        auto found = gState.transfers.find(entry.handle);
        // The copied object pointer is used only after this check. If a flush deletes the object
        // with serial 5 and a new one gets the same handle address with serial 6, the numbers
        // differ and the new one waits for the next frame.
        if (found != gState.transfers.end() && found->second.serial == entry.transfer.serial) {
            entry.transfer.object->flush();
        }
    }
}

bool CURLManager::add(CURLObject* object) {
    if (!gState.initialised || gState.quitting.load()) {
        return false;
    }
    if (!object) {
        Con::logErrorIn(Communication, "Passed NULL CURLObject.");
        return false;
    }
    CURL* handle = object->getHandle();
    if (!handle) {
        Con::logErrorIn(Communication, "Passed invalid CURLObject.");
        // No worker will ever report on this object, so the failure is recorded here as if the
        // transfer had ended.
        object->setResult(CURLE_FAILED_INIT);
        object->setFinished(true);
        wakeWorker();
        return false;
    }
    ScopedMutexLock lock(*gState.mapMutex);
    if (gState.transfers.count(handle) != 0) {
        return false;
    }
    const CURLMcode code = curl_multi_add_handle(gState.multi, handle);
    if (code != CURLM_OK) {
        Con::logErrorIn(Communication, "CURLManager::add: libcurl refused the transfer: %d",
                        S32(code));
        return false;
    }
    gState.activeCount.fetch_add(1);
    gState.transfers[handle] = {object, gState.nextSerial++};
    wakeWorker();
    return true;
}

void CURLManager::remove(CURLObject* object) {
    if (!object || !gState.initialised) {
        return;
    }
    ScopedMutexLock lock(*gState.mapMutex);
    auto found = gState.transfers.find(object->getHandle());
    // The object is compared as well as the handle, so an entry that belongs to another object is
    // left alone.
    if (found != gState.transfers.end() && found->second.object == object) {
        detach(found);
    }
}

void CURLManager::dumpObjects() {
    if (!gState.initialised) {
        Con::logInfoIn(Communication, "mCurlMap.size(): %d", 0);
        return;
    }
    ScopedMutexLock lock(*gState.mapMutex);
    Con::logInfoIn(Communication, "mCurlMap.size(): %d", S32(gState.transfers.size()));
    for (const auto& entry : gState.transfers) {
        CURLObject* object = entry.second.object;
        Con::logInfoIn(Communication, "%p = %s", static_cast<void*>(object),
                       urlForLog(object->getURL()).c_str());
    }
}

CURLTransferLock::CURLTransferLock()
    : mMutex(gState.initialised ? gState.mapMutex.get() : nullptr) {
    if (mMutex) {
        mMutex->lock(true);
    }
}

CURLTransferLock::~CURLTransferLock() {
    if (mMutex) {
        mMutex->unlock();
    }
}

ConsoleFunction(dumpCURLObjects, void, 1, 1, "dumpCURLObjects()") {
    CURLManager::dumpObjects();
}

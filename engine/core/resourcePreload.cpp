// The preload list: which resources were used, written newest first to "preload.txt" at
// the end of a run and loaded by the "ResourceManager Loader" thread at the next start.
#include "core/resManager.h"

#include "core/fileStream.h"
#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/platformThread.h"
#include "platform/platformTime.h"

#include <algorithm>

namespace {

// Carries the list of used resources from one run to the next. writePreloadList saves mUsedEntries
// as one path per line; the loader thread enters through runLoader, and preloadFile hands each
// line to preloadLine, whose result decides whether reading goes on. mStopLoader is the only
// signal to the running pass, and mPreloadDone tells whether it finished.
const char* const PreloadListFile = "preload.txt";
const char* const LoaderThreadName = "ResourceManager Loader";

} // namespace

void ResManager::startLoaderThread() {
    ScopedMutexLock lock(mMutex);
    // Further calls do nothing once the thread object exists.
    if (!mLoaderThread) {
        mLoaderThread.reset(new Thread(LoaderThreadName, &ResManager::runLoader, this));
    }
}

void ResManager::stopLoader() {
    // Returns without waiting; the loader sees the flag before its next resource and finishes the
    // one in hand.
    mStopLoader = true;
}

S32 ResManager::runLoader(void* manager) {
    static_cast<ResManager*>(manager)->preload();
    return 0;
}

void ResManager::preload() {
    // Without preloading only the memory usage is logged; after an abandoned pass not even that.
    if (mUsesPreload && !preloadFile()) {
        return;
    }
    mMemory.logUsage();
}

// Loads the listed resources; false when the pass was abandoned or there was no list.
bool ResManager::preloadFile() {
    // Stays false when the list is missing or the pass is abandoned, while stopping at the memory
    // limit counts as done.
    mPreloadDone = false;
    FileStream file;
    if (!file.open(PreloadListFile, File::Read)) {
        return false;
    }
    Con::logInfo("Preloading resources");
    const U32 startMs = getRealMilliseconds();
    char line[PreloadLineSize];
    while (file.getStatus() == IoStatus::Ok && file.tell() < file.size()) {
        file.readTextLine(line, sizeof(line));
        const PreloadStep step = preloadLine(line);
        if (step == PreloadStep::Abandon) {
            return false;
        }
        if (step == PreloadStep::StopReading) {
            break;
        }
    }
    Con::logInfo("Preload done - %f seconds elapsed", (getRealMilliseconds() - startMs) * 0.001);
    mPreloadDone = true;
    return true;
}

ResManager::PreloadStep ResManager::preloadLine(const char* line) {
    // Font caches are built on the main thread.
    if (!line[0] || stringFindSubstring(line, ".gft")) {
        return PreloadStep::Next;
    }
    if (mStopLoader) {
        return PreloadStep::Abandon;
    }
    if (ResourceObject* entry = acquire(line, false, false)) {
        Con::logDebug("Preload loaded: %s", line);
        // The pass gives up its own use at once, as it only wants the resource loaded.
        release(entry);
    } else {
        Con::logWarning("Preload failed to load: %s", line);
    }
    // The list starts with the latest use, so a stop here leaves out the resources unused for
    // longest.
    return memoryLimitReached() ? PreloadStep::StopReading : PreloadStep::Next;
}

bool ResManager::memoryLimitReached() {
    const U64 available = getPhysicalMemoryAvailable();
    if (available == 0) {
        return false; // not measured: no limit known
    }
    // Growth of 100 MB with 400 MB available gives 0.25; integer division would give 0.
    const F64 ratio = static_cast<F64>(mMemory.usageDelta()) / static_cast<F64>(available);
    if (ratio <= PreloadMemoryLimit) {
        return false;
    }
    Con::logInfo("Preload memory percentage: %f", ratio);
    return true;
}

// Returns 0 on success, -1 when the folder cannot be made and -2 when opening or writing fails.
S32 ResManager::writePreloadList() {
    ScopedMutexLock lock(mMutex);
    if (!makeDirectoryPath(PreloadListFile)) {
        return -1;
    }
    FileStream file;
    if (!file.open(PreloadListFile, File::Write)) {
        return -2;
    }
    // Sorting a copy leaves the order of mUsedEntries as it is.
    Vector<ResourceObject*> order = mUsedEntries;
    // Entries with the same time of use keep their order from mUsedEntries.
    std::stable_sort(order.begin(), order.end(),
                     [](const ResourceObject* a, const ResourceObject* b) {
                         return a->mLastUseMs > b->mLastUseMs;
                     });
    char line[PreloadLineSize];
    for (const ResourceObject* entry : order) {
        // A path too long for the line is left out; only a failed write ends the list early.
        if (formatBuffer(line, sizeof(line), "%s/%s", entry->path, entry->name) >= 0 &&
            !file.writeLine(line)) {
            return -2;
        }
    }
    // Flushing before the close lets a late write error still reach the result.
    const bool written = file.flush();
    file.close();
    return written ? 0 : -2;
}

void ResManager::dumpResourceMetrics() {
    ScopedMutexLock lock(mMutex);
    for (const ResourceObject* entry = mFirstEntry; entry; entry = entry->mNext) {
        // Replaced entries are passed over, so they are not reported as unused.
        if (!isCurrent(entry)) {
            continue;
        }
        if (entry->mUseCount > 0) {
            Con::logInfoIn(Con::LogSystem::Initialization, "t: %8d, #: %5d   %s/%s",
                           static_cast<S32>(entry->mLastUseMs), static_cast<S32>(entry->mUseCount),
                           entry->path, entry->name);
        } else {
            Con::logInfoIn(Con::LogSystem::Initialization, "   NOT USED         %s/%s", entry->path,
                           entry->name);
        }
    }
}

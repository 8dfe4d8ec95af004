// ResManager's listings: wildcard iteration over the known files and the file dump.
#include "core/resManager.h"

#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "platform/wildcard.h"

// Finds entries by wildcard over the manager's linked list, one match per call. A null or empty
// token starts a new walk; otherwise the search resumes behind mMatchPosition, which all callers
// share, so one walk has to end before another begins. Each delivered path is a fresh copy that
// the caller frees with memoryFree, as totalSizeOfMatches does.
bool ResManager::findMatch(const char* expression, char** outPath, ResourceObject** token) {
    if (!expression || !outPath) {
        return false;
    }
    ScopedMutexLock lock(mMutex);
    const bool fresh = !token || !*token;
    ResourceObject* entry = mFirstEntry;
    if (fresh) {
        Con::logDebugIn(Con::LogSystem::Initialization, "ResManager::findMatch: %s", expression);
    } else if (mMatchPosition) {
        entry = mMatchPosition->mNext;
    }
    char fullPath[PathBufferSize];
    for (; entry; entry = entry->mNext) {
        // Entries replaced by a later registration of their path are not listed again.
        if (formatBuffer(fullPath, sizeof(fullPath), "%s/%s", entry->path, entry->name) >= 0 &&
            matchWildcard(expression, fullPath, false) && isCurrent(entry)) {
            mMatchPosition = entry;
            *outPath = stringDuplicate(fullPath, __FILE__, __LINE__);
            if (token) {
                *token = entry;
            }
            return true;
        }
    }
    // A further call with the same token then starts behind the last entry instead of repeating
    // the list.
    mMatchPosition = mLastEntry;
    if (fresh) {
        Con::logDebugIn(Con::LogSystem::Initialization,
                        "resource match not found for expression: %s", expression);
    }
    return false;
}

U32 ResManager::totalSizeOfMatches(const char* expression) {
    // findMatch locks mMutex again on this thread, so the mutex must be recursive.
    ScopedMutexLock lock(mMutex);
    U32 total = 0;
    ResourceObject* token = nullptr;
    char* path = nullptr;
    while (findMatch(expression, &path, &token)) {
        total += token->fileSize;
        memoryFree(path);
    }
    return total;
}

// Without an isCurrent test, replaced entries are printed too, unlike in findMatch.
void ResManager::dumpKnownFiles() {
    ScopedMutexLock lock(mMutex);
    for (const ResourceObject* entry = mFirstEntry; entry; entry = entry->mNext) {
        Con::logInfo("%s/%s", entry->path, entry->name);
    }
}

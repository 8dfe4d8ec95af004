/*
 * Stores buffer durations in queue order and turns a change of the playing buffer into elapsed
 * seconds.
 */
#include "game/av/frameClock.h"

#include "core/log.h"

void FrameClock::push(S32 buffer, F64 seconds) {
    mEntries.push_back(Entry{buffer, seconds});
}

F64 FrameClock::advancetime(S32 buffer) {
    if (buffer == mLastBuffer) {
        return 0.0;
    }
    // Noted before the search, so a buffer without an entry warns once, not on every call.
    mLastBuffer = buffer;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        if (mEntries[i].buffer != buffer) {
            continue;
        }
        // With entries (4, 0.5), (7, 0.5), (4, 0.25) and buffer 7, the sum is 1.0 and only the
        // last entry stays.
        F64 sum = 0.0;
        for (size_t j = 0; j <= i; ++j) {
            sum += mEntries[j].seconds;
        }
        mEntries.erase(mEntries.begin(), mEntries.begin() + ptrdiff_t(i) + 1);
        return sum;
    }
    Con::logWarningIn(Con::LogSystem::Media,
                      "FrameClock::advancetime - no last occurrence for buffer %d found!", buffer);
    return 0.0;
}

void FrameClock::reset() {
    mEntries.clear();
    mLastBuffer = -1;
}

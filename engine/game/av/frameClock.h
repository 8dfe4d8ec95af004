// FrameClock: the durations of the audio buffers queued on the Theora player's sound, by
// buffer, so that the clock can stand at the end of the buffer now playing.
#pragma once

#include "platform/types.h"

#include <deque>

class FrameClock {
public:
    void push(S32 buffer, F64 seconds);
    // Seconds to add to the clock now that buffer plays: 0 for the same buffer as last
    // time; else the durations of the oldest entry of this buffer and of every older one,
    // which are removed (a warning and 0 when the buffer has no entry).
    F64 advancetime(S32 buffer);
    void reset();

private:
    struct Entry {
        S32 buffer;
        F64 seconds;
    };
    std::deque<Entry> mEntries; // oldest first
    S32 mLastBuffer = -1;
};

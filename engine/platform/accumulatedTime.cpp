// The accumulated-time counter; written by the main thread only.
#include "platform/platformTime.h"

namespace {
U32 gAccumulatedTimeMs = 0;
}

U32 getAccumulatedTimeMs() {
    return gAccumulatedTimeMs;
}

void advanceAccumulatedTime(U32 milliseconds) {
    gAccumulatedTimeMs += milliseconds;
}

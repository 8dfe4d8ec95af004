// MemoryUsage: an initial and a current sample of the process's working set, for the
// memory lines of the log and the resource manager's preload limit.
#pragma once

#include "platform/types.h"

class MemoryUsage {
public:
    void takeInitial();
    void sample();
    // Logs "initial usage: %d megabytes".
    void logInitial();
    // Logs "memory usage: %d megabytes" for the growth since the initial sample.
    void logUsage();
    // Current minus initial working set, in bytes.
    S64 usageDelta();

private:
    bool mHasInitial = false;
    U64 mInitialBytes = 0;
    U64 mCurrentBytes = 0;
};

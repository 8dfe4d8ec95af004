// Working-set samples and their log lines.
#include "core/memoryUsage.h"

#include "core/log.h"
#include "platform/platformMemory.h"

void MemoryUsage::takeInitial() {
    if (!mHasInitial) {
        mInitialBytes = getProcessMemoryUsage();
        mHasInitial = true;
    }
}

void MemoryUsage::sample() {
    mCurrentBytes = getProcessMemoryUsage();
}

void MemoryUsage::logInitial() {
    takeInitial();
    Con::logInfo("initial usage: %d megabytes", static_cast<S32>(mInitialBytes >> 20));
}

void MemoryUsage::logUsage() {
    takeInitial();
    sample();
    // A 32-bit difference: a shrunken working set shows as a value just below 4096.
    U32 delta = static_cast<U32>(mCurrentBytes) - static_cast<U32>(mInitialBytes);
    Con::logInfo("memory usage: %d megabytes", static_cast<S32>(delta >> 20));
}

S64 MemoryUsage::usageDelta() {
    takeInitial();
    sample();
    return static_cast<S64>(mCurrentBytes) - static_cast<S64>(mInitialBytes);
}

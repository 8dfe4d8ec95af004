// The one growth function of every Vector.
#include "core/vector.h"

#include "platform/platformMemory.h"

bool VectorStorage::growStorage(U32* capacity, U32* count, void** items, U32 newCount,
                                U32 elementSize, RelocateFn relocate) {
    if (newCount == 0) {
        memoryFree(*items);
        *items = nullptr;
        *count = 0;
        *capacity = 0;
        return true;
    }
    // In 64 bits: near the top of the U32 range the rounded count no longer fits 32 bits.
    const U64 rounded = (static_cast<U64>(newCount) + 15) / 16 * 16;
    const std::size_t bytes = static_cast<std::size_t>(rounded * elementSize);
    if (rounded > MaxCapacity) {
        outOfMemory(bytes, __FILE__, __LINE__);
    }
    if (!relocate) {
        *items = memoryRealloc(*items, bytes, __FILE__, __LINE__);
    } else {
        void* fresh = memoryAlloc(bytes, __FILE__, __LINE__);
        if (*items) {
            relocate(fresh, *items, *count < newCount ? *count : newCount);
            memoryFree(*items);
        }
        *items = fresh;
    }
    *capacity = static_cast<U32>(rounded);
    *count = newCount;
    return true;
}

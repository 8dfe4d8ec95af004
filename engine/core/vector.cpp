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
    U32 blocks = (newCount + 15) / 16;
    std::size_t bytes = static_cast<std::size_t>(blocks) * 16 * elementSize;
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
    *capacity = blocks * 16;
    *count = newCount;
    return true;
}

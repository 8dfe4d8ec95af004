// Memory functions: thin wrappers over the runtime heap that end the program cleanly
// when memory runs out, instead of handing null to callers that never check.
#include "platform/platformMemory.h"

#include "platform/platformUtil.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Allocations and resizes first ask this countdown whether to pretend failure, then call the C
// heap. A null from either path goes to outOfMemory, which reports the request and ends the
// process, so a caller sees null only after a resize to 0 bytes, which frees the block. The copy,
// move and set functions skip the library call for 0 bytes, so their pointers may then be null.
std::atomic<U32> gFailureCountdown{0};

bool injectedFailure() {
    U32 countdown = gFailureCountdown.load(std::memory_order_relaxed);
    if (countdown == 0) {
        return false;
    }
    // fetch_sub returns the value before subtracting: a countdown of 3 passes two allocations and
    // fails the third, leaving 0, which switches the hook off.
    return gFailureCountdown.fetch_sub(1) == 1;
}

} // namespace

void outOfMemory(std::size_t bytes, const char* fileTag, U32 lineTag) {
    std::fprintf(stderr, "Out of memory: could not allocate %zu bytes (%s @ %u)\n", bytes,
                 fileTag ? fileTag : "?", lineTag);
    forceExit(1);
}

void setAllocationFailureCountdown(U32 countdown) {
    gFailureCountdown.store(countdown);
}

void* memoryAlloc(std::size_t bytes, const char* fileTag, U32 lineTag) {
    // malloc(0) may return null, which would be mistaken for exhausted memory, so an empty request
    // asks for one byte.
    void* block = injectedFailure() ? nullptr : std::malloc(bytes ? bytes : 1);
    if (!block) {
        outOfMemory(bytes, fileTag, lineTag);
    }
    return block;
}

void* memoryRealloc(void* block, std::size_t bytes, const char* fileTag, U32 lineTag) {
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    void* grown = injectedFailure() ? nullptr : std::realloc(block, bytes);
    if (!grown) {
        outOfMemory(bytes, fileTag, lineTag);
    }
    return grown;
}

void memoryFree(void* block) {
    std::free(block);
}

void memoryCopy(void* destination, const void* source, std::size_t bytes) {
    if (bytes) {
        std::memcpy(destination, source, bytes);
    }
}

void memoryMove(void* destination, const void* source, std::size_t bytes) {
    if (bytes) {
        std::memmove(destination, source, bytes);
    }
}

void memorySet(void* destination, U8 value, std::size_t bytes) {
    if (bytes) {
        std::memset(destination, value, bytes);
    }
}

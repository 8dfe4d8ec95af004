// The one compile arena.
#include "console/compileArena.h"

#include "core/chunkAllocator.h"

namespace {
// Hands out compile memory from one function-local chunk allocator, built on first use and emptied
// as a whole.
ChunkAllocator& compileArena() {
    static ChunkAllocator arena(CompileArenaBlockSize);
    return arena;
}
} // namespace

void* allocCompileMemory(U32 bytes) {
    return compileArena().allocate(bytes);
}

void freeCompileMemory() {
    compileArena().freeBlocks();
}

// The scratch block's storage and its stack top.
#include "platform/scratchBlock.h"

#include "platform/platformMemory.h"

namespace {
U8* gBase = nullptr;
U32 gUsedBytes = 0;

U32 alignedSize(U32 sizeBytes) {
    return (sizeBytes + 7u) & ~7u;
}
} // namespace

namespace ScratchBlock {

void create() {
    if (!gBase) {
        gBase = static_cast<U8*>(ENV_ALLOC(SizeBytes));
        gUsedBytes = 0;
    }
}

void destroy() {
    memoryFree(gBase);
    gBase = nullptr;
    gUsedBytes = 0;
}

U8* base() {
    return gBase;
}

U8* take(U32 sizeBytes) {
    // The top stays a multiple of 8, as the block's size is.
    if (!gBase || sizeBytes > SizeBytes - gUsedBytes) {
        return nullptr;
    }
    U8* piece = gBase + gUsedBytes;
    gUsedBytes += alignedSize(sizeBytes);
    return piece;
}

void giveBack(U32 sizeBytes) {
    const U32 size = alignedSize(sizeBytes) <= gUsedBytes ? alignedSize(sizeBytes) : gUsedBytes;
    gUsedBytes -= size;
}

U32 top() {
    return gUsedBytes;
}

void restoreTop(U32 savedTop) {
    if (savedTop < gUsedBytes) {
        gUsedBytes = savedTop;
    }
}

U32 bytesFree() {
    return gBase ? SizeBytes - gUsedBytes : 0;
}

} // namespace ScratchBlock

// ResizeBitStream's buffer and its growth.
#include "core/resizeBitStream.h"

#include "platform/platformMemory.h"

// Keeps a BitStream's bytes in an owned heap buffer, which ensureRoom may move, so pointers into
// it do not outlast that call.
ResizeBitStream::ResizeBitStream(U32 marginBytes, U32 initialSizeBytes)
    : BitStream(nullptr, 0), mMargin(marginBytes) {
    const U32 sizeBytes = initialSizeBytes ? initialSizeBytes : 2 * marginBytes;
    setBuffer(ENV_ALLOC(sizeBytes), sizeBytes, static_cast<S32>(sizeBytes));
}

ResizeBitStream::~ResizeBitStream() {
    memoryFree(getBuffer());
}

void ResizeBitStream::ensureRoom() {
    if (static_cast<U64>(tell()) + mMargin <= size()) {
        return;
    }
    // With margin 32, position 90 and size 100, 122 exceeds 100 and the buffer grows to 154.
    const U32 sizeBytes = tell() + 2 * mMargin;
    replaceBuffer(static_cast<U8*>(ENV_REALLOC(getBuffer(), sizeBytes)), sizeBytes);
}

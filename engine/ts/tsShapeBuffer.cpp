// The shape word buffer's checked reading cursors and the writer of mesh records.
#include "ts/tsShapeBuffer.h"

#include "platform/platformMemory.h"

#include <cstring>

// Only the stream ends are set here; the cursors stay null until startPass, which must therefore
// run before the first read. With wordCount 100, start16 60 and start8 90 the streams hold 60
// words, 60 16-bit items and 40 bytes.
TSShapeBuffer::TSShapeBuffer(U32* words, U32 wordCount, U32 start16, U32 start8)
    : mWords(words), mEnd32(words + start16), mEnd16(reinterpret_cast<U16*>(words + start8)),
      mEnd8(reinterpret_cast<U8*>(words + wordCount)), mStart16(start16), mStart8(start8) {}

// Both passes start from the same state, so the same reads give the same offsets. The public
// fields, such as version and meshArrays, are not reset.
void TSShapeBuffer::startPass(U8* block, U64 blockBytes) {
    mCursor32 = mWords;
    mCursor16 = reinterpret_cast<U16*>(mWords + mStart16);
    mCursor8 = reinterpret_cast<U8*>(mWords + mStart8);
    mGuard32 = 0;
    mGuard16 = 0;
    mGuard8 = 0;
    mGuardMismatches = 0;
    mBlock = block;
    mBlockBytes = blockBytes;
    mTotal = 0;
    mFailed = false;
}

U32 TSShapeBuffer::read32() {
    // A refused read gives 0, just as a stored 0 does; only failed() tells them apart.
    U32* item = skip32(1);
    return item ? *item : 0;
}

F32 TSShapeBuffer::readF32() {
    const U32 bits = read32();
    F32 value;
    memoryCopy(&value, &bits, sizeof(value));
    return value;
}

Point3F TSShapeBuffer::readPoint3F() {
    // One statement each: the order in which a call's arguments run is unspecified.
    const F32 x = readF32();
    const F32 y = readF32();
    const F32 z = readF32();
    return Point3F(x, y, z);
}

U16 TSShapeBuffer::read16() {
    U16* item = skip16(1);
    return item ? *item : 0;
}

U8 TSShapeBuffer::read8() {
    U8* item = skip8(1);
    return item ? *item : 0;
}

bool TSShapeBuffer::copy32(U32 count, void* destination) {
    const U32* source = skip32(count);
    // A count of 0 copies nothing, yet the result is true unless the buffer has already failed.
    if (source && count > 0) {
        memoryCopy(destination, source, U64(count) * 4);
    }
    return source != nullptr;
}

bool TSShapeBuffer::copy16(U32 count, void* destination) {
    const U16* source = skip16(count);
    if (source && count > 0) {
        memoryCopy(destination, source, U64(count) * 2);
    }
    return source != nullptr;
}

U32* TSShapeBuffer::skip32(U32 count) {
    // The failure flag is common to all three streams and lasts until startPass, so after one
    // short read later skips are refused even where their own stream has room. A refused skip
    // leaves the cursor in place.
    if (mFailed || !hasRoom32(count)) {
        mFailed = true;
        return nullptr;
    }
    U32* place = mCursor32;
    mCursor32 += count;
    return place;
}

U16* TSShapeBuffer::skip16(U32 count) {
    if (mFailed || !hasRoom16(count)) {
        mFailed = true;
        return nullptr;
    }
    U16* place = mCursor16;
    mCursor16 += count;
    return place;
}

U8* TSShapeBuffer::skip8(U32 count) {
    if (mFailed || !hasRoom8(count)) {
        mFailed = true;
        return nullptr;
    }
    U8* place = mCursor8;
    mCursor8 += count;
    return place;
}

void* TSShapeBuffer::allocBytes(U64 bytes) {
    // A refused request leaves the total unchanged.
    if (mFailed || mTotal + bytes > (mBlock ? mBlockBytes : MaxBlockBytes)) {
        mFailed = true;
        return nullptr;
    }
    void* place = mBlock ? mBlock + mTotal : nullptr;
    mTotal += bytes;
    return place;
}

void* TSShapeBuffer::toBlock32(U32 count, bool sourceWhenMeasuring) {
    // Both passes advance the stream and count the room, so the measured total matches what
    // copying needs. Since a null place also means measuring, mFailed is tested first.
    U32* source = skip32(count);
    void* place = allocBytes(U64(count) * 4);
    if (!source || mFailed) {
        return nullptr;
    }
    if (!place) {
        return sourceWhenMeasuring ? source : nullptr;
    }
    if (count > 0) {
        memoryCopy(place, source, U64(count) * 4);
    }
    return place;
}

void* TSShapeBuffer::toBlock16(U32 count, bool sourceWhenMeasuring) {
    U16* source = skip16(count);
    void* place = allocBytes(U64(count) * 2);
    if (!source || mFailed) {
        return nullptr;
    }
    if (!place) {
        return sourceWhenMeasuring ? source : nullptr;
    }
    if (count > 0) {
        memoryCopy(place, source, U64(count) * 2);
    }
    return place;
}

void TSShapeBuffer::alignBlock(U32 alignment) {
    // With alignment 4, a total of 6 gives (4 - 2) % 4 = 2 bytes; a total of 8 gives 4 % 4 = 0,
    // which is what the outer remainder is for.
    const U64 padding = (alignment - mTotal % alignment) % alignment;
    allocBytes(padding);
}

void TSShapeBuffer::checkGuard() {
    const U32 guard32 = read32();
    const U16 guard16 = read16();
    const U8 guard8 = read8();
    if (guard32 != mGuard32 || guard16 != mGuard16 || guard8 != mGuard8) {
        ++mGuardMismatches;
    }
    // The counters advance even after a mismatch, in step with writeGuard, so one bad guard does
    // not make the following ones mismatch. The 8-bit counter wraps from 255 to 0 on both sides.
    ++mGuard32;
    ++mGuard16;
    ++mGuard8;
}

const char* TSShapeBuffer::readString() {
    if (mFailed) {
        return nullptr;
    }
    const U8* end = static_cast<const U8*>(std::memchr(mCursor8, 0, std::size_t(mEnd8 - mCursor8)));
    if (!end) {
        mFailed = true;
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(mCursor8);
    // The extra 1 passes the NUL. The returned text still lies in the word buffer and is valid
    // only as long as that is.
    mCursor8 += end - mCursor8 + 1;
    return text;
}

TSShapeBufferWriter::~TSShapeBufferWriter() {
    memoryFree(mWords.items);
    memoryFree(mHalves.items);
    memoryFree(mBytes.items);
}

void TSShapeBufferWriter::writeF32(F32 value) {
    U32 bits;
    memoryCopy(&bits, &value, sizeof(bits));
    write32(bits);
}

void TSShapeBufferWriter::writeGuard() {
    write32(mGuard32++);
    write16(mGuard16++);
    write8(mGuard8++);
}

void TSShapeBufferWriter::OutputArray::append(const void* source, U32 count) {
    if (used + count > capacity) {
        // The result exceeds capacity + count, so the new items fit: from capacity 1024, one more
        // item gives 2048.
        const U32 newCapacity = (capacity + count) / 1024 * 1024 + 1024;
        items = static_cast<U8*>(ENV_REALLOC(items, U64(newCapacity) * itemSize));
        capacity = newCapacity;
    }
    if (count > 0) {
        memoryCopy(items + U64(used) * itemSize, source, U64(count) * itemSize);
    }
    used += count;
}

void* TSShapeBuffer::sharedWords(const TSMeshArrays* parent, void* parentArray, U32 parentCount,
                                 U32 count, U32 wordsEach, bool skip) {
    // Multiplied in 64 bits so that the range test sees the true size: 0x10000000 elements of 16
    // words would wrap to 0 in 32 bits.
    const U64 words = U64(count) * wordsEach;
    if (words > U32_MAX || (parent && count > parentCount)) {
        fail();
        return nullptr;
    }
    if (!parent) {
        return skip ? skip32(U32(words)) : toBlock32(U32(words));
    }
    // A parent that was not skipped has its array in the block already, and a skipped mesh needs
    // none there, so both share the pointer.
    if (!parent->skipped || skip) {
        return parentArray;
    }
    void* copy = alloc32(U32(words));
    if (copy && words > 0) {
        memoryCopy(copy, parentArray, words * 4);
    }
    return copy;
}

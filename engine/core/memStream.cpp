// MemStream transfers and positioning.
#include "core/memStream.h"

#include "platform/platformMemory.h"

// Copies bytes between callers and a fixed block, with one position shared by reads and writes.
// Transfers are clipped and seek refuses anything beyond the end, so mPosition never exceeds mSize
// and mSize - mPosition cannot wrap.
MemStream::MemStream(U32 sizeBytes, void* buffer, bool readable, bool writable)
    : mSize(sizeBytes), mBuffer(static_cast<U8*>(buffer)),
      mCapabilities(StreamPosition | (readable ? StreamRead : 0u) | (writable ? StreamWrite : 0u)) {
    setStatus(IoStatus::Ok);
}

bool MemStream::readBytes(U32 count, void* destination) {
    if (count == 0) {
        return true;
    }
    if (!supports(StreamRead)) {
        setStatus(IoStatus::IllegalCall);
        return false;
    }
    const U32 left = mSize - mPosition;
    // With size 10 and position 8, a read of 5 copies 2 bytes, moves to 10 and returns false.
    const U32 copied = count < left ? count : left;
    memoryCopy(destination, mBuffer + mPosition, copied);
    mPosition += copied;
    setStatus(copied == count ? IoStatus::Ok : IoStatus::EndOfStream);
    return copied == count;
}

bool MemStream::writeBytes(U32 count, const void* source) {
    if (count == 0) {
        return true;
    }
    if (!supports(StreamWrite)) {
        setStatus(IoStatus::IllegalCall);
        return false;
    }
    const U32 left = mSize - mPosition;
    const U32 copied = count < left ? count : left;
    memoryCopy(mBuffer + mPosition, source, copied);
    mPosition += copied;
    // Filling the block exactly returns true with EndOfStream, while a read of exactly the rest
    // leaves Ok.
    setStatus(mPosition == mSize ? IoStatus::EndOfStream : IoStatus::Ok);
    return copied == count;
}

bool MemStream::supports(U32 capability) const {
    // One matching bit is enough: a read-only stream answers true for read and write combined.
    return (mCapabilities & capability) != 0;
}

bool MemStream::seek(U32 position) {
    if (position > mSize) {
        setStatus(IoStatus::UnknownError);
        return false;
    }
    mPosition = position;
    setStatus(position == mSize ? IoStatus::EndOfStream : IoStatus::Ok);
    return true;
}

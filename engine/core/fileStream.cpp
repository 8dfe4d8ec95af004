// FileStream's window buffer: filling, draining, flushing and positioning.
#include "core/fileStream.h"

#include "platform/platformMemory.h"

namespace {

// Keeps part of one window of the file in memory, so that small reads and writes need not each
// reach the file. Windows are BufferSize-aligned stretches, and a byte's place in mBuffer follows
// from its file position. A request is served from the buffer first; for the remainder the buffer
// is flushed and emptied, and the data then goes straight to or from the file or starts a new
// window. Unwritten bytes lie between mDirtyStart and mBufferEnd. While the buffer is in use, the
// stream's position is mBufferPos, not the file's.
constexpr U32 WindowMask = FileStream::BufferSize - 1;

// Indexed by File::AccessMode.
const U32 ModeCapabilities[] = {
    Stream::StreamRead | Stream::StreamPosition,
    Stream::StreamWrite | Stream::StreamPosition,
    Stream::StreamRead | Stream::StreamWrite | Stream::StreamPosition,
    Stream::StreamWrite | Stream::StreamPosition,
};

// Masking works only for a BufferSize that is a power of two. If it were 1024, position 1030 would
// map to offset 6.
U32 bufferOffset(U64 position) {
    return static_cast<U32>(position & WindowMask);
}

// One past the last file position of the window that holds position.
U64 windowEnd(U64 position) {
    // Needs 64 bits: for position 0xFFFFFFFF the result is 4294967296, which would wrap to 0 in
    // 32.
    return (position | WindowMask) + 1;
}

// Ending exactly at the window's end counts too: with 1024-byte windows, 24 bytes from position
// 1000 reach it and 23 do not. A request that does not reach it fits in the window whole.
bool reachesWindowEnd(U32 position, U32 count) {
    return static_cast<U64>(position) + count >= windowEnd(position);
}

bool isUsable(IoStatus status) {
    return status == IoStatus::Ok || status == IoStatus::EndOfStream;
}

U32 smaller(U32 a, U32 b) {
    return a < b ? a : b;
}

} // namespace

FileStream::FileStream() = default;

FileStream::~FileStream() {
    close();
}

bool FileStream::open(const char* path, File::AccessMode mode) {
    close();
    const IoStatus status = mFile.open(path, mode);
    setStatus(status);
    if (status != IoStatus::Ok) {
        return false;
    }
    mCapabilities = ModeCapabilities[mode];
    return true;
}

bool FileStream::flush() {
    if (!mDirty) {
        return true;
    }
    const U32 start = mDirtyStart;
    if (mFile.getPosition() != start && !seekFile(start)) {
        return false;
    }
    // Writes one run up to mBufferEnd, which can include unchanged bytes that were read from the
    // file.
    const IoStatus status = mFile.write(mBufferEnd - start, mBuffer + bufferOffset(start));
    if (status != IoStatus::Ok) {
        return failWith(status);
    }
    // Cleared only after a successful write, so a failed flush can be repeated.
    mDirty = false;
    return true;
}

bool FileStream::close() {
    if (getStatus() == IoStatus::Closed) {
        return false;
    }
    // Must come while the file is still open. If it fails the stream closes all the same, and the
    // caller learns of it from the result.
    const bool flushed = flush();
    mFile.close();
    mCapabilities = 0;
    emptyBuffer();
    setStatus(IoStatus::Closed);
    return flushed;
}

bool FileStream::readBytes(U32 count, void* destination) {
    if (!supports(StreamRead)) {
        return failWith(IoStatus::IllegalCall);
    }
    // EndOfStream refuses reads, though not writes; a seek to before the end restores Ok.
    if (getStatus() != IoStatus::Ok) {
        return false;
    }
    U8* out = static_cast<U8*>(destination);
    const U32 taken = takeBuffered(count, out);
    if (taken == count) {
        return true;
    }
    return leaveBuffer() && readUnbuffered(count - taken, out + taken);
}

bool FileStream::writeBytes(U32 count, const void* source) {
    if (!supports(StreamWrite)) {
        return failWith(IoStatus::IllegalCall);
    }
    if (!isUsable(getStatus())) {
        return false;
    }
    const U8* in = static_cast<const U8*>(source);
    const U32 stored = storeBuffered(count, in);
    if (stored == count) {
        return true;
    }
    return leaveBuffer() && writeUnbuffered(count - stored, in + stored);
}

bool FileStream::supports(U32 capability) const {
    return (mCapabilities & capability) != 0;
}

U32 FileStream::tell() const {
    return bufferInUse() ? mBufferPos : mFile.getPosition();
}

bool FileStream::seek(U32 position) {
    // mBufferEnd itself is allowed, so that writing can continue there; a position beyond it would
    // leave a gap in the buffered run.
    if (bufferInUse() && position >= mBufferStart && position <= mBufferEnd) {
        mBufferPos = position;
        setStatus(position < size() ? IoStatus::Ok : IoStatus::EndOfStream);
        return true;
    }
    if (!flush()) {
        return false;
    }
    emptyBuffer();
    const IoStatus status = mFile.setPosition(position, true);
    setStatus(status);
    return isUsable(status);
}

U32 FileStream::size() const {
    const U32 fileSize = mFile.getSize();
    // Unflushed bytes can reach past the file: with 100 bytes in the file and mBufferEnd at 130,
    // the size is 130.
    return mDirty && mBufferEnd > fileSize ? mBufferEnd : fileSize;
}

void FileStream::emptyBuffer() {
    mBufferStart = -1;
    mBufferPos = 0;
    mBufferEnd = 0;
    mDirty = false;
}

// Flushes and empties the buffer, leaving the file at the stream's position.
bool FileStream::leaveBuffer() {
    if (!bufferInUse()) {
        return true;
    }
    // Saved first because emptyBuffer resets mBufferPos. The flush precedes emptyBuffer because
    // that also clears mDirty.
    const U32 position = mBufferPos;
    if (!flush()) {
        return false;
    }
    emptyBuffer();
    return mFile.getPosition() == position || seekFile(position);
}

bool FileStream::seekFile(U32 position) {
    const IoStatus status = mFile.setPosition(position, true);
    return isUsable(status) || failWith(status);
}

U32 FileStream::takeBuffered(U32 count, U8* destination) {
    if (!bufferInUse()) {
        return 0;
    }
    const U32 taken = smaller(count, mBufferEnd - mBufferPos);
    memoryCopy(destination, mBuffer + bufferOffset(mBufferPos), taken);
    mBufferPos += taken;
    return taken;
}

U32 FileStream::storeBuffered(U32 count, const U8* source) {
    if (!bufferInUse()) {
        return 0;
    }
    // Measured to the window's end, not to mBufferEnd, so a write can extend the buffered bytes.
    const U32 room = static_cast<U32>(windowEnd(mBufferStart) - mBufferPos);
    const U32 stored = smaller(count, room);
    if (stored == 0) {
        return 0;
    }
    // While the buffer is dirty its start only moves down, so one flush covers earlier and later
    // writes.
    if (!mDirty || mBufferPos < mDirtyStart) {
        mDirtyStart = mBufferPos;
    }
    memoryCopy(mBuffer + bufferOffset(mBufferPos), source, stored);
    mBufferPos += stored;
    if (mBufferPos > mBufferEnd) {
        mBufferEnd = mBufferPos;
    }
    mDirty = true;
    return stored;
}

bool FileStream::readUnbuffered(U32 count, U8* destination) {
    const U32 position = mFile.getPosition();
    if (reachesWindowEnd(position, count)) {
        return readFromFile(count, destination);
    }
    if (!fillBuffer(position)) {
        return false;
    }
    // The fill can come up short at the end of the file; the destination then holds the bytes
    // there were, and the read still fails.
    return takeBuffered(count, destination) == count || failWith(IoStatus::EndOfStream);
}

bool FileStream::writeUnbuffered(U32 count, const U8* source) {
    const U32 position = mFile.getPosition();
    if (reachesWindowEnd(position, count)) {
        const IoStatus status = mFile.write(count, source);
        return status == IoStatus::Ok || failWith(status);
    }
    // The window is not read first: the buffer holds just the written bytes, and the file stays at
    // position until a flush.
    memoryCopy(mBuffer + bufferOffset(position), source, count);
    mBufferStart = position;
    mBufferPos = position + count;
    mBufferEnd = mBufferPos;
    mDirtyStart = position;
    mDirty = true;
    return true;
}

bool FileStream::readFromFile(U32 count, U8* destination) {
    const IoStatus status = mFile.read(count, destination);
    return status == IoStatus::Ok || failWith(status);
}

// Reads from position to the end of its window; fewer bytes at the end of the file.
bool FileStream::fillBuffer(U32 position) {
    U32 got = 0;
    const U32 room = static_cast<U32>(windowEnd(position) - position);
    const IoStatus status = mFile.read(room, mBuffer + bufferOffset(position), &got);
    if (!isUsable(status)) {
        return failWith(status);
    }
    mBufferStart = position;
    mBufferPos = position;
    mBufferEnd = position + got;
    return true;
}

bool FileStream::failWith(IoStatus status) {
    setStatus(status);
    return false;
}

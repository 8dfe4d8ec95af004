// ResizeFilterStream window reads.
#include "core/resizeFilterStream.h"

// Presents a byte range of a wrapped stream as a stream of its own. attachTo comes first, then
// setRange places the window, and reads and seeks move mPosition within it, never beyond mSize.
// The wrapped stream is borrowed: detach forgets it without deleting it.
bool ResizeFilterStream::attachTo(Stream* stream) {
    if (!stream) {
        return false;
    }
    mStream = stream;
    mStart = 0;
    mSize = stream->size();
    mPosition = 0;
    setStatus(IoStatus::EndOfStream); // until setRange chooses the window
    return true;
}

void ResizeFilterStream::detach() {
    mStream = nullptr;
    mStart = 0;
    mSize = 0;
    mPosition = 0;
    setStatus(IoStatus::Closed);
}

bool ResizeFilterStream::setRange(U32 start, U32 sizeBytes) {
    if (!mStream) {
        return false;
    }
    const U32 wrappedSize = mStream->size();
    // The 64-bit sum cannot wrap. Of 100 bytes, start 90 allows size 10 but not 11.
    if (start >= wrappedSize || static_cast<U64>(start) + sizeBytes > wrappedSize) {
        return false;
    }
    mStart = start;
    mSize = sizeBytes;
    mPosition = 0;
    updateEndStatus();
    return true;
}

bool ResizeFilterStream::readBytes(U32 count, void* destination) {
    if (count == 0) {
        return true;
    }
    if (!mStream || getStatus() == IoStatus::Closed) {
        return false;
    }
    const U32 left = mSize - mPosition;
    const U32 wanted = count < left ? count : left;
    if (wanted == 0) {
        setStatus(IoStatus::EndOfStream);
        return false;
    }
    const U32 saved = mStream->tell();
    if (!mStream->seek(mStart + mPosition)) {
        setStatus(mStream->getStatus());
        return false;
    }
    const bool read = mStream->readBytes(wanted, destination);
    // The status is taken before seeking back, which could change it.
    setStatus(mStream->getStatus());
    mStream->seek(saved);
    if (!read) {
        return false;
    }
    // A failed read leaves the position alone, so it can be repeated.
    mPosition += wanted;
    // With 4 bytes left and 10 asked for, 4 are delivered and the result is false.
    if (wanted < count) {
        setStatus(IoStatus::EndOfStream);
        return false;
    }
    return true;
}

bool ResizeFilterStream::seek(U32 position) {
    if (!mStream) {
        return false;
    }
    const bool inside = position <= mSize;
    mPosition = inside ? position : mSize;
    updateEndStatus();
    return inside;
}

U32 ResizeFilterStream::tell() const {
    return mStream ? mPosition : 0;
}

void ResizeFilterStream::updateEndStatus() {
    setStatus(mPosition < mSize ? IoStatus::Ok : IoStatus::EndOfStream);
}

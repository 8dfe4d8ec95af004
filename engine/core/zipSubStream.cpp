// Inflating and deflating entry streams over zlib's raw deflate.
#include "core/zipSubStream.h"

#include "platform/platformMemory.h"

#include <zlib.h>

namespace {

// The negative sign asks zlib for bare deflate data, without zlib's own header and checksum, which
// is how zip entries are stored; 15 stands for a window of 2^15 bytes.
constexpr int RawDeflateWindowBits = -15;
// The highest level zlib takes: more memory for its tables in return for speed and compression.
constexpr int DeflateMemoryLevel = 9;

// One factor is widened before the multiplication, so where size_t has 64 bits the product isn't
// cut to the 32 bits of uInt.
voidpf allocateForZlib(voidpf, uInt items, uInt size) {
    return memoryAlloc(static_cast<std::size_t>(items) * size, __FILE__, __LINE__);
}

void freeForZlib(voidpf, voidpf block) {
    memoryFree(block);
}

z_stream* newZlibStream() {
    z_stream* stream = new z_stream;
    // new leaves the fields unset, and zlib's init functions read some of them. Zeroing also
    // leaves the state pointer null, so ending a stream whose init failed does no harm.
    memorySet(stream, 0, sizeof(z_stream));
    stream->zalloc = allocateForZlib;
    stream->zfree = freeForZlib;
    return stream;
}

U32 zipSubStreamSmaller(U32 a, U32 b) {
    return a < b ? a : b;
}

} // namespace

ZipSubRStream::ZipSubRStream() : mCompressed(true) {}

ZipSubRStream::ZipSubRStream(bool compressed) : mCompressed(compressed) {}

ZipSubRStream::~ZipSubRStream() {
    detach();
}

// The stream must stand at the entry's first data byte, where ZipLocalHeader::read() leaves it.
// Until the sizes are set, the data is taken to run to the stream's end and the uncompressed size
// is 0, so reads give end of stream.
bool ZipSubRStream::attachTo(Stream* stream) {
    detach();
    if (!stream) {
        return false;
    }
    mStream = stream;
    mDataStart = stream->tell();
    mDataEnd = stream->size();
    mUncompressedSize = 0;
    mPosition = 0;
    if (!startInflater()) {
        // The status is set after detach(), which would overwrite it with Closed.
        detach();
        setStatus(IoStatus::UnknownError);
        return false;
    }
    // Input is read at the first read, once the sizes are known.
    mInflater->avail_in = 0;
    setStatus(IoStatus::Ok);
    return true;
}

// Can only bring the end nearer: with data at 100 in a stream of 1000 bytes, size 50 moves the end
// to 150, while size 2000 leaves it at 1000.
void ZipSubRStream::setCompressedSize(U32 sizeBytes) {
    const U64 end = static_cast<U64>(mDataStart) + sizeBytes;
    if (end < mDataEnd) {
        mDataEnd = static_cast<U32>(end);
    }
}

void ZipSubRStream::detach() {
    endInflater();
    mStream = nullptr;
    mUncompressedSize = 0;
    mPosition = 0;
    mDataStart = 0;
    mDataEnd = 0;
    setStatus(IoStatus::Closed);
}

// Runs for stored entries as well, since copyStored() keeps its place in the input buffer in the
// z_stream's next_in and avail_in. On failure both blocks stay allocated for the caller's detach()
// to free.
bool ZipSubRStream::startInflater() {
    mInflater = newZlibStream();
    mInput = static_cast<U8*>(memoryAlloc(InputBufferSize, __FILE__, __LINE__));
    return inflateInit2(mInflater, RawDeflateWindowBits) == Z_OK;
}

void ZipSubRStream::endInflater() {
    if (mInflater) {
        inflateEnd(mInflater);
        delete mInflater;
        mInflater = nullptr;
    }
    memoryFree(mInput);
    mInput = nullptr;
}

// Reads up to one buffer of the entry's bytes; the count now available, 0 at their end or
// when the read failed.
U32 ZipSubRStream::fillInput() {
    // The wrapped stream's own position tells how much input is left, so nothing else may move
    // that stream between reads. The old input must be used up, as the buffer is overwritten from
    // its start.
    const U32 wrappedPosition = mStream->tell();
    const U32 left = wrappedPosition < mDataEnd ? mDataEnd - wrappedPosition : 0;
    const U32 count = zipSubStreamSmaller(InputBufferSize, left);
    if (count == 0 || !mStream->readBytes(count, mInput)) {
        mInflater->avail_in = 0;
        return 0;
    }
    mInflater->next_in = mInput;
    mInflater->avail_in = count;
    return count;
}

bool ZipSubRStream::readBytes(U32 count, void* destination) {
    if (count == 0) {
        return true;
    }
    // An error or end of stream sticks: reads are refused until seek() rewinds or a stream is
    // attached again.
    if (!mStream || getStatus() != IoStatus::Ok) {
        return false;
    }
    // With size 10 and position 8, a request for 5 delivers 2 bytes, sets EndOfStream and gives
    // false; a request for 2 succeeds and leaves the status Ok.
    const U32 wanted = zipSubStreamSmaller(count, mUncompressedSize - mPosition);
    if (wanted == 0) {
        return fail(IoStatus::EndOfStream);
    }
    U8* out = static_cast<U8*>(destination);
    const bool read = mCompressed ? inflateInto(wanted, out) : copyStored(wanted, out);
    if (!read) {
        return false;
    }
    return wanted == count || fail(IoStatus::EndOfStream);
}

bool ZipSubRStream::copyStored(U32 count, U8* destination) {
    for (U32 copied = 0; copied < count;) {
        if (mInflater->avail_in == 0 && fillInput() == 0) {
            return fail(IoStatus::IoError); // the archive ends inside the entry
        }
        const U32 piece = zipSubStreamSmaller(count - copied, mInflater->avail_in);
        memoryCopy(destination + copied, mInflater->next_in, piece);
        mInflater->next_in += piece;
        mInflater->avail_in -= piece;
        // Advanced with each piece, so the position is still right when a later refill fails.
        mPosition += piece;
        copied += piece;
    }
    return true;
}

bool ZipSubRStream::inflateInto(U32 count, U8* destination) {
    mInflater->next_out = destination;
    mInflater->avail_out = count;
    bool inputLeft = true;
    while (mInflater->avail_out > 0) {
        // Once the input has ended, inflate() is still called without any, because zlib may hold
        // output it had no room for earlier.
        if (mInflater->avail_in == 0 && inputLeft) {
            inputLeft = fillInput() > 0;
        }
        const U32 before = mInflater->avail_out;
        const int result = inflate(mInflater, Z_SYNC_FLUSH);
        mPosition += before - mInflater->avail_out;
        // The end of the deflate data is an error only while bytes are missing. If it comes with
        // the last wanted byte, the loop ends normally.
        if (result == Z_STREAM_END && mInflater->avail_out > 0) {
            return fail(IoStatus::IoError); // the deflate data ends before the entry's size
        }
        if (result == Z_BUF_ERROR) {
            // No progress was possible: the input ran out, or nothing more can come of it.
            return fail(inputLeft ? IoStatus::UnknownError : IoStatus::IoError);
        }
        if (result != Z_OK && result != Z_STREAM_END) {
            return fail(IoStatus::UnknownError);
        }
    }
    return true;
}

bool ZipSubRStream::writeBytes(U32 count, const void* source) {
    return false;
}

bool ZipSubRStream::supports(U32 capability) const {
    return (capability & (StreamRead | StreamPosition)) != 0;
}

// Inflating only runs forward. From 500, a seek to 700 skips 200 bytes; a seek to 200 rewinds to 0
// and skips 200. A status other than Ok also forces the rewind, since readBytes() would refuse to
// skip.
bool ZipSubRStream::seek(U32 position) {
    if (!mStream || position > mUncompressedSize) {
        return false;
    }
    if ((position < mPosition || getStatus() != IoStatus::Ok) && !rewind()) {
        return false;
    }
    return skip(position - mPosition);
}

// detach() clears the members, so they are saved first. The stream is moved back before
// attachTo(), which takes its position as the data's start.
bool ZipSubRStream::rewind() {
    Stream* stream = mStream;
    const U32 sizeBytes = mUncompressedSize;
    const U32 dataStart = mDataStart;
    const U32 dataEnd = mDataEnd;
    detach();
    if (!stream->seek(dataStart) || !attachTo(stream)) {
        return false;
    }
    // Restored only now because attachTo() resets both: the size to 0 and the end to that of the
    // whole stream.
    mUncompressedSize = sizeBytes;
    mDataEnd = dataEnd;
    return true;
}

// Reads and throws away, as inflated data can't be passed over without inflating it.
bool ZipSubRStream::skip(U32 count) {
    U8 discarded[SkipBufferSize];
    while (count > 0) {
        const U32 piece = zipSubStreamSmaller(count, SkipBufferSize);
        if (!readBytes(piece, discarded)) {
            return false;
        }
        count -= piece;
    }
    return true;
}

// Gives false so that a caller can set the status and return in one statement.
bool ZipSubRStream::fail(IoStatus status) {
    setStatus(status);
    return false;
}

ZipSubWStream::~ZipSubWStream() {
    detach();
}

// The wrapped stream must outlive the attachment: the last compressed bytes reach it only in
// detach(), which the destructor and a new attachTo() also run.
bool ZipSubWStream::attachTo(Stream* stream) {
    detach();
    if (!stream) {
        return false;
    }
    mDeflater = newZlibStream();
    mOutput = static_cast<U8*>(memoryAlloc(OutputBufferSize, __FILE__, __LINE__));
    if (deflateInit2(mDeflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawDeflateWindowBits,
                     DeflateMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
        // Freed here and not through detach(), which takes a set mDeflater for a started stream
        // and would try to finish it.
        delete mDeflater;
        mDeflater = nullptr;
        memoryFree(mOutput);
        mOutput = nullptr;
        setStatus(IoStatus::UnknownError);
        return false;
    }
    mDeflater->next_out = mOutput;
    mDeflater->avail_out = OutputBufferSize;
    mStream = stream;
    setStatus(IoStatus::Ok);
    return true;
}

void ZipSubWStream::detach() {
    if (mDeflater) {
        // Has to come first: it still needs the deflater, the output buffer and the wrapped
        // stream.
        finishDeflate();
        deflateEnd(mDeflater);
        delete mDeflater;
        mDeflater = nullptr;
    }
    memoryFree(mOutput);
    mOutput = nullptr;
    mStream = nullptr;
    setStatus(IoStatus::Closed);
}

bool ZipSubWStream::readBytes(U32 count, void* destination) {
    setStatus(IoStatus::IllegalCall);
    return false;
}

// Success means zlib took all the bytes, not that they were written: output stays in zlib and in
// mOutput until the buffer fills or detach() finishes the data.
bool ZipSubWStream::writeBytes(U32 count, const void* source) {
    if (count == 0) {
        return true;
    }
    // Only a failed write of the wrapped stream stops writing; a refused read does not.
    if (!mDeflater || getStatus() == IoStatus::IoError) {
        return false;
    }
    mDeflater->next_in = static_cast<Bytef*>(const_cast<void*>(source));
    mDeflater->avail_in = count;
    while (mDeflater->avail_in > 0) {
        deflate(mDeflater, Z_NO_FLUSH);
        // A full buffer must be emptied before the next round, as deflate() takes no more input
        // without room for output and the loop would not end.
        if (mDeflater->avail_out == 0 && !writeOutput()) {
            return false;
        }
    }
    // Clears the IllegalCall that a refused read may have left.
    setStatus(IoStatus::Ok);
    return true;
}

// Writes the used part of the output buffer and starts it again.
bool ZipSubWStream::writeOutput() {
    const U32 used = OutputBufferSize - mDeflater->avail_out;
    if (used > 0 && !mStream->writeBytes(used, mOutput)) {
        setStatus(IoStatus::IoError);
        return false;
    }
    mDeflater->next_out = mOutput;
    mDeflater->avail_out = OutputBufferSize;
    return true;
}

void ZipSubWStream::finishDeflate() {
    // After a failed write the compressed data has a gap, so ending it properly would be of no
    // use.
    if (getStatus() == IoStatus::IoError) {
        return;
    }
    mDeflater->avail_in = 0;
    for (;;) {
        // Z_OK and Z_BUF_ERROR mean that more output is waiting for room. Each round writes out
        // the buffer and calls again until Z_STREAM_END, whose last bytes are written before the
        // return.
        const int result = deflate(mDeflater, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            setStatus(IoStatus::UnknownError);
            return;
        }
        if (!writeOutput() || result == Z_STREAM_END) {
            return;
        }
    }
}

bool ZipSubWStream::supports(U32 capability) const {
    return (capability & StreamWrite) != 0;
}

// Counts the uncompressed bytes zlib has taken, not the compressed ones written; it is 0 again
// after detach().
U32 ZipSubWStream::tell() const {
    return mDeflater ? static_cast<U32>(mDeflater->total_in) : 0;
}

// Streams over one zip entry's data: ZipSubRStream reads a stored or raw-deflated entry
// from the stream it wraps, ZipSubWStream raw-deflates what is written into the stream it
// wraps. Neither owns or closes the wrapped stream.
#pragma once

#include "core/filterStream.h"

struct z_stream_s;

// Reads the entry that starts at the wrapped stream's position when attached. The caller
// sets the entry's sizes after attaching: reads never deliver more than the uncompressed
// size, and never take more of the wrapped stream than the compressed size (without one,
// the rest of the wrapped stream), so no byte that follows the entry is ever read. A read
// that reaches past the end delivers what is left, sets EndOfStream and fails, like the
// other streams. Data that cannot be inflated, or that ends before the entry's size, fails
// the read with IoError (data ran out) or UnknownError (bad deflate data); a seek to 0 starts
// over.
class ZipSubRStream : public FilterStream {
public:
    static constexpr U32 InputBufferSize = 4096;
    static constexpr U32 SkipBufferSize = 2048;

    ZipSubRStream(); // deflated
    explicit ZipSubRStream(bool compressed);
    ~ZipSubRStream() override;

    bool attachTo(Stream* stream) override;
    // Ends the inflater and forgets the wrapped stream; status Closed.
    void detach() override;
    Stream* getWrappedStream() const override { return mStream; }
    void setUncompressedSize(U32 sizeBytes) { mUncompressedSize = sizeBytes; }
    // Before the first read.
    void setCompressedSize(U32 sizeBytes);

    bool readBytes(U32 count, void* destination) override;
    // Refused; the status stays as it was.
    bool writeBytes(U32 count, const void* source) override;
    bool supports(U32 capability) const override;
    U32 tell() const override { return mPosition; }
    // Backwards means inflating again from the start and skipping forward.
    bool seek(U32 position) override;
    U32 size() const override { return mUncompressedSize; }

private:
    bool startInflater();
    void endInflater();
    U32 fillInput();
    bool copyStored(U32 count, U8* destination);
    bool inflateInto(U32 count, U8* destination);
    bool rewind();
    bool skip(U32 count);
    bool fail(IoStatus status);

    Stream* mStream = nullptr;
    U32 mUncompressedSize = 0;
    U32 mPosition = 0; // bytes delivered since attaching
    bool mCompressed;
    z_stream_s* mInflater = nullptr; // its next_in/avail_in also track the stored input
    U8* mInput = nullptr;
    U32 mDataStart = 0;
    U32 mDataEnd = 0; // where the entry's bytes end in the wrapped stream
};

// Everything written is raw-deflated (zlib window bits -15) into the wrapped stream through
// a 2 MiB output buffer; detaching finishes the deflate stream. A failed write of the
// wrapped stream sets IoError here and shows in the wrapped stream's own status.
class ZipSubWStream : public FilterStream {
public:
    static constexpr U32 OutputBufferSize = 2097152;

    ZipSubWStream() = default;
    // Detaches, finishing the deflate stream.
    ~ZipSubWStream() override;

    bool attachTo(Stream* stream) override;
    void detach() override;
    Stream* getWrappedStream() const override { return mStream; }

    // Refused with IllegalCall.
    bool readBytes(U32 count, void* destination) override;
    bool writeBytes(U32 count, const void* source) override;
    bool supports(U32 capability) const override;
    // Bytes taken in so far.
    U32 tell() const override;
    bool seek(U32 position) override { return false; }
    U32 size() const override { return 0; }

private:
    bool writeOutput();
    void finishDeflate();

    Stream* mStream = nullptr;
    z_stream_s* mDeflater = nullptr;
    U8* mOutput = nullptr;
};

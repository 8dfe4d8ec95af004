// MemStream: a Stream over a caller's memory block of fixed size.
#pragma once

#include "core/stream.h"

// Usable from construction (status Ok); positioning is always allowed. The block stays the
// caller's and must outlive the stream.
class MemStream : public Stream {
public:
    MemStream(U32 sizeBytes, void* buffer, bool readable, bool writable);

    // A read past the end copies what is left, sets EndOfStream and returns false.
    bool readBytes(U32 count, void* destination) override;
    // Copies what fits; EndOfStream once the position reaches the end, even when all fit.
    bool writeBytes(U32 count, const void* source) override;
    bool supports(U32 capability) const override;
    U32 tell() const override { return mPosition; }
    // Beyond the end: UnknownError and false; at the end: EndOfStream.
    bool seek(U32 position) override;
    U32 size() const override { return mSize; }

private:
    U32 mSize;
    U8* mBuffer;
    U32 mCapabilities;
    U32 mPosition = 0;
};

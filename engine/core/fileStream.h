// FileStream: a Stream over a File, buffered through one window of the file so that the
// many small typed reads and writes of the loaders cost no system call each.
#pragma once

#include "core/stream.h"
#include "platform/platformFile.h"

// The buffer holds bytes of one 32,768-byte-aligned window of the file: the byte at file
// position p lives at buffer offset p % BufferSize. Valid bytes run from mBufferStart up
// to, not including, mBufferEnd; the stream's position is mBufferPos while the buffer is in
// use. A transfer that would include a window's last byte bypasses the buffer. A flush
// writes from mDirtyStart, the first byte written since the last flush, so a file opened for
// appending receives every byte once however often it is flushed.
class FileStream : public Stream {
public:
    static constexpr U32 BufferSize = 32768;

    FileStream();
    ~FileStream() override;

    // Closes first when open. Read mode may read and seek, Write and WriteAppend may write
    // and seek (appended bytes always go to the end), ReadWrite may do all three.
    bool open(const char* path, File::AccessMode mode);
    // Writes buffered bytes not yet in the file.
    bool flush();
    // False when already closed.
    bool close();

    bool readBytes(U32 count, void* destination) override;
    bool writeBytes(U32 count, const void* source) override;
    bool supports(U32 capability) const override;
    U32 tell() const override;
    bool seek(U32 position) override;
    // The file's size, counting buffered bytes not yet written.
    U32 size() const override;

private:
    bool bufferInUse() const { return mBufferStart >= 0; }
    void emptyBuffer();
    bool leaveBuffer();
    bool seekFile(U32 position);
    U32 takeBuffered(U32 count, U8* destination);
    U32 storeBuffered(U32 count, const U8* source);
    bool readUnbuffered(U32 count, U8* destination);
    bool writeUnbuffered(U32 count, const U8* source);
    bool readFromFile(U32 count, U8* destination);
    bool fillBuffer(U32 position);
    bool failWith(IoStatus status);

    File mFile;
    U32 mCapabilities = 0;
    S64 mBufferStart = -1; // -1 when the buffer holds nothing
    U32 mBufferPos = 0;
    U32 mBufferEnd = 0;
    U32 mDirtyStart = 0; // meaningful while mDirty
    bool mDirty = false;
    U8 mBuffer[BufferSize];
};

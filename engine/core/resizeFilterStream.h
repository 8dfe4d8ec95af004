// ResizeFilterStream: a read-only window [start, start + size) of another stream, as used
// for the stored entries of zip archives.
#pragma once

#include "core/filterStream.h"

// Positions are relative to the window's start. Each read seeks the wrapped stream to the
// window, reads and seeks it back, so the wrapped stream's own position is unchanged.
class ResizeFilterStream : public FilterStream {
public:
    ResizeFilterStream() = default;

    // The window becomes the whole wrapped stream; the status is EndOfStream until setRange.
    bool attachTo(Stream* stream) override;
    // Forgets the wrapped stream; status Closed.
    void detach() override;
    Stream* getWrappedStream() const override { return mStream; }
    // Fails when nothing is wrapped, start is not below the wrapped size, or the window
    // would end beyond it.
    bool setRange(U32 start, U32 sizeBytes);

    // A read past the window's end delivers what is left, sets EndOfStream, returns false.
    bool readBytes(U32 count, void* destination) override;
    // Up to the window's end; beyond it the position stops at the end and the seek fails.
    // The end itself is a valid place, so an empty window can still be rewound to 0.
    bool seek(U32 position) override;
    U32 tell() const override;
    U32 size() const override { return mSize; }

private:
    // Ok before the window's end, EndOfStream at it.
    void updateEndStatus();

    Stream* mStream = nullptr;
    U32 mStart = 0;
    U32 mSize = 0;
    U32 mPosition = 0;
};

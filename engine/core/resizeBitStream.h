// ResizeBitStream: a BitStream over a heap buffer that its writer grows before each write.
#pragma once

#include "core/bitStream.h"

// The writer calls ensureRoom before each write of at most marginBytes; a longer write
// past the buffer's end is refused like any BitStream write.
class ResizeBitStream : public BitStream {
public:
    // initialSizeBytes 0 means 2 x marginBytes.
    explicit ResizeBitStream(U32 marginBytes, U32 initialSizeBytes = 0);
    ~ResizeBitStream() override;

    // Grows the buffer to tell() + 2 x margin when fewer than margin bytes are left;
    // written bytes, position and error flag stay.
    void ensureRoom();

private:
    U32 mMargin;
};

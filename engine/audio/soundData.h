// SoundData: the PCM sample bytes read from a sound file, with the OpenAL format and the
// sample rate they play at. The block grows as bytes arrive and never beyond MaxBytes, the
// most one OpenAL buffer takes.
#pragma once

#include "platform/types.h"

#include <AL/al.h>

class SoundData {
public:
    static constexpr U32 MaxBytes = 0x7FFFFFF0;

    SoundData() = default;
    ~SoundData();
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    // Room for count more bytes after the ones held; false (nothing changed) when the total
    // would pass MaxBytes.
    bool reserve(U32 count);
    // Where the next bytes go; reserve room first.
    U8* tail() { return mBytes + mSize; }
    // Counts bytes written at tail().
    void commit(U32 count) { mSize += count; }
    // Drops bytes from the end.
    void truncate(U32 size) { mSize = size < mSize ? size : mSize; }

    const U8* bytes() const { return mBytes; }
    U32 size() const { return mSize; }

    ALenum format = AL_FORMAT_MONO16;
    U32 frequency = 22050;

private:
    U8* mBytes = nullptr;
    U32 mSize = 0;
    U32 mCapacity = 0;
};

// Bytes of one sample frame in an OpenAL PCM format: 1, 2 or 4; 0 for other formats.
U32 bytesPerFrame(ALenum format);
// The PCM format of a channel count and sample size: the 8-bit forms for 8 bits, the 16-bit
// forms for any other size; AL_NONE for other than one or two channels.
ALenum pcmFormatFor(U32 channels, U32 bitsPerSample);

// The growing block of sample bytes and the PCM format helpers.
#include "audio/soundData.h"

#include "platform/platformMemory.h"

// Keeps one heap block that callers fill in place: reserve makes room, they write at tail, and
// commit counts the bytes. The two format helpers keep no state.
SoundData::~SoundData() {
    memoryFree(mBytes);
}

bool SoundData::reserve(U32 count) {
    // Subtracting from the limit avoids the wrap that mSize + count could suffer.
    if (count > MaxBytes - mSize) {
        return false;
    }
    const U32 needed = mSize + count;
    if (needed <= mCapacity) {
        return true;
    }
    // Doubling keeps a decode of unknown length linear.
    U32 capacity = mCapacity ? mCapacity : 4096;
    while (capacity < needed) {
        // From 4096, a need of 10000 gives 8192, then 16384.
        capacity = capacity > MaxBytes / 2 ? MaxBytes : capacity * 2;
    }
    // The block may move, so pointers taken earlier from tail or bytes go stale.
    mBytes = static_cast<U8*>(ENV_REALLOC(mBytes, capacity));
    mCapacity = capacity;
    return true;
}

U32 bytesPerFrame(ALenum format) {
    switch (format) {
    case AL_FORMAT_MONO8:
        return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        return 2;
    case AL_FORMAT_STEREO16:
        return 4;
    default:
        return 0;
    }
}

ALenum pcmFormatFor(U32 channels, U32 bitsPerSample) {
    const bool eightBit = bitsPerSample == 8;
    if (channels == 1) {
        return eightBit ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    if (channels == 2) {
        return eightBit ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }
    return AL_NONE;
}

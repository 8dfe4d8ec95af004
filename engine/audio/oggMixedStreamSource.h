// OggMixedStreamSource: a streaming sound whose buffers an outside producer fills (the Ogg
// Theora player feeds its decoded sound through one). It owns a pool of 128 OpenAL buffers:
// the producer takes a free one, fills it with alBufferData and queues it.
#pragma once

#include "audio/audioStreamSource.h"

class OggMixedStreamSource : public AudioStreamSource {
public:
    static constexpr U32 BufferCount = 128;

    explicit OggMixedStreamSource(const char* fileName) : AudioStreamSource(fileName) {}
    ~OggMixedStreamSource() override { closeStream(); }

    bool openStream() override;
    // The producer keeps the queue full; nothing to do here.
    bool refillBuffers() override { return true; }
    void closeStream() override;
    F32 GetElapsedTime() override { return 0.0f; }
    F32 GetTotalTime() override { return 1.0f; }
    bool seekToTime(F32) override { return false; }

    // Every buffer of the pool once, in order; afterwards one the source has played, or 0
    // when none has (or the stream is not open, or OpenAL fails).
    ALuint getFreeBuffer();
    // Queues one filled buffer; false when OpenAL refuses.
    bool queueBuffer(ALuint buffer);

private:
    ALuint mBuffers[BufferCount] = {};
    bool mHandedOut[BufferCount] = {};
};

// QueuedStreamSource: the stream kinds that read a file in 32,768-byte chunks into a ring
// of 16 OpenAL buffers queued on their source (WAV and Ogg Vorbis). The kinds supply only
// how their file is opened, read, rewound and closed.
//
// Buffers are filled in order until the data ends: the chunk that takes the last bytes
// sets the at-end flag. Each frame the buffers the source has played are unqueued, refilled
// with the next chunk and queued again; once the data has ended, a looping stream rewinds
// and goes on, and any other stream counts its last queued buffers down and then finishes.
#pragma once

#include "audio/audioStreamSource.h"

class Stream;

class QueuedStreamSource : public AudioStreamSource {
public:
    static constexpr U32 BufferCount = 16;

    bool openStream() override;
    bool refillBuffers() override;
    void closeStream() override;

protected:
    // replaysWhenDry: a source that stopped for want of data is played again at once.
    QueuedStreamSource(const char* fileName, bool replaysWhenDry);

    // Reads the file's header and sets mFormat, mSampleRate and mTotalBytes.
    virtual bool openData(Stream& file) = 0;
    // Up to count bytes of samples; what was obtained (0 at the end).
    virtual U32 readData(U8* destination, U32 count) = 0;
    virtual bool rewindData() = 0;
    // Lets go of what openData set up; the file itself is closed afterwards.
    virtual void closeData() {}

    // The whole data again from its start.
    void rewind();
    // Fills up to BufferCount buffers from the data's position and queues them; false on
    // an OpenAL error.
    bool fillAndQueueBuffers();
    bool isFileOpen() const { return mFile != nullptr; }

    ALenum mFormat = AL_FORMAT_MONO16;
    U32 mSampleRate = 0;
    // Sample bytes of the whole stream; UnknownLength when the header does not say.
    U64 mTotalBytes = 0;
    U64 mBytesLeft = 0;
    bool mAtEnd = false;
    U32 mBuffersStillQueued = 0;

    static constexpr U64 UnknownLength = ~0ull;

private:
    enum class ChunkResult { Filled, Empty, Failed };

    ChunkResult fillChunk(ALuint buffer);
    // Unqueues one played buffer and refills it; false when the stream ends or fails.
    bool recycleBuffer();

    const bool mReplaysWhenDry;
    Stream* mFile = nullptr;
    ALuint mBuffers[BufferCount] = {};
    bool mBuffersGenerated = false;
};

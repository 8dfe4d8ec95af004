// AudioStreamSource: a streaming sound, which keeps a queue of OpenAL buffers on its mixer
// slot's source and refills them every frame instead of loading its whole file. The audio
// core keeps its record fields (SoundRecord) in the stream object itself.
#pragma once

#include "audio/soundRecord.h"
#include "platform/types.h"

#include <AL/al.h>

class AudioStreamSource : public SoundRecord {
public:
    // Sample bytes per OpenAL buffer.
    static constexpr U32 ChunkBytes = 32768;

    // "oggMixedStream" (any case) gives the mixed stream a producer fills; otherwise the
    // name's last four characters, in any case: ".wav" a WAV stream, ".ogg" a Vorbis
    // stream. Null for any other name. Nothing is opened yet.
    static AudioStreamSource* create(const char* fileName);

    explicit AudioStreamSource(const char* fileName);
    virtual ~AudioStreamSource() = default;
    AudioStreamSource(const AudioStreamSource&) = delete;
    AudioStreamSource& operator=(const AudioStreamSource&) = delete;

    // Opens the file and queues its first buffers on source.
    virtual bool openStream() = 0;
    // Every frame while the stream holds a slot; false when it has finished or failed.
    virtual bool refillBuffers() = 0;
    // Closes the file and lets go of the buffers.
    virtual void closeStream() = 0;
    virtual F32 GetElapsedTime() = 0;
    virtual F32 GetTotalTime() = 0;
    virtual bool seekToTime(F32 seconds) = 0;

    void pauseStream();
    void resumeStream();

    const char* getFileName() const { return mFileName; }

    // The mixer slot's source while the stream holds a slot, else 0.
    ALuint source = 0;
    // The last queued buffer of a stream that does not loop has played.
    bool finished = false;
    // The stream is open and its buffers are queued.
    bool opened = false;

private:
    StringTableEntry mFileName;
};

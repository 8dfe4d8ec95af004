// VorbisStreamSource: a streaming sound decoded from an Ogg Vorbis file.
#pragma once

#include "audio/oggVorbisDecoder.h"
#include "audio/queuedStreamSource.h"

class VorbisStreamSource : public QueuedStreamSource {
public:
    explicit VorbisStreamSource(const char* fileName) : QueuedStreamSource(fileName, true) {}
    ~VorbisStreamSource() override { closeStream(); }

    F32 GetElapsedTime() override;
    F32 GetTotalTime() override;
    // Only while the source plays or is paused and the file can seek; a time past the end
    // seeks to 1 ms before it.
    bool seekToTime(F32 seconds) override;

protected:
    bool openData(Stream& file) override;
    U32 readData(U8* destination, U32 count) override;
    bool rewindData() override;
    void closeData() override;

private:
    OggVorbisDecoder mDecoder;
};

// WavStreamSource: a streaming sound read from a PCM WAV file.
#pragma once

#include "audio/queuedStreamSource.h"

class WavStreamSource : public QueuedStreamSource {
public:
    explicit WavStreamSource(const char* fileName) : QueuedStreamSource(fileName, false) {}
    ~WavStreamSource() override { closeStream(); }

    // A WAV stream cannot tell its position or length, nor seek: each says so and answers
    // -1 or false.
    F32 GetElapsedTime() override;
    F32 GetTotalTime() override;
    bool seekToTime(F32 seconds) override;

protected:
    bool openData(Stream& file) override;
    U32 readData(U8* destination, U32 count) override;
    bool rewindData() override;

private:
    Stream* mData = nullptr;
    U32 mDataStart = 0;
};

// The WAV stream: the chunk walk to its samples, then plain reads.
#include "audio/wavStreamSource.h"

#include "audio/wavFile.h"
#include "core/log.h"
#include "core/stream.h"

// Streams raw samples straight from the file: opening walks the chunks once and remembers where
// the samples start, reads continue from the current position, and a rewind returns to that start.
// The file stream is borrowed by pointer, so it must stay alive while reading goes on. Time
// queries and seeking only log a warning.
F32 WavStreamSource::GetElapsedTime() {
    Con::logWarning("GetElapsedTime not implemented in WaveStreams yet");
    return -1.0f;
}

F32 WavStreamSource::GetTotalTime() {
    Con::logWarning("GetTotalTime not implemented in WaveStreams yet");
    return -1.0f;
}

bool WavStreamSource::seekToTime(F32) {
    Con::logWarning("seekToTime not implemented in WaveStreams yet");
    return false;
}

bool WavStreamSource::openData(Stream& file) {
    WavLayout layout;
    if (!findWavLayout(file, layout)) {
        Con::logWarning("WavStreamSource::openData: %s", layout.whyRefused());
        return false;
    }
    mData = &file;
    mFormat = layout.format;
    mSampleRate = layout.frequency;
    mTotalBytes = layout.dataSize;
    mDataStart = layout.dataStart;
    return true;
}

// The count comes from how far the position moved, not from the result of readBytes: moving from
// 1000 to 1600 returns 600 even if 4096 were asked for.
U32 WavStreamSource::readData(U8* destination, U32 count) {
    const U32 before = mData->tell();
    mData->readBytes(count, destination);
    return mData->tell() - before;
}

bool WavStreamSource::rewindData() {
    return mData->seek(mDataStart);
}

// The Vorbis stream: decoding in chunks, rewinding and seeking.
#include "audio/vorbisStreamSource.h"

#include "audio/openAL.h"

namespace {
// Feeds decoded sound to the inherited buffer queue: opening a file publishes the decoder's
// format, rate and length in bytes, and later reads hand over decoded chunks. A seek empties the
// source's queue, moves the decoder, recounts the bytes left and only then queues buffers again.
constexpr F64 EndMarginSeconds = 0.001;
} // namespace

F32 VorbisStreamSource::GetElapsedTime() {
    return static_cast<F32>(mDecoder.elapsedSeconds());
}

F32 VorbisStreamSource::GetTotalTime() {
    return static_cast<F32>(mDecoder.totalSeconds());
}

bool VorbisStreamSource::openData(Stream& file) {
    if (!mDecoder.open(file)) {
        return false;
    }
    mFormat = mDecoder.format();
    mSampleRate = mDecoder.sampleRate();
    const S64 frames = mDecoder.totalFrames();
    // The sign is tested before the cast: a negative frame count, taken as unknown length, would
    // turn into a huge unsigned one.
    mTotalBytes = frames < 0 ? UnknownLength : static_cast<U64>(frames) * mDecoder.bytesPerFrame();
    return true;
}

U32 VorbisStreamSource::readData(U8* destination, U32 count) {
    return mDecoder.decode(destination, count);
}

bool VorbisStreamSource::rewindData() {
    return mDecoder.rewind();
}

void VorbisStreamSource::closeData() {
    mDecoder.close();
}

bool VorbisStreamSource::seekToTime(F32 seconds) {
    ALint state = AL_INITIAL;
    gOpenAL.alGetSourcei(source, AL_SOURCE_STATE, &state);
    if ((state != AL_PLAYING && state != AL_PAUSED) || !mDecoder.isSeekable()) {
        return false;
    }
    gOpenAL.alSourceStop(source);
    gOpenAL.alSourcei(source, AL_BUFFER, 0);
    gOpenAL.alSourcePlay(source);
    F64 target = seconds;
    const F64 last = mDecoder.totalSeconds() - EndMarginSeconds;
    // The end bound comes before the zero bound, so a file shorter than the margin seeks to 0: a
    // length of 0.0005 s gives -0.0005, then 0.
    target = target > last ? last : target;
    target = target < 0.0 ? 0.0 : target;
    mDecoder.seekToSeconds(target);
    const U64 done = static_cast<U64>(mDecoder.framePosition()) * mDecoder.bytesPerFrame();
    mBytesLeft = mTotalBytes == UnknownLength ? UnknownLength
                 : done < mTotalBytes         ? mTotalBytes - done
                                              : 0;
    mAtEnd = false;
    finished = false;
    if (!fillAndQueueBuffers()) {
        return false;
    }
    gOpenAL.alSourcei(source, AL_LOOPING, AL_FALSE);
    refillBuffers();
    // The source was restarted above, so one that was paused has to be paused again.
    if (state == AL_PAUSED) {
        gOpenAL.alSourcePause(source);
    }
    return true;
}

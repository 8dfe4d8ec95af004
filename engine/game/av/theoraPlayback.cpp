// TheoraTextureAdv's playback: the clock, the audio feed, the pacing of the video and the
// thread that writes the frames.
#include "game/av/theoraTexture.h"

#include "audio/oggMixedStreamSource.h"
#include "audio/openAL.h"
#include "core/log.h"
#include "dgl/gBitmap.h"
#include "game/av/avPlayer.h"
#include "platform/platformTime.h"

#include <algorithm>
#include <cmath>

namespace {

// Paces video frames against a clock, which follows the sound when there is a Vorbis stream and
// real time otherwise. A pass of runThread writes the frame decoded last, waits for the clock to
// pass that frame's time, refills the audio buffers and decodes on to a frame that is not yet
// late. mQueuedBuffers repeats the order of the buffers on the audio source, and mFrameClock is
// told how long each one lasts; getTime needs both. Setting mRunState to Stopped ends the loop at
// its next check.
constexpr S32 AudioBufferSamples = 8192;
constexpr U32 PacingStepMs = 2;
// 500 steps of 2 ms limit one wait to about a second of sleeping, so a clock that stands still
// cannot hold the thread for good.
constexpr S32 PacingSteps = 500;

S16 toSample(F32 value) {
    // 1.0 gives 32767 and -1.0 gives -32767; a louder 1.5 would be 49150 and is cut to 32767
    // instead of wrapping round.
    return S16(std::clamp(S32(value * 32767.0f), -32768, 32767));
}

} // namespace

F64 TheoraTextureAdv::getTime() {
    if (mStreams && mStreams->hasVorbis()) {
        if (!mMixedSource) {
            return 0.0;
        }
        // The buffer playing: the first of the source's queue not yet processed, or the
        // last one once all have played.
        ALint processed = 0;
        gOpenAL.alGetSourcei(mMixedSource->source, AL_BUFFERS_PROCESSED, &processed);
        if (!mQueuedBuffers.empty()) {
            // With three buffers queued and one processed the index is 1; with all three processed
            // it is held at 2.
            const size_t index = std::min(size_t(std::max(processed, 0)),
                                          mQueuedBuffers.size() - 1);
            // This makes getTime more than a read: the audio clock moves on only through these
            // calls.
            mAudioTime += mFrameClock.advancetime(S32(mQueuedBuffers[index]));
        }
        return mAudioTime;
    }
    return F64(getRealMilliseconds() - mStartTick) * 0.001;
}

bool TheoraTextureAdv::feedAudio() {
    const vorbis_info& info = mStreams->vorbisInfo();
    // More than two channels: the first two play.
    const S32 inChannels = std::max(info.channels, 1);
    const S32 outChannels = inChannels == 1 ? 1 : 2;
    const S32 rate = S32(std::max(info.rate, 1L));
    S16 samples[AudioBufferSamples];
    while (ALuint buffer = mMixedSource->getFreeBuffer()) {
        // A played buffer comes off the front of the source's queue.
        if (!mQueuedBuffers.empty() && mQueuedBuffers.front() == buffer) {
            mQueuedBuffers.pop_front();
        }
        F32** pcm = nullptr;
        const S32 frames = mStreams->vorbisSamples(&pcm);
        if (frames <= 0) {
            // The data has ended: the sound lasts while queued buffers are still to play.
            ALint queued = 0;
            ALint processed = 0;
            gOpenAL.alGetSourcei(mMixedSource->source, AL_BUFFERS_QUEUED, &queued);
            gOpenAL.alGetSourcei(mMixedSource->source, AL_BUFFERS_PROCESSED, &processed);
            return queued > processed;
        }
        // The array is shared by the channels, so a stereo buffer takes at most 4096 frames and a
        // mono one 8192. Frames beyond that stay in the decoder for the next buffer.
        const S32 used = std::min(frames, AudioBufferSamples / outChannels);
        for (S32 i = 0; i < used; ++i) {
            for (S32 c = 0; c < outChannels; ++c) {
                samples[i * outChannels + c] = toSample(pcm[c][i]);
            }
        }
        mStreams->consumeVorbisSamples(used);
        gOpenAL.alBufferData(buffer, outChannels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                             samples, ALsizei(used * outChannels * 2), rate);
        // The cast keeps the fraction: 4096 frames at 44100 Hz last about 0.093 s, where integer
        // division would give 0.
        mFrameClock.push(S32(buffer), F64(used) / rate);
        if (mMixedSource->queueBuffer(buffer)) {
            mQueuedBuffers.push_back(buffer);
        }
    }
    return true;
}

bool TheoraTextureAdv::readyVideo() {
    for (;;) {
        bool granuleKnown = false;
        F64 time = 0.0;
        if (!mStreams->decodeVideoPacket(granuleKnown, time)) {
            mRunState.store(Stopped, std::memory_order_release);
            return false;
        }
        // A frame without a known position cannot serve as the zero point of the video's time, so
        // it is counted and passed over.
        if (mFirstFrameTime < 0.0 && !granuleKnown) {
            ++mSkipped;
            continue;
        }
        if (mFirstFrameTime < 0.0) {
            mFirstFrameTime = time;
        }
        // Times count from the first frame kept: if that one is at 10.0 s, a frame at 10.5 s is
        // due at 0.5 s.
        mFrameTime = time - mFirstFrameTime;
        const F64 clock = getTime();
        // A frame already late is dropped by decoding the next one, which lets the picture catch
        // up with the clock.
        if (mFrameTime >= clock) {
            return true;
        }
        // runThread sets mPacingStart before its wait, so this second includes the wait as well as
        // the frames dropped here.
        if (clock - mPacingStart >= 1.0) {
            Con::logWarningIn(Con::LogSystem::Media,
                              "TheoraTextureAdv::readyVideo(): was about to display 1fps, just "
                              "bail");
            return false;
        }
    }
}

bool TheoraTextureAdv::writeFrame() {
    if (firstFrame.load(std::memory_order_acquire)) {
        if (loadDone.load(std::memory_order_acquire)) {
            return true; // the main thread has not yet built the frame texture
        }
        setUpFirstFrame();
    }
    if (!ready.load(std::memory_order_acquire) || !hasTextureHandle()) {
        return false;
    }
    // A hidden player skips only the conversion; true keeps the clock, sound and decoding going.
    if (owner() && !owner()->mVisible) {
        return true;
    }
    GBitmap* frame = beginFrameWrite();
    if (!frame) {
        return true; // the last frame waits for its upload
    }
    // writeFrameRGB puts out three bytes a pixel, so the bitmap must have that layout.
    mStreams->writeFrameRGB(frame->pixelAddress(0, 0), frame->width, frame->height,
                            frame->width * frame->bytesPerPixel);
    endFrameWrite();
    return true;
}

void TheoraTextureAdv::runThread() {
    auto running = [this] { return mRunState.load(std::memory_order_acquire) == Running; };
    while (running()) {
        if (!writeFrame()) {
            break;
        }
        mPacingStart = getTime();
        for (S32 step = 0; step < PacingSteps && mFrameTime - getTime() >= 0.0 && running();
             ++step) {
            sleepMs(PacingStepMs);
        }
        if (mHasAudio) {
            mHasAudio = feedAudio();
        }
        if (!running()) {
            break;
        }
        if (mHasVideo) {
            mHasVideo = readyVideo();
        }
        // The end of the video ends the loop, and so does the end of the sound where a mixed
        // source exists. A silent video has no such source and passes the last test.
        if (!running() || !mHasVideo || (mMixedSource && !mHasAudio)) {
            break;
        }
    }
}

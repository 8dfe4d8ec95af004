// Stream sources: the factory, the 16-buffer queue of WAV and Vorbis streams (on the
// recording stand-in for exact sizes, and played out for real on an OpenAL loopback device
// that the test renders into memory), and the producer-fed mixed stream's pool.
#include "audio/audioStreamSource.h"

#include "audio/oggMixedStreamSource.h"
#include "audio/vorbisStreamSource.h"
#include "audio/wavStreamSource.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/capturedLog.h"

#include <AL/alext.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

using namespace SoundFixtures;

namespace {

// A context on OpenAL Soft's loopback device: nothing plays until the test renders samples.
class LoopbackAudio {
public:
    // The device renders at the same rate as the test sounds, so one rendered frame uses up one
    // frame of sound and positions can be worked out exactly.
    static constexpr ALCint Rate = 22050;

    LoopbackAudio() {
        // On failure all members stay null, ready() gives false, and the destructor skips the
        // context and the device.
        if (!loadOpenAL()) {
            return;
        }
        // RTLD_NOLOAD gives a handle only if the library is already loaded, so the loopback
        // functions come from the same copy that gOpenAL uses.
        void* library = dlopen(OpenALLibraryName, RTLD_NOW | RTLD_NOLOAD);
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            library ? dlsym(library, "alcLoopbackOpenDeviceSOFT") : nullptr);
        mRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            library ? dlsym(library, "alcRenderSamplesSOFT") : nullptr);
        if (library) {
            // Drops only the reference taken by dlopen above; the function pointers stay valid as
            // long as loadOpenAL() keeps the library loaded.
            dlclose(library);
        }
        mDevice = open ? open(nullptr) : nullptr;
        // Pairs of name and value, ended by a 0. They fix the output as 16-bit stereo, which the
        // buffer in render() must match.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                     ALC_STEREO_SOFT,
                                     ALC_FORMAT_TYPE_SOFT,
                                     ALC_SHORT_SOFT,
                                     ALC_FREQUENCY,
                                     Rate,
                                     0};
        mContext = mDevice ? gOpenAL.alcCreateContext(mDevice, attributes) : nullptr;
        if (mContext) {
            // Sources belong to the current context, so it is made current before one is
            // generated.
            gOpenAL.alcMakeContextCurrent(mContext);
            gOpenAL.alGenSources(1, &mSource);
        }
    }
    // Takes things down in reverse: the source while its context is current, then the context,
    // then the device, and last the library that all these calls come from. A stream using this
    // source must be gone by then, so tests declare it after this object.
    ~LoopbackAudio() {
        if (mContext) {
            gOpenAL.alDeleteSources(1, &mSource);
            gOpenAL.alcMakeContextCurrent(nullptr);
            gOpenAL.alcDestroyContext(mContext);
        }
        if (mDevice) {
            gOpenAL.alcCloseDevice(mDevice);
        }
        unloadOpenAL();
    }

    bool ready() const { return mContext != nullptr; }
    ALuint source() const { return mSource; }
    void render(U32 frames) {
        // Two samples per frame for stereo. The samples are thrown away; rendering serves only to
        // move playback forward by an exact amount.
        std::vector<S16> out(frames * 2);
        mRender(mDevice, out.data(), static_cast<ALCsizei>(frames));
    }
    ALint state() const { return sourceInteger(AL_SOURCE_STATE); }
    ALint sourceInteger(ALenum parameter) const {
        ALint value = 0;
        gOpenAL.alGetSourcei(mSource, parameter, &value);
        return value;
    }

private:
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    LPALCRENDERSAMPLESSOFT mRender = nullptr;
    ALuint mSource = 0;
};

} // namespace

// Upper and lower case make no difference, neither in the special name nor in the extension. The
// extension needs its dot, so "ogg" alone gives no stream.
TEST(StreamFactory, TheNameChoosesTheKind) {
    struct Case {
        const char* name;
        const std::type_info* kind;
    };
    const Case cases[] = {
        {"oggMixedStream", &typeid(OggMixedStreamSource)},
        {"OGGMIXEDSTREAM", &typeid(OggMixedStreamSource)},
        {"sounds/a.wav", &typeid(WavStreamSource)},
        {"sounds/A.WAV", &typeid(WavStreamSource)},
        {"sounds/a.ogg", &typeid(VorbisStreamSource)},
        {"x.Ogg", &typeid(VorbisStreamSource)},
        {"sounds/a.mp3", nullptr},
        {"ogg", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AudioStreamSource> stream(AudioStreamSource::create(c.name));
        if (!c.kind) {
            EXPECT_EQ(stream, nullptr);
            continue;
        }
        ASSERT_NE(stream, nullptr);
        // Compares the exact dynamic class, so a class derived from the expected one would fail.
        EXPECT_EQ(typeid(*stream), *c.kind);
        EXPECT_FALSE(stream->opened);
    }
}

// 40,000 bytes are split into one full chunk of 32,768 and a rest of 7,232. The fake plays nothing
// by itself, so the test sets how many buffers count as processed before each refill.
TEST(WavStream, QueuesItsChunksAndFinishesAfterTheLast) {
    SoundFolder folder;
    // Another chunk between "fmt " and "data" does not end up as sound.
    folder.write("sounds/long.wav",
                 riff(chunk("fmt ", formatBody(1, 1, 22050, 16)) + chunk("LIST", "info") +
                      chunk("data", std::string(40000, 'd'))));
    FakeOpenAL openAL;
    WavStreamSource stream("sounds/long.wav");
    gOpenAL.alGenSources(1, &stream.source);
    ASSERT_TRUE(stream.openStream());
    EXPECT_EQ(openAL.bufferDataSizes, (std::vector<ALsizei>{32768, 7232}));
    FakeOpenAL::Source& source = openAL.source(stream.source);
    EXPECT_EQ(source.queue.size(), 2u);
    // Looping is off on the source itself, because a looping source does not hand back played
    // buffers and the queue could not move on.
    EXPECT_EQ(source.integers[AL_LOOPING], AL_FALSE);
    source.processed = 1;
    // One buffer has played and one is still queued: there is no more data to add, but the stream
    // is not finished until that last buffer has played as well.
    EXPECT_TRUE(stream.refillBuffers());
    EXPECT_FALSE(stream.finished);
    source.processed = 1;
    EXPECT_FALSE(stream.refillBuffers());
    EXPECT_TRUE(stream.finished);
    EXPECT_EQ(openAL.bufferDataSizes.size(), 2u);

    CapturedLog log;
    EXPECT_EQ(stream.GetElapsedTime(), -1.0f);
    EXPECT_EQ(stream.GetTotalTime(), -1.0f);
    EXPECT_FALSE(stream.seekToTime(1.0f));
    // One message for each of the three unsupported calls above.
    EXPECT_EQ(log.containing("not implemented in WaveStreams yet").size(), 3u);
}

TEST(WavStream, PlaysOutOnARealDevice) {
    SoundFolder folder;
    // 40,000 bytes of 16-bit mono are 20,000 frames.
    folder.write("sounds/long.wav", pcmWav(1, LoopbackAudio::Rate, 16, 40000));
    LoopbackAudio audio;
    ASSERT_TRUE(audio.ready());
    WavStreamSource stream("sounds/long.wav");
    stream.source = audio.source();
    ASSERT_TRUE(stream.openStream());
    EXPECT_EQ(audio.sourceInteger(AL_BUFFERS_QUEUED), 2);
    gOpenAL.alSourcePlay(audio.source());
    // 32,768 bytes are 16,384 frames: the first buffer has played, the second not yet.
    audio.render(16384 + 512);
    EXPECT_EQ(audio.sourceInteger(AL_BUFFERS_PROCESSED), 1);
    EXPECT_TRUE(stream.refillBuffers());
    // 20,000 - 16,896 = 3,104 frames are left, so 4,096 are enough to run the source dry and stop
    // it.
    audio.render(4096);
    EXPECT_EQ(audio.state(), AL_STOPPED);
    EXPECT_FALSE(stream.refillBuffers());
    EXPECT_TRUE(stream.finished);
    stream.closeStream();
    EXPECT_EQ(audio.sourceInteger(AL_BUFFERS_QUEUED), 0);
}

// The whole sound, 3,000 mono frames or 6,000 bytes, fits one buffer, so each refill has to start
// again from the beginning to have anything to queue.
TEST(VorbisStream, AShortLoopRewindsAfterEveryChunkAndNeverFinishes) {
    SoundFolder folder;
    folder.write("sounds/short.ogg", oggVorbis(1, 22050, 3000));
    FakeOpenAL openAL;
    VorbisStreamSource stream("sounds/short.ogg");
    stream.settings.isLooping = true;
    gOpenAL.alGenSources(1, &stream.source);
    ASSERT_TRUE(stream.openStream());
    ASSERT_EQ(openAL.bufferDataSizes, (std::vector<ALsizei>{6000}));
    FakeOpenAL::Source& source = openAL.source(stream.source);
    source.state = AL_PLAYING;
    for (int round = 0; round < 5; ++round) {
        source.processed = 1;
        EXPECT_TRUE(stream.refillBuffers()) << round;
        EXPECT_FALSE(stream.finished);
        EXPECT_EQ(source.queue.size(), 1u);
    }
    // One upload from opening and one from each of the five rounds, all of full length.
    EXPECT_EQ(openAL.bufferDataSizes, std::vector<ALsizei>(6, 6000));
}

TEST(VorbisStream, SeekingPastTheEndStopsAMillisecondShort) {
    SoundFolder folder;
    folder.write("sounds/tune.ogg", oggVorbis(2, LoopbackAudio::Rate, 3 * LoopbackAudio::Rate));
    LoopbackAudio audio;
    ASSERT_TRUE(audio.ready());
    VorbisStreamSource stream("sounds/tune.ogg");
    stream.source = audio.source();
    ASSERT_TRUE(stream.openStream());
    EXPECT_NEAR(stream.GetTotalTime(), 3.0f, 0.001f);
    // Only a playing or paused stream seeks.
    EXPECT_FALSE(stream.seekToTime(1.0f));
    gOpenAL.alSourcePlay(audio.source());
    // From 1.5 s, 1.5 s of stereo sound are left: 132,300 bytes in five buffers.
    ASSERT_TRUE(stream.seekToTime(1.5f));
    // At four bytes a frame, 132,300 / 32,768 is just over 4, so a fifth buffer takes the rest.
    // The sound goes on playing after the seek.
    EXPECT_EQ(audio.sourceInteger(AL_BUFFERS_QUEUED), 5);
    EXPECT_EQ(audio.state(), AL_PLAYING);
    // Past the end: 1 ms before it, which fits one buffer.
    ASSERT_TRUE(stream.seekToTime(10.0f));
    EXPECT_EQ(audio.sourceInteger(AL_BUFFERS_QUEUED), 1);
    // Right after the seek the elapsed time already reads the full length; 2.999 would miss this
    // tolerance.
    EXPECT_NEAR(stream.GetElapsedTime(), 3.0f, 0.0001f);
    EXPECT_EQ(audio.state(), AL_PLAYING);
}

// A producer asks for a free buffer, fills it and queues it. The pool must first run through all
// its distinct buffers, and only then take back one that the source has played.
TEST(OggMixedStream, HandsOutEveryBufferBeforeReusingAPlayedOne) {
    FakeOpenAL openAL;
    OggMixedStreamSource stream("oggMixedStream");
    gOpenAL.alGenSources(1, &stream.source);
    // Before the stream is opened there is no pool, and 0 means that no buffer is available.
    EXPECT_EQ(stream.getFreeBuffer(), 0u);
    ASSERT_TRUE(stream.openStream());
    std::vector<ALuint> handedOut;
    for (U32 i = 0; i < OggMixedStreamSource::BufferCount; ++i) {
        const ALuint buffer = stream.getFreeBuffer();
        ASSERT_NE(buffer, 0u);
        EXPECT_EQ(std::count(handedOut.begin(), handedOut.end(), buffer), 0);
        handedOut.push_back(buffer);
        EXPECT_TRUE(stream.queueBuffer(buffer));
    }
    // Every buffer is now queued and none has played, so there is nothing to hand out.
    EXPECT_EQ(stream.getFreeBuffer(), 0u);
    openAL.source(stream.source).processed = 1;
    // The queue plays in order, so the first buffer handed out is the first to come back.
    EXPECT_EQ(stream.getFreeBuffer(), handedOut[0]);
    EXPECT_TRUE(stream.refillBuffers());
    EXPECT_EQ(stream.GetTotalTime(), 1.0f);
    stream.closeStream();
    EXPECT_FALSE(stream.opened);
    // Closing deletes the whole pool, including the buffers that were still queued.
    EXPECT_TRUE(openAL.buffers.empty());
}

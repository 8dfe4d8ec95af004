// The audio core over the recording OpenAL stand-in with a test clock: slots, eviction,
// restarts, handles, channel volumes, the gain table and parameters of sounds without a
// slot.
#include "audio/alxState.h"

#include "audio/audioStreamSource.h"
#include "audio/soundSettings.h"
#include "fakeOpenAL.h"
#include "math/mMatrix.h"
#include "soundFixtures.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SoundFixtures;

namespace {

// Drives the alx sound functions against FakeOpenAL and a clock that the tests move by hand. The
// AudioCore fixture installs that clock in Alx::gState and opens the device. Its helpers create
// and play sounds, and advance() moves the time and runs a frame. Tests then compare what the alx
// calls report with the slot table in Alx::gState and with the parameters recorded for the OpenAL
// source behind a slot. Alx::gState is global, so a test depends on TearDown having shut audio
// down and put the clock back. The last test runs on the real OpenAL library instead.
U32 gTestClockMs = 0;

// Alx::gState.clock is a plain function pointer, so the time has to live in a global. It stands
// still until a test changes gTestClockMs.
U32 testClock() {
    return gTestClockMs;
}

// The channel goes into the type field. The fields not set here keep the SoundSettings defaults.
SoundSettings soundOf(F32 volume, S32 channel = 0) {
    SoundSettings settings;
    settings.volume = volume;
    settings.type = channel;
    return settings;
}

SoundSettings loopOf(F32 volume, S32 channel = 0) {
    SoundSettings settings = soundOf(volume, channel);
    settings.isLooping = true;
    return settings;
}

SoundSettings streamOf(F32 volume, S32 channel = 0) {
    SoundSettings settings = soundOf(volume, channel);
    settings.isStreaming = true;
    return settings;
}

class AudioCore : public testing::Test {
protected:
    // The data sizes are in bytes: at 22050 Hz, 16-bit mono, 2000 bytes last about 45 ms and
    // 100000 about 2.3 s.
    void SetUp() override {
        mFolder.write("sounds/beep.wav", pcmWav(1, 22050, 16, 2000));
        mFolder.write("sounds/song.wav", pcmWav(1, 22050, 16, 100000));
        mSavedClock = Alx::gState.clock;
        // Resetting the time here keeps one test's advance() calls from shifting the start of the
        // next.
        gTestClockMs = 100000;
        Alx::gState.clock = &testClock;
        // A failure here skips the test body but still runs TearDown, which is why the old clock
        // is saved before this line.
        ASSERT_TRUE(Alx::openAudioDevice());
    }
    void TearDown() override {
        // Shut down first, while the test clock is still installed, so that anything reading the
        // time meanwhile sees one consistent clock.
        audioShutdown();
        Alx::gState.clock = mSavedClock;
    }

    U32 create(const SoundSettings& settings, const char* file = "sounds/beep.wav") {
        return alxCreateSource(&settings, file);
    }
    // A refused sound has handle 0 and is not passed to alxPlay. Callers therefore see 0 both when
    // creation fails and when playing does.
    U32 play(const SoundSettings& settings, const char* file = "sounds/beep.wav") {
        const U32 handle = create(settings, file);
        return handle ? alxPlay(handle) : 0;
    }
    // Plays count sounds, all of which must get a slot.
    std::vector<U32> playMany(U32 count, const SoundSettings& settings) {
        std::vector<U32> handles;
        for (U32 i = 0; i < count; ++i) {
            handles.push_back(play(settings));
            // This is EXPECT rather than ASSERT because gtest's fatal assertions need a function
            // returning void.
            EXPECT_NE(handles.back(), 0u) << i;
        }
        return handles;
    }
    U32 playingCount(const std::vector<U32>& handles) {
        U32 count = 0;
        for (U32 handle : handles) {
            count += alxIsPlaying(handle) ? 1 : 0;
        }
        return count;
    }
    // Gives the recorded source behind a handle that must hold a slot. If it holds none, the
    // expectation fails and slot 0 is used, which keeps the index in range, so later failures in
    // that test may describe another sound.
    FakeOpenAL::Source& sourceOf(U32 handle) {
        const S32 slot = Alx::findSlot(handle);
        EXPECT_GE(slot, 0);
        return mOpenAL.source(Alx::gState.slots[slot < 0 ? 0 : slot].source);
    }
    // The clock moves before the frame runs, so the frame already sees the new time.
    void advance(U32 milliseconds) {
        gTestClockMs += milliseconds;
        alxProcessFrame();
    }

    // As members, the folder and the fake are built before SetUp and destroyed after TearDown, so
    // both still exist while audioShutdown runs.
    SoundFolder mFolder;
    FakeOpenAL mOpenAL;
    U32 (*mSavedClock)() = nullptr;
};

} // namespace

// A tie does not evict: at 0.5 against 0.5 the new sound gets handle 0 and nobody loses a slot. At
// 0.6 exactly one of the quiet sounds goes.
TEST_F(AudioCore, WithEverySlotBusyOnlyALouderSoundGetsOne) {
    const std::vector<U32> quiet = playMany(Alx::SlotCount, soundOf(0.5f));
    EXPECT_EQ(create(soundOf(0.5f)), 0u);
    EXPECT_EQ(playingCount(quiet), Alx::SlotCount);

    const U32 louder = play(soundOf(0.6f));
    ASSERT_NE(louder, 0u);
    EXPECT_TRUE(alxIsPlaying(louder));
    // The first of the equally quiet sounds gave up its slot.
    EXPECT_FALSE(alxIsPlaying(quiet[0]));
    EXPECT_EQ(playingCount(quiet), Alx::SlotCount - 1);
}

// The loop at 0.3 is the quietest sound, so it is the one to go when the 0.6 sound arrives with
// all slots taken.
TEST_F(AudioCore, AnEvictedLoopComesBackNoSoonerThan500Ms) {
    const U32 loop = play(loopOf(0.3f));
    // The pitch is set while the loop has a source. It must outlive the eviction and be applied
    // again on the restart.
    alxSourcef(loop, AL_PITCH, 1.5f);
    const std::vector<U32> others = playMany(Alx::SlotCount - 1, soundOf(0.5f));
    const U32 louder = play(soundOf(0.6f));
    ASSERT_NE(louder, 0u);
    EXPECT_FALSE(alxIsPlaying(loop));
    // Still known without its slot.
    F32 pitch = 0.0f;
    alxGetSourcef(loop, AL_PITCH, &pitch);
    EXPECT_EQ(pitch, 1.5f);

    // This frees a slot, so from here on only the waiting time holds the loop back: at 499 ms it
    // is still silent, and one more millisecond reaches 500.
    alxStop(others[3]);
    advance(499);
    EXPECT_FALSE(alxIsPlaying(loop));
    advance(1);
    ASSERT_TRUE(alxIsPlaying(loop));
    EXPECT_EQ(sourceOf(loop).floats[AL_PITCH], 1.5f);
    EXPECT_EQ(sourceOf(loop).integers[AL_LOOPING], AL_TRUE);
}

// Creating a sound reserves a slot only until the next frame, so callers must call alxPlay before
// it. Afterwards a sound that ends by itself is forgotten, while a looping one keeps its handle.
TEST_F(AudioCore, ASoundNotPlayedByTheNextFrameLosesItsSlot) {
    const U32 once = create(soundOf(1.0f));
    const U32 loop = create(loopOf(1.0f));
    ASSERT_NE(once, 0u);
    ASSERT_NE(loop, 0u);
    EXPECT_GE(Alx::findSlot(once), 0);
    // The clock has not moved, so it is the frame itself and no elapsed time that takes the slots
    // away.
    alxProcessFrame();
    EXPECT_LT(Alx::findSlot(once), 0);
    EXPECT_LT(Alx::findSlot(loop), 0);
    EXPECT_FALSE(alxIsPlaying(once));
    EXPECT_EQ(alxPlay(once), 0u);
    // The looping one waits in the pending list and still starts when asked.
    EXPECT_EQ(alxPlay(loop), loop);
    EXPECT_TRUE(alxIsPlaying(loop));
}

TEST_F(AudioCore, HandlesCompareUnderTheIdentityMask) {
    const U32 first = create(soundOf(1.0f));
    const U32 second = create(soundOf(1.0f));
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(first & 0x30000000u, 0u);
    const S32 slot = Alx::findSlot(first);
    ASSERT_GE(slot, 0);
    // Between create and play the slot's copy of the handle carries the extra bit 0x20000000. The
    // caller's handle does not have it, and alxPlay clears it in the slot.
    EXPECT_EQ(Alx::gState.slots[slot].handle, first | 0x20000000u);
    EXPECT_EQ(alxPlay(first), first);
    EXPECT_EQ(Alx::gState.slots[slot].handle, first);
    // Bits 0x10000000, 0x20000000 and 0x80000000 do not count when handles are compared, so all
    // four spellings name the same sound. The streaming bit does count, as the check after the
    // loop shows.
    for (U32 spelling : {first, first | 0x20000000u, first | 0x10000000u, first | 0x80000000u}) {
        EXPECT_TRUE(alxIsPlaying(spelling)) << std::hex << spelling;
    }
    EXPECT_FALSE(alxIsPlaying(first | HandleStreamingBit));
    // Slots emptied by alxStopAll hold 0, so a lookup of 0 must be rejected rather than matched
    // against a free slot.
    EXPECT_FALSE(alxIsPlaying(0));

    const U32 loop = create(loopOf(1.0f));
    EXPECT_NE(loop & HandleLoopingBit, 0u);
    // A looping handle has the top bit set and is negative as a signed number. Test handles
    // against 0, not with "greater than 0".
    EXPECT_LT(static_cast<S32>(loop), 0);
    const U32 stream = create(streamOf(1.0f), "sounds/song.wav");
    EXPECT_EQ(stream & (HandleLoopingBit | HandleStreamingBit | 0x30000000u), HandleStreamingBit);
    EXPECT_NE(alxFindStream(stream), nullptr);
    EXPECT_EQ(alxFindStream(first), nullptr);
}

TEST_F(AudioCore, ChannelVolumesAreClampedAndChecked) {
    CapturedLog log;
    EXPECT_FALSE(alxSetChannelVolume(32, 0.5f));
    EXPECT_EQ(log.containing("alxSetChannelVolume: channel '32' out of range [0, 32]").size(), 1u);
    EXPECT_EQ(alxGetChannelVolume(32), 0.0f);
    EXPECT_EQ(log.containing("alxGetChannelVolume: invalid channel '32'").size(), 1u);
    // Values outside 0 to 1 are clamped and still count as success: 7 becomes 1 and -1 becomes 0.
    // The last call leaves channel 3 silent, which the refusals below rely on.
    EXPECT_TRUE(alxSetChannelVolume(3, 7.0f));
    EXPECT_EQ(alxGetChannelVolume(3), 1.0f);
    EXPECT_TRUE(alxSetChannelVolume(3, -1.0f));
    EXPECT_EQ(alxGetChannelVolume(3), 0.0f);

    // A silent channel refuses a sound that ends by itself, not a looping one.
    EXPECT_EQ(create(soundOf(1.0f, 3)), 0u);
    EXPECT_NE(create(loopOf(1.0f, 3)), 0u);
    EXPECT_EQ(create(soundOf(1.0f, 32)), 0u);
    EXPECT_EQ(create(soundOf(0.0f)), 0u);

    // Playing sounds of the channel follow its volume.
    const U32 handle = play(soundOf(0.8f, 5));
    EXPECT_TRUE(alxSetChannelVolume(5, 0.5f));
    // Volumes are multiplied first and converted to a gain afterwards: 0.8 * 0.5 = 0.4, then
    // linearToGain.
    EXPECT_EQ(sourceOf(handle).floats[AL_GAIN], linearToGain(0.4f));
}

// The exact float comparisons work because the results are table entries. The expected values fit
// steps of 1/128: 0.999 * 128 is about 127.9, which falls to step 127 with gain 0.99, and that
// gain converts back to 127/128. Input beyond either end is clamped.
TEST(AudioGainTable, LinearVolumeAndGainConvertThroughTheTable) {
    EXPECT_EQ(linearToGain(0.5f), 0.123f);
    EXPECT_EQ(gainToLinear(0.123f), 0.5f);
    struct Case {
        F32 linear;
        F32 gain;
    };
    for (const Case& c : {Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f},
                          Case{0.999f, 0.99f}, Case{1.0f / 128, 0.001f}}) {
        SCOPED_TRACE(c.linear);
        EXPECT_EQ(linearToGain(c.linear), c.gain);
    }
    EXPECT_EQ(gainToLinear(0.0f), 0.0f);
    EXPECT_EQ(gainToLinear(1.5f), 1.0f);
    EXPECT_EQ(gainToLinear(0.99f), 127.0f / 128);
}

TEST_F(AudioCore, WaveLengthsAreComputedIn64Bits) {
    ALuint buffer = 0;
    gOpenAL.alGenBuffers(1, &buffer);
    gOpenAL.alBufferData(buffer, AL_FORMAT_STEREO16, nullptr, 0x40000000, 44100);
    // The length in milliseconds is bytes * 8 bits * 1000 over bits per second. Here 0x40000000 *
    // 8000 is about 8.6e12, far beyond 32 bits; divided by 1411200 it gives 6086971 ms, about 101
    // minutes.
    EXPECT_EQ(alxGetWaveLen(buffer), static_cast<S32>(0x40000000ull * 8000 / (44100 * 16 * 2)));
    CapturedLog log;
    EXPECT_EQ(alxGetWaveLen(static_cast<ALuint>(-1)), 0);
    // The name after the one just generated was never handed out, so it must be refused like -1,
    // with its own log line.
    EXPECT_EQ(alxGetWaveLen(buffer + 1), 0);
    EXPECT_EQ(log.containing("alxGetWaveLen: invalid buffer").size(), 2u);
}

// With all slots held by louder sounds the loop still gets a handle, and its parameters are kept
// without an OpenAL source.
TEST_F(AudioCore, ASoundWithoutASlotKeepsConeGainApartFromMaxDistance) {
    const std::vector<U32> busy = playMany(Alx::SlotCount, soundOf(0.9f));
    const U32 loop = create(loopOf(0.5f));
    ASSERT_NE(loop, 0u);
    EXPECT_LT(Alx::findSlot(loop), 0);
    alxSourcef(loop, AL_CONE_OUTER_GAIN, 0.25f);
    alxSourcef(loop, AL_GAIN_LINEAR, 0.75f);
    F32 coneGain = 0.0f;
    // The odd start value shows whether the call wrote anything: for a sound without a slot,
    // asking for AL_MAX_DISTANCE leaves the variable alone.
    F32 maxDistance = -7.0f;
    F32 volume = 0.0f;
    alxGetSourcef(loop, AL_CONE_OUTER_GAIN, &coneGain);
    alxGetSourcef(loop, AL_MAX_DISTANCE, &maxDistance);
    alxGetSourcef(loop, AL_GAIN_LINEAR, &volume);
    EXPECT_EQ(coneGain, 0.25f);
    EXPECT_EQ(maxDistance, -7.0f);
    EXPECT_EQ(volume, 0.75f);
    S32 looping = 0;
    alxGetSourcei(loop, AL_LOOPING, &looping);
    EXPECT_EQ(looping, 1);

    // Once a slot is free, alxPlay starts the loop at once, with no frame or waiting time needed.
    // The source then gets the values set meanwhile, so the gain comes from 0.75 and not from the
    // 0.5 it was created with.
    alxStop(busy[0]);
    EXPECT_EQ(alxPlay(loop), loop);
    ASSERT_TRUE(alxIsPlaying(loop));
    EXPECT_EQ(sourceOf(loop).floats[AL_CONE_OUTER_GAIN], 0.25f);
    EXPECT_EQ(sourceOf(loop).floats[AL_MAX_DISTANCE], 100.0f);
    EXPECT_EQ(sourceOf(loop).floats[AL_GAIN], linearToGain(0.75f));
}

// Eviction closes the stream but keeps its AudioStreamSource, so the pointer from alxFindStream
// stays the same and only its opened flag changes.
TEST_F(AudioCore, AWaitingStreamTakesTheSlotItFrees) {
    const U32 stream = play(streamOf(0.4f), "sounds/song.wav");
    ASSERT_NE(stream, 0u);
    AudioStreamSource* source = alxFindStream(stream);
    EXPECT_TRUE(source->opened);
    const std::vector<U32> others = playMany(Alx::SlotCount - 1, soundOf(0.5f, 1));
    ASSERT_NE(play(soundOf(0.6f, 1)), 0u);
    EXPECT_FALSE(alxIsPlaying(stream));
    EXPECT_EQ(alxFindStream(stream), source);
    EXPECT_FALSE(source->opened);

    // The others grow quieter than the stream, which then takes a slot from one of them.
    ASSERT_TRUE(alxSetChannelVolume(1, 0.5f));
    advance(500);
    EXPECT_TRUE(alxIsPlaying(stream));
    EXPECT_EQ(alxFindStream(stream), source);
    EXPECT_TRUE(source->opened);
    // One of the SlotCount - 1 others made room for the stream. The sound at 0.3 was louder than
    // they were and is not the one to go.
    EXPECT_EQ(playingCount(others), Alx::SlotCount - 2);
}

// Column 3 of the matrix is the position. Seen from the origin, 200 is beyond the maximum of 100
// and 50 is within it.
TEST_F(AudioCore, SoundsBeyondTheirMaximumDistanceAreSilencedEachFrame) {
    SoundSettings settings = soundOf(1.0f);
    settings.is3D = true;
    settings.maxDistance = 100.0f;
    Matrix44F at;
    at.setColumn(3, Point3F(0.0f, 0.0f, 200.0f));
    // Out of hearing when made: refused.
    EXPECT_EQ(alxCreateSource(&settings, "sounds/beep.wav", &at), 0u);
    at.setColumn(3, Point3F(0.0f, 0.0f, 50.0f));
    const U32 handle = alxCreateSource(&settings, "sounds/beep.wav", &at);
    ASSERT_NE(alxPlay(handle), 0u);
    EXPECT_EQ(sourceOf(handle).vectors[AL_POSITION], Point3F(0.0f, 0.0f, 50.0f));
    EXPECT_EQ(sourceOf(handle).integers[AL_SOURCE_RELATIVE], AL_FALSE);
    alxProcessFrame();
    EXPECT_EQ(sourceOf(handle).floats[AL_GAIN], 1.0f);

    Matrix44F listener;
    // Moving the listener puts the sound 150 away. It keeps its slot and only its gain drops to 0,
    // which sourceOf confirms by still finding it.
    listener.setColumn(3, Point3F(0.0f, 0.0f, -100.0f));
    alxListenerTransform(listener);
    alxProcessFrame();
    EXPECT_EQ(sourceOf(handle).floats[AL_GAIN], 0.0f);
    // OpenAL's "at" is the negated third column, its "up" the second.
    const F32 orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    // Only the position column was set, so this is the unrotated case: the first three numbers are
    // "at", the last three "up".
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mOpenAL.listenerOrientation[i], orientation[i]) << i;
    }
}

// Stream functions given handle 0 or a sound that is not a stream answer -1 or false.
TEST_F(AudioCore, PausingActsOnStreamsOnly) {
    const U32 stream = play(streamOf(1.0f), "sounds/song.wav");
    const U32 beep = play(soundOf(1.0f));
    alxPauseAll();
    EXPECT_TRUE(alxIsPaused(stream));
    EXPECT_TRUE(alxIsPlaying(beep));
    alxUnpause(stream);
    EXPECT_TRUE(alxIsPlaying(stream));
    EXPECT_EQ(alxGetStreamPosition(0), -1.0f);
    EXPECT_EQ(alxGetStreamDuration(beep), -1.0f);
    EXPECT_FALSE(alxSeekToStreamPosition(beep, 1.0f));
}

TEST_F(AudioCore, StopAllForgetsEverySound) {
    playMany(4, soundOf(1.0f));
    const U32 loop = play(loopOf(1.0f));
    const U32 stream = play(streamOf(1.0f), "sounds/song.wav");
    alxStopAll();
    for (const Alx::Slot& slot : Alx::gState.slots) {
        EXPECT_EQ(slot.handle, 0u);
    }
    EXPECT_TRUE(Alx::gState.looping.empty());
    EXPECT_TRUE(Alx::gState.streaming.empty());
    EXPECT_FALSE(alxIsPlaying(loop));
    EXPECT_EQ(alxFindStream(stream), nullptr);
    // A loop that merely lost its slot can be played again by its handle. After alxStopAll the
    // handle is dead.
    EXPECT_EQ(alxPlay(loop), 0u);
}

TEST(AudioCoreWithoutDevice, RefusesEverySound) {
    FakeOpenAL openAL;
    // The refusal must be set before the device is opened. The AudioCore fixture cannot be used
    // here because its SetUp requires an open device.
    openAL.refuseDevice = true;
    EXPECT_FALSE(Alx::openAudioDevice());
    const SoundSettings settings;
    EXPECT_EQ(alxCreateSource(&settings, "sounds/beep.wav"), 0u);
    audioShutdown();
}

TEST(AudioCoreOnOpenAL, PlaysAndStopsSoundsOnTheSystemLibrary) {
    SoundFolder folder;
    // 88200 bytes of 16-bit stereo at 22050 Hz are exactly one second, and looping keeps the sound
    // playing however slowly the test runs.
    folder.write("sounds/tone.wav", pcmWav(2, 22050, 16, 88200));
    ASSERT_TRUE(audioStartup());
    SoundSettings loop = loopOf(1.0f);
    const U32 handle = alxPlay(alxCreateSource(&loop, "sounds/tone.wav"));
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(alxIsPlaying(handle));
    alxProcessFrame();
    EXPECT_TRUE(alxIsPlaying(handle));
    F32 gain = 0.0f;
    alxGetSourcef(handle, AL_GAIN_LINEAR, &gain);
    EXPECT_EQ(gain, 1.0f);
    alxStop(handle);
    EXPECT_FALSE(alxIsPlaying(handle));
    audioShutdown();
    // The gOpenAL entries can still be called after shutdown, and this is the answer they must
    // then give.
    EXPECT_EQ(gOpenAL.alGetError(), AL_INVALID_VALUE);
}

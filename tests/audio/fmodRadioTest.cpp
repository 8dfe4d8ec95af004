// The internet radio over a scripted backend with a test clock: a station's states and fade
// volumes, the retries and their back-off, the zone stack, the volume and mute rules, the
// spectrum bands, the callbacks from another thread and the script functions.
#include "audio/fmodChannel.h"
#include "audio/fmodRadio.h"

#include "console/consoleCall.h"
#include "fakeRadioBackend.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Drives the radio's free functions one frame at a time against the scripted backend, with time
// moving only when a test moves gRadioClockMs. A typical test pushes a station under an owner
// number, runs frames, and compares the channel's state with what the backend recorded. With a
// stream that is ready at once, frames lead from READY through LOADING and LOADED to FADEIN, and
// to PLAYING when the fade time is over. Time limits are often checked in pairs, at the last
// millisecond before a change and one millisecond later.
const char* const StationA = "http://127.0.0.1/a.mp3";
const char* const StationB = "http://127.0.0.1/b.mp3";

U32 gRadioClockMs = 0;

U32 radioClock() {
    return gRadioClockMs;
}

class RadioTest : public testing::Test {
protected:
    void SetUp() override {
        RadioBackend::install(&mBackend);
        gRadioClockMs = 1000000;
        fmodSetClock(radioClock);
        // The radio is reached through free functions, so volume and mute are set here to keep one
        // test's settings out of the next.
        fmodSetMasterVolume(1.0f);
        fmodSetMute(false);
        fmodSetTopChannelVolume(0.0f);
    }
    void TearDown() override {
        // Shutdown comes first, while the fake backend and the test clock are still installed for
        // it to use.
        fmodShutdown();
        fmodSetClock(nullptr);
        RadioBackend::install(nullptr);
    }

    // Advances the clock, then runs one radio frame.
    void frame(U32 ms = 0) {
        // Called without an argument, this gives the radio one step with no time passing, which
        // lets tests see each state separately.
        gRadioClockMs += ms;
        fmodProcessFrame();
    }
    S32 stateOf(const char* url) const {
        const FModChannel* channel = fmodFindChannel(url);
        // 0 stands for an address that has no channel.
        return channel ? channel->getState() : 0;
    }
    // Pushes the station at full volume and plays frames until it plays.
    void playStation(S32 owner, const char* url) {
        // The push comes before the volume, which applies to the top entry. A failed ASSERT here
        // leaves only this helper, not the calling test.
        ASSERT_TRUE(fmodPushStream(owner, url));
        fmodSetTopChannelVolume(1.0f);
        // A stream that is ready at once needs five frames: loading, loaded, fade start, and two
        // of 1000 ms for the fade. The limit of ten turns a stuck station into a failure instead
        // of a hang.
        for (int i = 0; i < 10 && stateOf(url) != CHANNEL_PLAYING; ++i) {
            frame(1000);
        }
        ASSERT_EQ(stateOf(url), CHANNEL_PLAYING);
    }
    // The channel must exist. A backend channel whose volume was never set reads as 0, because []
    // inserts it.
    S32 volumeOf(const char* url) { return mBackend.volumes[fmodFindChannel(url)->getChannel()]; }

    FakeRadioBackend mBackend;
};

} // namespace

TEST_F(RadioTest, AStationOpensPlaysAndFadesInAndOut) {
    mBackend.openStatesByURL[StationA] = {RadioBackend::StreamConnecting,
                                          RadioBackend::StreamBuffering,
                                          RadioBackend::StreamOpening, RadioBackend::StreamReady};
    ASSERT_TRUE(fmodPushStream(1, StationA));
    fmodSetTopChannelVolume(1.0f);
    EXPECT_EQ(stateOf(StationA), CHANNEL_READY);
    struct Step {
        U32 ms;
        S32 state;
        S32 volume; // -1: not checked
    };
    // The first frame opens the stream, the next three poll the unready states, the fifth finds it
    // ready and the sixth starts it at volume 0. The volume is then 255 times the elapsed part of
    // 2000 ms, cut to a whole number: 500 ms gives 63.75, so 63, and 1999 ms gives 254.
    const Step steps[] = {
        {0, CHANNEL_LOADING, -1},  {0, CHANNEL_LOADING, -1},   {0, CHANNEL_LOADING, -1},
        {0, CHANNEL_LOADING, -1},  {0, CHANNEL_LOADED, -1},    {0, CHANNEL_FADEIN, 0},
        {500, CHANNEL_FADEIN, 63}, {500, CHANNEL_FADEIN, 127}, {999, CHANNEL_FADEIN, 254},
        {1, CHANNEL_PLAYING, 255},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "after " << step.ms << " ms, state " << step.state);
        frame(step.ms);
        EXPECT_EQ(stateOf(StationA), step.state);
        if (step.volume >= 0) {
            EXPECT_EQ(volumeOf(StationA), step.volume);
        }
    }
    EXPECT_EQ(mBackend.opensOf(StationA), 1u);
    EXPECT_TRUE(fmodIsPlaying());
    EXPECT_FLOAT_EQ(fmodGetEffectiveVolume(), 1.0f);

    // Another station takes over: this one fades out over two seconds and closes.
    ASSERT_TRUE(fmodPushStream(2, StationB));
    EXPECT_EQ(stateOf(StationA), CHANNEL_FADEOUT);
    // The stream id is taken now, while the channel still holds it, so the closed stream can be
    // looked up at the end.
    const RadioStreamId stream = fmodFindChannel(StationA)->getStream();
    frame(500);
    // A quarter of the fade is over: 255 * 1500 / 2000 is 191.25, cut to 191.
    EXPECT_EQ(volumeOf(StationA), 191);
    frame(1499);
    EXPECT_EQ(stateOf(StationA), CHANNEL_FADEOUT);
    const S32 channel = fmodFindChannel(StationA)->getChannel();
    frame(1);
    EXPECT_EQ(stateOf(StationA), CHANNEL_CLOSED);
    EXPECT_TRUE(mBackend.stream(stream)->closed);
    // The upper bound accepts either 0 or 1 as the last volume written before the close.
    EXPECT_LE(mBackend.volumes[channel], 1);
}

TEST_F(RadioTest, FailedOpensWaitLongerEachTimeAndEndAfterEleven) {
    CapturedLog log;
    mBackend.openStatesByURL[StationA] = {RadioBackend::StreamFailed};
    ASSERT_TRUE(fmodPushStream(1, StationA));
    // Each round walks one failed open through its states, one frame per state, and ends at READY
    // so that the next round's first frame opens again.
    for (U32 failures = 1; failures <= 3; ++failures) {
        SCOPED_TRACE(testing::Message() << failures << " failed opens");
        frame();
        EXPECT_EQ(stateOf(StationA), CHANNEL_LOADING);
        EXPECT_EQ(mBackend.opensOf(StationA), failures);
        frame();
        EXPECT_EQ(stateOf(StationA), CHANNEL_LOAD_FAILURE);
        frame();
        EXPECT_EQ(stateOf(StationA), CHANNEL_RELOAD_TIMEOUT);
        // After failure n the wait is n + 1 reload steps and must be exceeded: after the first
        // failure, exactly two steps still wait and one more millisecond ends it.
        frame((failures + 1) * FModChannel::ReloadStepMs);
        EXPECT_EQ(stateOf(StationA), CHANNEL_RELOAD_TIMEOUT);
        frame(1);
        EXPECT_EQ(stateOf(StationA), CHANNEL_READY);
    }
    // Runs through the remaining, ever longer waits one reload step per frame; the limit of 200
    // only guards against a station that never closes.
    for (int i = 0; i < 200 && stateOf(StationA) != CHANNEL_CLOSED; ++i) {
        frame(FModChannel::ReloadStepMs);
    }
    EXPECT_EQ(stateOf(StationA), CHANNEL_CLOSED);
    EXPECT_EQ(mBackend.opensOf(StationA), 11u);
    EXPECT_EQ(log.containing("FModChannel: 10 load attempts made. We will not try loading " +
                             std::string(StationA) + " again.")
                  .size(),
              1u);
    // Each of the eleven opens logs its own failure, whereas the message about giving up appears
    // once.
    EXPECT_EQ(log.containing("failed to load, closing the stream.").size(), 11u);
    // Started again, the count closes it at once, with no new open.
    fmodStartTopChannel();
    frame();
    EXPECT_EQ(stateOf(StationA), CHANNEL_CLOSED);
    EXPECT_EQ(mBackend.opensOf(StationA), 11u);
}

// A stream that never gets past opening (a body the decoder never finds a frame in, a server
// that never answers) fails once the load time is up, says so, and is tried again later.
TEST_F(RadioTest, AStationStillOpeningAfterTheLoadTimeFailsAndIsTriedAgain) {
    const S32 endless[] = {RadioBackend::StreamConnecting, RadioBackend::StreamOpening,
                           RadioBackend::StreamBuffering};
    for (S32 openState : endless) {
        SCOPED_TRACE(openState);
        // A separate address per state keeps the scripted answers and the count of opens apart
        // between rounds.
        const std::string url = std::string(StationA) + "?" + std::to_string(-openState);
        mBackend.openStatesByURL[url] = {openState};
        CapturedLog log;
        ASSERT_TRUE(fmodPushStream(1, url.c_str()));
        frame();
        // The frame before this one opened the stream and started the load time. Exactly the limit
        // still counts as loading; the next millisecond fails it.
        frame(FModChannel::LoadTimeoutMs);
        EXPECT_EQ(stateOf(url.c_str()), CHANNEL_LOADING);
        frame(1);
        EXPECT_EQ(stateOf(url.c_str()), CHANNEL_LOAD_FAILURE);
        EXPECT_EQ(log.containing("FModChannel: " + url + " did not load within 30000 ms").size(),
                  1u);
        frame();
        EXPECT_EQ(stateOf(url.c_str()), CHANNEL_RELOAD_TIMEOUT);
        // One failure means a wait of two reload steps, exceeded here by a millisecond. This frame
        // makes the station ready and the next one opens it.
        frame(2 * FModChannel::ReloadStepMs + 1);
        frame();
        EXPECT_EQ(stateOf(url.c_str()), CHANNEL_LOADING);
        EXPECT_EQ(mBackend.opensOf(url), 2u);
        // Empties the stack, so the next round's address starts from a fresh entry.
        fmodPopStream(1);
    }
}

TEST_F(RadioTest, TheStackHoldsTenEntries) {
    CapturedLog log;
    for (S32 owner = 1; owner <= 10; ++owner) {
        EXPECT_TRUE(fmodPushStream(owner, ("http://127.0.0.1/" + std::to_string(owner)).c_str()));
    }
    // The eleventh push is refused and leaves the stack as it was, with the tenth address still on
    // top.
    EXPECT_FALSE(fmodPushStream(11, StationA));
    EXPECT_EQ(fmodStackDepth(), 10u);
    EXPECT_EQ(log.containing("FModAudio Stack Overflow").size(), 1u);
    EXPECT_EQ(fmodCurrentStream(), "http://127.0.0.1/10");
}

TEST_F(RadioTest, TwoPushesOfOneAddressShareItsChannel) {
    playStation(1, StationA);
    ASSERT_TRUE(fmodPushStream(2, StationA));
    // Pushing the address again restarts the fade on the channel already playing, without a second
    // open.
    EXPECT_EQ(stateOf(StationA), CHANNEL_FADEIN);
    frame(FModChannel::FadeMs);
    EXPECT_EQ(stateOf(StationA), CHANNEL_PLAYING);
    EXPECT_EQ(mBackend.opensOf(StationA), 1u);
    // The top entry goes, the one below names the same channel: it keeps playing.
    fmodPopStream(2);
    frame(FModChannel::FadeMs);
    EXPECT_EQ(stateOf(StationA), CHANNEL_PLAYING);
}

TEST_F(RadioTest, PoppingAnOwnerBelowTheTopRemovesItsEntriesOnly) {
    CapturedLog log;
    ASSERT_TRUE(fmodPushStream(1, StationA));
    ASSERT_TRUE(fmodPushStream(2, "http://127.0.0.1/below"));
    ASSERT_TRUE(fmodPushStream(2, "http://127.0.0.1/below2"));
    playStation(3, StationB);
    fmodPopStream(2);
    EXPECT_EQ(fmodStackDepth(), 2u);
    // One message for each of owner 2's two entries, neither of which was on top. The playing
    // station is not disturbed.
    EXPECT_EQ(log.containing("FModAudio popping stack out of order").size(), 2u);
    EXPECT_EQ(fmodCurrentStream(), StationB);
    EXPECT_EQ(stateOf(StationB), CHANNEL_PLAYING);
    // Popping the top fades it and starts the station below.
    fmodPopStream(3);
    EXPECT_EQ(stateOf(StationB), CHANNEL_FADEOUT);
    EXPECT_EQ(fmodCurrentStream(), StationA);
    // Station A lost its turn when other stations were pushed over it, so it starts again from
    // READY.
    EXPECT_EQ(stateOf(StationA), CHANNEL_READY);
}

TEST_F(RadioTest, MasterVolumeZeroClosesAndAHalfStartsAgain) {
    playStation(1, StationA);
    fmodSetMasterVolume(0.0f);
    EXPECT_EQ(stateOf(StationA), CHANNEL_FADEOUT);
    frame(FModChannel::FadeMs);
    EXPECT_EQ(stateOf(StationA), CHANNEL_CLOSED);
    // Raising the volume from zero restarts the top station, which needs a new open because its
    // stream was closed; hence the count of two below.
    fmodSetMasterVolume(0.5f);
    EXPECT_EQ(stateOf(StationA), CHANNEL_READY);
    for (int i = 0; i < 10 && stateOf(StationA) != CHANNEL_PLAYING; ++i) {
        frame(1000);
    }
    EXPECT_EQ(stateOf(StationA), CHANNEL_PLAYING);
    // Full volume after the fade is 255 scaled by the master volume: 127.5, cut to 127.
    EXPECT_EQ(volumeOf(StationA), 127);
    EXPECT_FLOAT_EQ(fmodGetEffectiveVolume(), 0.5f);
    EXPECT_EQ(mBackend.opensOf(StationA), 2u);
}

TEST_F(RadioTest, MutingFadesTheTopAndUnmutingStartsIt) {
    playStation(1, StationA);
    fmodSetMute(true);
    EXPECT_EQ(stateOf(StationA), CHANNEL_FADEOUT);
    frame(FModChannel::FadeMs);
    EXPECT_EQ(stateOf(StationA), CHANNEL_CLOSED);
    // Muted, a pushed station is not started.
    ASSERT_TRUE(fmodPushStream(2, StationB));
    EXPECT_EQ(stateOf(StationB), CHANNEL_CLOSED);
    fmodSetMute(false);
    // Unmuting starts whichever station is on top now, which is B and no longer A.
    EXPECT_EQ(stateOf(StationB), CHANNEL_READY);
}

TEST_F(RadioTest, SpectrumBandsAverageSevenBins) {
    // Before the first frame there is no spectrum to average, so the band is 0.
    EXPECT_EQ(fmodGetSpectrumBand(0), 0.0f);
    mBackend.hasSpectrum = true;
    for (U32 bin = 0; bin < RadioBackend::SpectrumBins; ++bin) {
        // Every bin gets a different nonzero value, so a band that starts one bin off shows up in
        // its average.
        mBackend.spectrum[bin] = F32(bin + 1) / 1024.0f;
    }
    frame();
    struct Case {
        S32 band;
        F32 value;
    };
    // Band b averages bins 7b to 7b + 6. Band 0 gives 28 / 7 / 1024, about 0.0039. Band 73 starts
    // at bin 511, the last one, yet still divides by seven. Later bands have no bins, and numbers
    // outside the range also give 0.
    const Case cases[] = {
        {0, (1 + 2 + 3 + 4 + 5 + 6 + 7) / 7.0f / 1024.0f},
        {72, (505 + 506 + 507 + 508 + 509 + 510 + 511) / 7.0f / 1024.0f},
        {73, 512.0f / 7.0f / 1024.0f},
        {74, 0.0f},
        {75, 0.0f},
        {79, 0.0f},
        {80, 0.0f},
        {-1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band);
        EXPECT_NEAR(fmodGetSpectrumBand(c.band), c.value, 1e-6f);
    }
    mBackend.hasSpectrum = false;
    // Bands are refreshed by a frame, so the missing spectrum needs one before the old values give
    // way to 0.
    frame();
    EXPECT_EQ(fmodGetSpectrumBand(3), 0.0f);
}

TEST_F(RadioTest, AStationWithoutAChannelFailsToPlay) {
    CapturedLog log;
    // The open still succeeds; playPaused then fails with NoFreeChannel, which is the error the
    // expected message spells out. The three frames load, find the stream ready and try to play
    // it.
    mBackend.noFreeChannel = true;
    ASSERT_TRUE(fmodPushStream(1, StationA));
    frame();
    frame();
    frame();
    EXPECT_EQ(stateOf(StationA), CHANNEL_PLAY_FAILURE);
    EXPECT_EQ(
        log.containing("FModChannel: PlayStream error:Failed to allocate a new channel").size(),
        1u);
    frame();
    EXPECT_EQ(stateOf(StationA), CHANNEL_RELOAD_TIMEOUT);
    EXPECT_TRUE(mBackend.stream(1)->closed);
}

TEST_F(RadioTest, ABlankAddressClosesWithoutOpening) {
    ASSERT_TRUE(fmodPushStream(1, ""));
    // An empty address is stored under this placeholder name, and the frame below closes it
    // without asking the backend for a stream.
    EXPECT_EQ(fmodCurrentStream(), "blankurl");
    frame();
    EXPECT_EQ(fmodStateString(), "CHANNEL_CLOSED");
    EXPECT_TRUE(mBackend.streams.empty());
}

// The backend's thread reports metadata and the end of the stream.
TEST_F(RadioTest, MetadataAndTheEndComeFromTheBackendThread) {
    playStation(1, StationA);
    // This reference points into the backend's vector, which another open could move. The test
    // therefore stops at READY, one frame before a reopen.
    FakeRadioBackend::Stream& stream = *mBackend.stream(1);
    // Tags match whatever their letter case, and the two UTF-8 bytes of the accented letter arrive
    // as the single byte 0xE9. The album sent for stream 99 must be dropped, since the channel
    // holds stream 1.
    std::thread backendThread([&stream] {
        stream.metadata(stream.metadataUserData, 1, "ARTIST", "Caf\xc3\xa9 Band");
        stream.metadata(stream.metadataUserData, 1, "Title", "Song");
        stream.metadata(stream.metadataUserData, 1, "genre", "ignored");
        // A stream the channel no longer holds is not its own.
        stream.metadata(stream.metadataUserData, 99, "album", "stale");
    });
    // Joining before the checks means the callbacks have finished and the reads below cannot race
    // with them.
    backendThread.join();
    EXPECT_EQ(fmodGetArtist(), "Caf\xe9 Band");
    EXPECT_EQ(fmodGetTitle(), "Song");
    EXPECT_EQ(fmodGetAlbum(), "");
    // Metadata more than five seconds after the last replaces all of it.
    gRadioClockMs += FModChannel::MetadataLifeMs + 1;
    stream.metadata(stream.metadataUserData, 1, "album", "Album");
    EXPECT_EQ(fmodGetArtist(), "");
    EXPECT_EQ(fmodGetAlbum(), "Album");

    // The callback alone changes the state; closing the stream is left to the next frame on the
    // main thread.
    std::thread([&stream] { stream.end(stream.endUserData, 1); }).join();
    EXPECT_EQ(stateOf(StationA), CHANNEL_STREAM_EXITED);
    frame();
    EXPECT_EQ(stateOf(StationA), CHANNEL_RELOAD_TIMEOUT);
    EXPECT_TRUE(stream.closed);
    // With no failed load counted, the wait is a single reload step, again exceeded by one
    // millisecond.
    frame(FModChannel::ReloadStepMs + 1);
    EXPECT_EQ(stateOf(StationA), CHANNEL_READY);
}

TEST_F(RadioTest, InitialisingReportsAFailingOutput) {
    CapturedLog log;
    EXPECT_TRUE(fmodInitialize());
    // The fake now sets OutputDeviceFailed as its error, which the log line below turns into text.
    mBackend.initSucceeds = false;
    EXPECT_FALSE(fmodInitialize());
    EXPECT_EQ(
        log.containing("FSOUND_Init(44100,32,0) FAILED: Error initializing output device.").size(),
        1u);
    // Counted over both calls, and read before TearDown shuts the radio down.
    EXPECT_EQ(mBackend.closes, 1u);
}

TEST_F(RadioTest, ScriptFunctionsWorkOnTheTopEntry) {
    CapturedLog log;
    struct Case {
        const char* script;
        const char* result;
    };
    // The cases run in order on one radio and build on each other: the queries before the push see
    // an empty stack, those after it see owner 4's entry, and the last case pops it again.
    const Case cases[] = {
        {"return fmodIsTopChannelAvailable();", "0"},
        {"return fmodCurrentStream();", ""},
        {"return fmodGetSourceVolume();", "0"},
        {"return fmodPushStream(4, \"http://127.0.0.1/s.mp3\");", "1"},
        {"return fmodIsTopChannelAvailable();", "1"},
        {"return fmodCurrentStream();", "http://127.0.0.1/s.mp3"},
        {"return fmodStateString();", "CHANNEL_READY"},
        {"return fmodIsPlaying();", "0"},
        {"fmodSetSourceVolume(0.25); return fmodGetSourceVolume();", "0.25"},
        {"fmodSetAttenuation(\"linear 10\"); return fmodGetAttenuation();", "linear 10"},
        {"fmodSetTopChannelVolume(0.5); return fmodGetTopChannelVolume();", "0.5"},
        {"fmodSetMasterVolume(0.75); return fmodGetMasterVolume();", "0.75"},
        {"return fmodGetTitle();", ""},
        {"fmodPopStream(4); return fmodIsTopChannelAvailable();", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_STREQ(Con::evaluateScript(c.script, false, nullptr), c.result);
    }
    ASSERT_TRUE(fmodPushStream(1, StationA));
    ASSERT_TRUE(fmodPushStream(2, StationB));
    Con::evaluateScript("fmodInfo();", false, nullptr);
    EXPECT_EQ(log.containing(std::string("stack 0: ") + StationB + " [CHANNEL_READY]").size(), 1u);
    // Entry 0 is the top of the stack. Station A was only READY when B covered it, so it closes at
    // once, with no fade and no frame needed.
    EXPECT_EQ(log.containing(std::string("stack 1: ") + StationA + " [CHANNEL_CLOSED]").size(), 1u);
}

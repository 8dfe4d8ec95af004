// The FFmpeg screen on Mesa with files the test encodes through libavformat: pictures
// reach the screen in order, paced by the simulation clock's refresh events, alone or
// against the sound (SDL's dummy driver); a finished video ends by the missing-picture
// limit; sound alone never makes the texture ready; a file that does not open fails; one
// screen holds the decoder at a time; which media names are taken, and that names which
// would make FFmpeg open more than a media file are refused before it sees them while a
// clip in the working folder and one over http still play; an https redirect plays only
// from a verified peer; the master volume's levels.
#include "ffmpegFixtures.h"
#include "mediaTestSupport.h"
#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/ffmpegObject.h"
#include "game/av/ffmpegTexture.h"
#include "game/av/ytVideoInfo.h"
#include "platform/platformTime.h"
#include "console/consoleVariables.h"
#include "platform/platformFileSystem.h"
#include "support/capturedLog.h"
#include "support/testCertificates.h"
#include "support/testHttpServer.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

typedef std::vector<std::string> Steps;

// Handlers that add each callback to the media trace, so that a test can compare which ones came
// and in what order.
const char* const Callbacks =
    "function FFMPEGRenderer::onLoad(%this) { avScreenRecord(\"onLoad\"); }"
    "function FFMPEGRenderer::onError(%this) { avScreenRecord(\"onError\"); }"
    "function FFMPEGRenderer::onComplete(%this) { avScreenRecord(\"onComplete\"); }";

bool traced(const char* step) {
    const Steps steps = tracedSteps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// A test server's reply of the bytes.
TestHttpServer::Handler serving(const std::string& bytes) {
    // The bytes are captured by value, so the handler stays usable after the caller's string is
    // gone.
    return [bytes](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.headers.emplace_back("Content-Type", "application/octet-stream");
        response.body = bytes;
        return response;
    };
}

// Runs screens against the real decoder. SetUp starts AVProducer and the script callbacks; tests
// make a screen, load it and call pumpUntil, which stands in for the client's main loop. Nothing
// advances the simulation clock outside that loop, so a test that expects a callback has to pump
// for it.
class FFmpegObjectTest : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        // Set before AVProducer starts, so that sound goes to SDL's dummy driver and the tests
        // need no audio device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        AVProducer::init();
        Con::evaluateScript(Callbacks, false, nullptr);
        clearTrace();
        // Starting from the present keeps the first pumped frame from advancing the simulation by
        // all the time that passed earlier.
        mLastTick = getRealMilliseconds();
    }
    void TearDown() override {
        // Pumps until the consumer has no work left, or the frame limit is reached, before
        // AVProducer is shut down.
        pumpUntil([] { return AVConsumer::instance().isIdle(); });
        AVProducer::shutdown();
        unsetenv("SDL_AUDIODRIVER");
        ScreenDrawTest::TearDown();
    }
    // Client frames with the simulation clock following the real one, each drawing the
    // screen when there is one; false after the frames.
    template <class Done>
    bool pumpUntil(Done done, FFMPEGRenderer* screen = nullptr, U32 frames = 6000) {
        for (U32 i = 0; i < frames; ++i) {
            // Tested before the frame is run, so a condition that already holds costs no frame and
            // draws nothing.
            if (done()) {
                return true;
            }
            const U32 now = getRealMilliseconds();
            // The simulation moves by the real time passed since the last pumped frame, even when
            // that frame belonged to an earlier call.
            Sim::advanceBy(now - mLastTick);
            mLastTick = now;
            AVProducer::processFrame();
            if (screen) {
                beginDraw();
                screen->drawQuad();
                // Pictures are of one colour, so the centre pixel is enough to tell which one is
                // shown. Only a change of colour is stored: a picture drawn for forty frames gives
                // one entry.
                const ColorI colour = WindowPixels().at(WindowSide / 2, WindowSide / 2);
                if (mSeen.empty() || !near(mSeen.back(), colour)) {
                    mSeen.push_back(colour);
                }
            }
            // Gives other threads time to work and bounds the wait by time as well: 6000 frames
            // last at least about six seconds.
            sleepMs(1);
        }
        // The last frame may have brought the condition about, so it is tested once more.
        return done();
    }
    // A client screen playing the clip, written as "clip.nut" in the working folder.
    FFMPEGRenderer* newScreen(const FFmpegClip& clip) {
        EXPECT_TRUE(writeFFmpegClip(mFolder->folder().file("clip.nut"), clip));
        return newScreen("clip.nut");
    }
    static FFMPEGRenderer* newScreen(const std::string& mediaName) {
        FFMPEGRenderer* screen = new FFMPEGRenderer;
        // The flag makes the screen a client-side object, and is set before the screen joins the
        // simulation.
        screen->setNetFlags(NetObject::IsGhost);
        screen->setMediaFileName(mediaName.c_str());
        // The tests wait for playback to end, so the screen must not start the clip over.
        screen->mLoop = false;
        EXPECT_TRUE(screen->addToSim());
        return screen;
    }
    // Loads the screen and plays frames until "onLoad" or "onError"; the steps traced.
    Steps loadOutcome(FFMPEGRenderer* screen) {
        // Cleared first, so the returned steps belong to this load alone and can be compared as a
        // whole.
        clearTrace();
        screen->load();
        EXPECT_TRUE(pumpUntil([] { return traced("onLoad") || traced("onError"); }));
        return tracedSteps();
    }
    // The frames seen, in order, each once.
    std::vector<ColorI> framesSeen() const {
        std::vector<ColorI> frames;
        for (const ColorI& colour : mSeen) {
            // Colours other than the clips' red and blue, such as a background, are passed over.
            // Since neighbours are compared after that, red, black, red counts as one red, while
            // red, blue, red stays three entries and shows a wrong order.
            if (near(colour, ColorI(255, 0, 0, 255)) || near(colour, ColorI(0, 0, 255, 255))) {
                if (frames.empty() || !near(frames.back(), colour)) {
                    frames.push_back(colour);
                }
            }
        }
        return frames;
    }

    U32 mLastTick = 0;
    // Centre colours in the order drawn, without repeats in a row; a test that plays more than one
    // clip clears it between them.
    std::vector<ColorI> mSeen;
};

// Ten red and ten blue pictures at 25 a second last 0.8 seconds, the same as the sound in the
// second round, so both rounds play a clip of equal length. Only the colours' order is checked,
// not how many of the ten pictures were drawn.
TEST_F(FFmpegObjectTest, AVideoShowsItsPicturesInOrderAndEndsAfterItsLastOne) {
    const bool withSound[] = {false, true};
    for (bool sound : withSound) {
        SCOPED_TRACE(sound ? "with sound" : "video alone");
        clearTrace();
        mSeen.clear();
        FFmpegClip clip;
        clip.frames.assign(10, FFmpegRed);
        clip.frames.insert(clip.frames.end(), 10, FFmpegBlue);
        clip.audioSeconds = sound ? 0.8f : 0.0f;
        FFMPEGRenderer* screen = newScreen(clip);
        screen->load();
        // Waiting for the error as well ends the wait at once on failure, and the comparison below
        // then shows which callback came.
        ASSERT_TRUE(pumpUntil([] { return traced("onLoad") || traced("onError"); }));
        // Loading reports readiness only; playback waits for play().
        ASSERT_EQ(tracedSteps(), Steps{"onLoad"});
        EXPECT_EQ(screen->texture()->width(), 32);
        EXPECT_EQ(screen->texture()->height(), 16);
        EXPECT_FALSE(screen->texture()->audioOnly.load());
        screen->play();
        ASSERT_TRUE(pumpUntil([] { return traced("onComplete") || traced("onError"); }, screen));
        EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onComplete"}));
        const std::vector<ColorI> frames = framesSeen();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_PRED2(near, frames[0], ColorI(255, 0, 0, 255));
        EXPECT_PRED2(near, frames[1], ColorI(0, 0, 255, 255));
        screen->deleteSelf();
    }
}

// The clip has no pictures, so the decoder can report only that it found sound. The screen's
// script hears nothing, neither success nor failure.
TEST_F(FFmpegObjectTest, SoundAloneNeverMakesTheTextureReady) {
    FFmpegClip clip;
    clip.audioSeconds = 0.3f;
    FFMPEGRenderer* screen = newScreen(clip);
    screen->load();
    ASSERT_TRUE(pumpUntil([&] { return screen->texture()->audioOnly.load(); }));
    // Waits for something that must not happen, so the result is ignored and the limit is short:
    // 300 frames, at least about 0.3 seconds.
    pumpUntil([] { return traced("onLoad") || traced("onError"); }, nullptr, 300);
    EXPECT_TRUE(tracedSteps().empty());
    EXPECT_FALSE(screen->texture()->ready.load());
    screen->deleteSelf(); // stops the decoder that keeps waiting at the end
}

TEST_F(FFmpegObjectTest, AFileThatDoesNotOpenFails) {
    CapturedLog log;
    // The clip written here is valid and stays unused: the name is changed before loading, so the
    // absent file is the only reason to fail.
    FFMPEGRenderer* screen = newScreen(FFmpegClip{{FFmpegRed}});
    screen->setMediaFileName("absent.nut");
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onError"); }));
    EXPECT_EQ(log.containing("FFMPEGObject: Could not open file").size(), 1u);
    EXPECT_FALSE(screen->texture()->isBusy());
    screen->deleteSelf();
}

// Both screens name the same file, and it is written for the second time before either loads. The
// trace is not cleared between the loads, so the expected steps hold the first screen's success
// and then the second one's error.
TEST_F(FFmpegObjectTest, ASecondScreenIsRefusedWhileTheFirstHoldsTheDecoder) {
    FFmpegClip clip;
    clip.frames.assign(10, FFmpegRed);
    FFMPEGRenderer* first = newScreen(clip);
    FFMPEGRenderer* second = newScreen(clip);
    first->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onLoad"); }));
    EXPECT_EQ(FFMPEGTexture::activeTexture(), first->texture());
    second->load();
    ASSERT_TRUE(pumpUntil([] { return traced("onError"); }));
    EXPECT_EQ(tracedSteps(), (Steps{"onLoad", "onError"}));
    // The refusal leaves the first screen's playlist as it was.
    EXPECT_EQ(first->texture()->getPlaylistSize(), 1);
    first->deleteSelf();
    // Checked while the second screen still exists: deleting the holder frees the decoder and does
    // not pass it on to the screen that was refused.
    EXPECT_EQ(FFMPEGTexture::activeTexture(), nullptr);
    second->deleteSelf();
}

// Names that would make FFmpeg open more than a media file (several of them would open the
// very clip that plays below) are refused before FFmpeg sees them: its own prefixes, other
// schemes, schemes behind another one, and paths that leave the working folder.
TEST_F(FFmpegObjectTest, NamesThatWouldOpenMoreThanAMediaFileAreRefusedBeforeFFmpeg) {
    FFmpegClip clip;
    clip.frames.assign(4, FFmpegRed);
    ASSERT_TRUE(writeFFmpegClip(mFolder->folder().file("clip.nut"), clip));
    TempDir elsewhere;
    const std::string away = elsewhere.file("away.nut");
    ASSERT_TRUE(writeFFmpegClip(away, clip));
    const std::string up =
        std::filesystem::relative(away, std::filesystem::current_path()).generic_string();
    // Makes sure the relative name really climbs out of the working folder; otherwise its case
    // would test a path inside.
    ASSERT_EQ(up.rfind("../", 0), 0u) << up;
    TestHttpServer server(serving(TempDir::read(mFolder->folder().file("clip.nut"))));
    const std::string served = server.url("/clip.nut");
    const std::string port = std::to_string(server.port());
    const char* const Scheme = "We only support HTTP & file protocols: ";
    const char* const Outside = "local media must lie inside the resource folders: ";
    const std::pair<std::string, const char*> cases[] = {
        {"concat:clip.nut|clip.nut", Outside},
        {"subfile,,start,0,end,0,,:clip.nut", Outside},
        {"pipe:0", Outside},
        {"file:" + away, Outside},
        {"file://" + away, Outside},
        {away, Outside},
        {up, Outside},
        {"file:/etc/passwd", Outside},
        {"cache:" + served, Scheme},
        {"async:" + served, Scheme},
        {"hls+" + served, Scheme},
        {"tcp://127.0.0.1:" + port + "/?http://", Scheme},
    };
    for (const auto& [name, message] : cases) {
        SCOPED_TRACE(name);
        CapturedLog log;
        FFMPEGRenderer* screen = newScreen(name);
        EXPECT_EQ(loadOutcome(screen), Steps{"onError"});
        EXPECT_EQ(
            log.containing(std::string("FFMPEGTexture::isValidMedia: ") + message + name).size(),
            1u);
        // The decoder logs this when it starts on a file, so its absence shows that the name never
        // got that far.
        EXPECT_TRUE(log.containing("FFMPEGObject: Opening").empty());
        screen->deleteSelf();
    }
    // Several refused names point at this server; had one been opened, a request would show here.
    EXPECT_TRUE(server.requests().empty());
    // The same clip now loads by its plain name and over http, so the refusals above were due to
    // the names and not to the media.
    for (const std::string& name : {std::string("clip.nut"), served}) {
        SCOPED_TRACE(name);
        FFMPEGRenderer* screen = newScreen(name);
        EXPECT_EQ(loadOutcome(screen), Steps{"onLoad"});
        screen->deleteSelf();
    }
    EXPECT_FALSE(server.requests().empty());
}

// An http address that redirects to https plays only when the peer's certificate chains to
// the configured authorities: the decoder verifies TLS peers.
TEST_F(FFmpegObjectTest, ARedirectToHttpsPlaysOnlyFromAVerifiedPeer) {
    FFmpegClip clip;
    clip.frames.assign(4, FFmpegRed);
    ASSERT_TRUE(writeFFmpegClip(mFolder->folder().file("clip.nut"), clip));
    const std::string bytes = TempDir::read(mFolder->folder().file("clip.nut"));
    TempDir keys;
    const TestCertificates certificates(keys.path());
    Con::setVariableValue("Pref::Net::CertificateAuthorityFile",
                          certificates.authorityFile().c_str());
    struct Case {
        const char* name;
        const TlsIdentity* identity;
        const char* outcome;
    };
    // Both servers send the same bytes and differ only in their certificate, so the outcome can
    // depend on nothing else.
    const Case cases[] = {
        {"signed by the authority", &certificates.signedServer(), "onLoad"},
        {"self-signed", &certificates.selfSignedServer(), "onError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer secure(serving(bytes), c.identity);
        const std::string target = secure.url("/clip.nut");
        // The redirect is needed to reach https at all, since an https name given directly is
        // refused. The screen is given a plain http address that passes the name check.
        TestHttpServer plain(
            [target](const TestHttpServer::Request&) { return redirectTo(target); });
        CapturedLog log;
        FFMPEGRenderer* screen = newScreen(plain.url("/moved"));
        EXPECT_EQ(loadOutcome(screen), Steps{c.outcome});
        // The rejected peer shows up as a failure to open, after the name was accepted.
        EXPECT_EQ(log.containing("FFMPEGObject: Could not open file").size(),
                  std::string(c.outcome) == "onError" ? 1u : 0u);
        screen->deleteSelf();
    }
    Con::setVariableValue("Pref::Net::CertificateAuthorityFile", "");
}

// Every test is of the name's start: "http://", "file://" and a path, or a plain path.
TEST(FFmpegTextureMedia, LocalFilesInsideAndPlainHttpAddressesAreTakenOthersRefused) {
    FFMPEGTexture texture;
    const char* const site = "http://video.test";
    // The site address is a static shared by all textures; the test puts in its own and sets it
    // again at the end.
    FFMPEGTexture::smVideoSiteBase = internString(site, true);
    // Without a feed address the entry reader does not start.
    const StringTableEntry feed = YTVideoInfo::smFeedBase;
    YTVideoInfo::smFeedBase = internString("", true);
    const std::string inside = std::string("file://") + getWorkingDirectory() + "/videos/clip.nut";
    const char* const Scheme = "FFMPEGTexture::isValidMedia: We only support HTTP & file "
                               "protocols: ";
    const char* const Outside = "FFMPEGTexture::isValidMedia: local media must lie inside the "
                                "resource folders: ";
    struct Case {
        std::string address;
        S32 answer;
        std::string error;
    };
    const Case cases[] = {
        {"videos/clip.nut", VideoTexture::Ready, ""},
        {"file://videos/clip.nut", VideoTexture::Ready, ""},
        {inside, VideoTexture::Ready, ""},
        {"http://media.test/clip.nut", VideoTexture::Ready, ""},
        {"http://media.test/clip?http://video.test/watch?v=abc", VideoTexture::Ready, ""},
        {"rtsp://media.test/clip", VideoTexture::Refused, Scheme},
        {"mms://media.test/clip", VideoTexture::Refused, Scheme},
        {"https://media.test/clip", VideoTexture::Refused, Scheme},
        {"HTTP://media.test/clip", VideoTexture::Refused, Scheme},
        {"tcp://media.test:80/?http://", VideoTexture::Refused, Scheme},
        {"cache:http://media.test/clip", VideoTexture::Refused, Scheme},
        {"http://media.test/a\r\nCookie: x", VideoTexture::Refused, Scheme},
        {"file:///videos/clip.nut", VideoTexture::Refused, Outside},
        {"file:/etc/passwd", VideoTexture::Refused, Outside},
        {"/etc/passwd", VideoTexture::Refused, Outside},
        {"../clip.nut", VideoTexture::Refused, Outside},
        {"videos/../../clip.nut", VideoTexture::Refused, Outside},
        {"file://../clip.nut", VideoTexture::Refused, Outside},
        {"concat:a.nut|b.nut", VideoTexture::Refused, Outside},
        {"subfile,,start,0,end,0,,:clip.nut", VideoTexture::Refused, Outside},
        {"pipe:0", VideoTexture::Refused, Outside},
        {"data:,clip", VideoTexture::Refused, Outside},
        {"", VideoTexture::Refused, Outside},
        {"http://video.test/about", VideoTexture::Refused,
         "FFMPEGTexture::isValidMedia - unsupported YouTube URL token: "},
        {"http://video.test/watch?v=abc", VideoTexture::Refused,
         "could not start metadata gathering for YouTube video: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        CapturedLog caseLog;
        EXPECT_EQ(texture.isValidMedia(c.address.c_str()), c.answer);
        if (!c.error.empty()) {
            // The message must end in the refused address and be logged once.
            EXPECT_EQ(caseLog.containing(c.error + c.address).size(), 1u);
        } else {
            // An accepted name logs nothing at all, not even a notice.
            EXPECT_TRUE(caseLog.lines().empty());
        }
    }
    const std::pair<const char*, S32> classes[] = {
        {"http://video.test/watch?v=abc", FFMPEGTexture::SiteVideo},
        {"http://video.test/view_play_list?p=12", FFMPEGTexture::SitePlaylist},
        {"http://video.test/user/x", FFMPEGTexture::SiteUnsupported},
        {"watch?v=abc http://video.test/", FFMPEGTexture::SiteUnsupported},
        {"http://other.test/watch?v=abc", FFMPEGTexture::SiteUnsupported},
        {"http://other.test/?http://video.test/watch?v=abc", FFMPEGTexture::SiteUnsupported},
    };
    for (const auto& [address, kind] : classes) {
        SCOPED_TRACE(address);
        EXPECT_EQ(FFMPEGTexture::classifySiteURL(address, site), kind);
    }
    FFMPEGTexture::smVideoSiteBase = internString("http://www.youtube.com", true);
    YTVideoInfo::smFeedBase = feed;
}

// The level is the volume times 1.25 on the mixer's scale of 128: 0.5 gives 80, and 1 would give
// 160 but is held to 128. Zero alone gives silence; 0.001 comes to 0.16 and is raised to 1, as is
// a negative volume.
TEST(FFmpegMasterVolume, TheLevelIsAQuarterAboveTheVolumeHeldToTheMixersRange) {
    const std::pair<const char*, S32> cases[] = {
        {"0", 0}, {"0.001", 1}, {"0.5", 80}, {"1", 128}, {"-1", 1}};
    for (const auto& [volume, level] : cases) {
        SCOPED_TRACE(volume);
        // Set through the console function, as a script would, and read back from the C++ side.
        Con::evaluateFormatted("ffmpegSetMasterVolume(%s);", volume);
        EXPECT_EQ(FFMPEGObject::mixLevel(), level);
    }
    // The volume is static and outlasts the test, so it is left at full for those that follow.
    FFMPEGObject::setMasterVolume(1.0f);
}

} // namespace

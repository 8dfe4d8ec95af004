// The platform's radio stream player with SDL's dummy output against streams the test
// serves on 127.0.0.1: a SHOUTcast stream with titles buffers, becomes ready, plays into the
// spectrum, reports its title and ends when the server closes; ID3 tags become metadata;
// failures give their open states and error codes; Ogg streams are refused as no MP3.
#include "audio/streamRadioBackend.h"

#include "content/oggFiles.h"
#include "radioFixtures.h"
#include "support/capturedLog.h"
#include "support/testHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

using namespace RadioFixtures;

namespace {

// Runs a real StreamRadioBackend against a local HTTP server whose replies each test composes. The
// usual path is openUntilSettled, which opens a stream and polls its state until it is ready or
// failed, then play, which attaches the callbacks and starts the channel. The backend works on its
// own thread, so results are awaited with waitFor and collected in a Reports object under a mutex.
// The value here is the number of audio bytes between two title blocks, used both in the reply's
// head and in its body.
constexpr U32 Metaint = 4096;

// What the backend's thread reported.
struct Reports {
    // Guards both lists: the callbacks append on the backend's thread while the test polls from
    // its own.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> metadata;
    std::vector<RadioStreamId> ends;

    // Static, because the backend takes a plain function pointer; the Reports object comes back as
    // the untyped first argument that play registered.
    static void onMetadata(void* reports, RadioStreamId, const char* name, const char* value) {
        Reports& self = *static_cast<Reports*>(reports);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.metadata.emplace_back(name, value);
    }
    static void onEnd(void* reports, RadioStreamId stream) {
        Reports& self = *static_cast<Reports*>(reports);
        std::lock_guard<std::mutex> lock(self.mutex);
        self.ends.push_back(stream);
    }
    bool has(const std::string& name, const std::string& value) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& item : metadata) {
            if (item.first == name && item.second == value) {
                return true;
            }
        }
        return false;
    }
    size_t endCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return ends.size();
    }
};

// Polls every 5 ms; false after 10 s.
template <class Done> bool waitFor(Done done) {
    // A steady clock keeps the limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds returns true without
    // sleeping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The head is given raw because the status line starts with "ICY" instead of an HTTP version. The
// icy-metaint it announces must equal the spacing used by icyBody; otherwise the player would take
// title bytes for audio and audio for titles.
TestHttpServer::Response icyStream(const std::string& audio, const std::string& title) {
    TestHttpServer::Response response;
    response.rawHead = "ICY 200 OK\r\nicy-name:Test Radio\r\ncontent-type:audio/mpeg\r\n"
                       "icy-metaint:" +
                       std::to_string(Metaint) + "\r\n\r\n";
    response.body = icyBody(audio, Metaint, title);
    return response;
}

class StreamRadioBackendTest : public testing::Test {
protected:
    // When init fails, the fatal assertion skips the test's body, while TearDown still runs.
    void SetUp() override { ASSERT_TRUE(mBackend.init(44100, 32, RadioBackend::Buffering())); }
    void TearDown() override { mBackend.close(); }

    // Opens the address and waits until its opening has ended; the states seen, in order.
    std::vector<S32> openUntilSettled(RadioStreamId& stream, const std::string& url) {
        stream = mBackend.openStream(url.c_str());
        std::vector<S32> seen;
        // The result is not checked: after a timeout the last state seen is neither ready nor
        // failed, so the callers' comparison fails. The condition runs at least once, so seen is
        // not empty and back() is valid. States shorter than the polling interval can be missed.
        waitFor([&] {
            const S32 state = mBackend.getOpenState(stream);
            if (seen.empty() || seen.back() != state) {
                seen.push_back(state);
            }
            return state == RadioBackend::StreamReady || state == RadioBackend::StreamFailed;
        });
        return seen;
    }
    S32 play(RadioStreamId stream, Reports& reports) {
        // The channel starts paused so that both callbacks and the volume are set before sound
        // begins; unpausing comes last for that reason.
        const S32 channel = mBackend.playPaused(stream);
        mBackend.setMetadataCallback(stream, Reports::onMetadata, &reports);
        mBackend.setEndCallback(stream, Reports::onEnd, &reports);
        mBackend.setVolume(channel, 255);
        mBackend.setPaused(channel, false);
        return channel;
    }

    StreamRadioBackend mBackend;
};

} // namespace

TEST_F(StreamRadioBackendTest, AnIcyStreamBuffersPlaysTellsItsTitleAndEnds) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        // At 128 kbit/s, 0.6 s of audio is about 9,600 bytes. That is more than Metaint, so the
        // title block is sent after the first 4,096 bytes and an empty block follows the next
        // 4,096. Audio shorter than Metaint would carry no title at all.
        return icyStream(mp3Sine(0.6f, 1000.0f, 0.8f), "Test Song");
    });
    RadioStreamId stream = 0;
    const std::vector<S32> seen = openUntilSettled(stream, server.url("/live"));
    ASSERT_EQ(seen.back(), RadioBackend::StreamReady);
    // This checks that no failed or invalid state came up, not that each stage was seen, since
    // polling may skip the brief ones.
    for (S32 state : seen) {
        EXPECT_TRUE(state == RadioBackend::StreamConnecting ||
                    state == RadioBackend::StreamOpening ||
                    state == RadioBackend::StreamBuffering || state == RadioBackend::StreamReady)
            << state;
    }
    EXPECT_STREQ(mBackend.getLastServerStatus(stream), "ICY 200 OK");
    ASSERT_EQ(server.requests().size(), 1u);
    // The player has to ask for titles with this header; a station may leave them out otherwise.
    EXPECT_EQ(server.requests()[0].header("Icy-MetaData"), "1");

    Reports reports;
    const S32 channel = play(stream, reports);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(mBackend.isPlaying(channel));
    EXPECT_TRUE(waitFor([&] { return reports.has("title", "Test Song"); }));
    // 1 kHz lies in bin 1000 / (44100 / 1024) = 23.2.
    U32 peak = 0;
    // The peak index is kept between polls, but each poll compares it with the current values, so
    // it ends on the loudest bin of the present spectrum. Waiting for 0.2 passes over the silence
    // before the tone is heard.
    EXPECT_TRUE(waitFor([&] {
        const F32* spectrum = mBackend.getSpectrum();
        for (U32 bin = 0; bin < RadioBackend::SpectrumBins; ++bin) {
            if (spectrum[bin] > spectrum[peak]) {
                peak = bin;
            }
        }
        return spectrum[peak] > 0.2f;
    }));
    // One bin either way allows for the tone lying between bins and leaking into its neighbours.
    EXPECT_NEAR(S32(peak), 23, 1);
    EXPECT_TRUE(waitFor([&] { return reports.endCount() == 1; }));
    EXPECT_EQ(reports.ends[0], stream);
    EXPECT_FALSE(mBackend.isPlaying(channel));
    EXPECT_TRUE(mBackend.closeStream(stream));
    // A closed id is forgotten: closing it again reports false, and its state reads as invalid
    // rather than failed.
    EXPECT_FALSE(mBackend.closeStream(stream));
    EXPECT_EQ(mBackend.getOpenState(stream), RadioBackend::StreamInvalid);
}

TEST_F(StreamRadioBackendTest, ID3TagsOfAnHttpStreamBecomeMetadata) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.headers = {{"Content-Type", "audio/mpeg"}};
        // The tag stands directly in front of the audio, as in a tagged MP3 file. TPE1 is expected
        // as "artist" and TIT2 as "title".
        response.body =
            id3Tag({{"TPE1", "Tag Artist"}, {"TIT2", "Tag Title"}}) + mp3Sine(0.5f, 440.0f, 0.5f);
        return response;
    });
    RadioStreamId stream = 0;
    ASSERT_EQ(openUntilSettled(stream, server.url("/tagged.mp3")).back(),
              RadioBackend::StreamReady);
    Reports reports;
    play(stream, reports);
    EXPECT_TRUE(waitFor([&] { return reports.has("title", "Tag Title"); }));
    // No wait is needed here: the artist's frame comes before the title's in the tag, and the
    // title has already arrived.
    EXPECT_TRUE(reports.has("artist", "Tag Artist"));
    EXPECT_STREQ(mBackend.getLastServerStatus(stream), "HTTP/1.1 200 OK");
}

TEST_F(StreamRadioBackendTest, StreamsThatCannotPlayFail) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* serverStatus;
    };
    // One reply fails with its status, the other has a good status but 20,000 bytes without an MP3
    // frame. The server's status line must stay readable after either failure.
    const Case cases[] = {
        {"not found", 404, "missing", "HTTP/1.1 404 Not Found"},
        {"no audio in it", 200, std::string(20000, 'x'), "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing the case by reference works because the server lives only within this pass of
        // the loop.
        TestHttpServer server([&c](const TestHttpServer::Request&) {
            TestHttpServer::Response response;
            response.status = c.status;
            response.reason = c.status == 404 ? "Not Found" : "OK";
            response.body = c.body;
            return response;
        });
        RadioStreamId stream = 0;
        EXPECT_EQ(openUntilSettled(stream, server.url("/x")).back(), RadioBackend::StreamFailed);
        EXPECT_STREQ(mBackend.getLastServerStatus(stream), c.serverStatus);
        mBackend.closeStream(stream);
    }
    // No server answers at this port, so here the failure comes from connecting and not from a
    // reply.
    const unsigned short port = closedLoopbackPort();
    RadioStreamId refused = 0;
    EXPECT_EQ(openUntilSettled(refused, "http://127.0.0.1:" + std::to_string(port) + "/").back(),
              RadioBackend::StreamFailed);
    // An address that is not HTTP is turned down by openStream itself: it returns 0 and sets the
    // error, so there is no opening to wait for.
    EXPECT_EQ(mBackend.openStream("file:///etc/passwd"), 0u);
    EXPECT_EQ(mBackend.getError(), RadioBackend::FileNotFound);
    // An id that was never handed out is told apart from a failed stream, and playing it gives -1
    // instead of a channel.
    EXPECT_EQ(mBackend.getOpenState(12345), RadioBackend::StreamInvalid);
    EXPECT_EQ(mBackend.playPaused(12345), -1);
    EXPECT_EQ(mBackend.getError(), RadioBackend::InvalidParameter);
}

// An Ogg Vorbis station (libvorbisenc) on a server that never ends its reply: refused at
// once by its type, or, sent as MP3 or untyped, once the decoder has found no MP3 frame in
// its first bytes; each with the radio's "Unknown file format" and a warning saying why.
TEST_F(StreamRadioBackendTest, AStreamThatIsNotMp3FailsWithUnknownFormat) {
    std::string ogg;
    // Whole five-second files are appended until there are at least 400 KiB, giving the decoder
    // plenty of data to search.
    while (ogg.size() < 400 * 1024) {
        ogg += OggFiles::encodeSound(OggFiles::tone(2, 44100, 44100 * 5, 440.0f, 0.5f));
    }
    struct Case {
        const char* name;
        TestHttpServer::Headers headers;
        std::string rawHead;
        const char* warning;
    };
    const Case cases[] = {
        {"typed as Ogg", {{"Content-Type", "application/ogg"}}, "", "its type is application/ogg"},
        {"a SHOUTcast reply typed as Ogg", {}, "ICY 200 OK\r\ncontent-type:audio/ogg\r\n\r\n",
         "its type is audio/ogg"},
        {"typed as MP3", {{"Content-Type", "audio/mpeg"}}, "", "no MP3 frame in its first"},
        {"untyped", {}, "", "no MP3 frame in its first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server([&](const TestHttpServer::Request&) {
            TestHttpServer::Response response;
            response.headers = c.headers;
            response.rawHead = c.rawHead;
            response.body = ogg;
            // The reply stays open after its last byte, so the failure cannot come from the stream
            // ending; the player has to give up by itself.
            response.holdAfterBytes = (long long)ogg.size();
            return response;
        });
        // A new log for each case keeps the count of exactly one warning below from including
        // earlier cases.
        CapturedLog log;
        RadioStreamId stream = 0;
        EXPECT_EQ(openUntilSettled(stream, server.url("/station.ogg")).back(),
                  RadioBackend::StreamFailed);
        EXPECT_EQ(mBackend.getError(), RadioBackend::UnknownFormat);
        // The warning is awaited, since it may be logged a moment after the failed state becomes
        // visible.
        EXPECT_TRUE(waitFor([&] { return !log.containing(c.warning).empty(); }));
        EXPECT_EQ(log.containing("StreamRadioBackend: " + server.url("/station.ogg") +
                                 " is not MP3 audio: ")
                      .size(),
                  1u);
        mBackend.closeStream(stream);
        server.stop();
    }
}

TEST_F(StreamRadioBackendTest, ThirtyTwoChannelsAtMost) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = "x";
        return response;
    });
    for (S32 i = 0; i < 32; ++i) {
        // Channels are handed out in order from 0 to 31, the 32 that SetUp asked for. Each stream
        // takes its channel straight after openStream, without waiting to become ready, so a body
        // that is no audio does not matter. The next request finds none left and gets -1.
        EXPECT_EQ(mBackend.playPaused(mBackend.openStream(server.url("/s").c_str())), i);
    }
    EXPECT_EQ(mBackend.playPaused(mBackend.openStream(server.url("/s").c_str())), -1);
    EXPECT_EQ(mBackend.getError(), RadioBackend::NoFreeChannel);
}

// Stands outside the fixture, whose SetUp demands an init that succeeds.
TEST(StreamRadioBackendOutput, NoAudioDeviceFailsWithCodeThree) {
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    StreamRadioBackend backend;
    EXPECT_FALSE(backend.init(44100, 32, RadioBackend::Buffering()));
    EXPECT_EQ(backend.getError(), RadioBackend::OutputDeviceFailed);
    // Without an output there is no spectrum, so callers must be ready for a null pointer.
    EXPECT_EQ(backend.getSpectrum(), nullptr);
    // The environment belongs to the whole process, so later tests would otherwise fail to open
    // their output too.
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
}

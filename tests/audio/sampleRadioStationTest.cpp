// The sample world's radio: its station program (sampleRadioServer) serving the generated
// MP3 on 127.0.0.1, heard through the sample's client script and the platform's radio
// player, which reads the stream, decodes it into the spectrum and reports its title, and
// lets it fade out when the member leaves the zone. The station's answers to other
// requests, and its end with the program it watches.
#include "audio/fmodChannel.h"
#include "audio/fmodRadio.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "support/capturedLog.h"
#include "support/sampleWorldFiles.h"
#include "support/scriptRun.h"
#include "support/serviceProcess.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string MusicFile = SampleWorldFiles::artPath("common/art/media/sampleRadio.mp3");
const char* const Title = "Sample Radio - The sample tune";

// The station program on a port of the system's choice, watching this process.
class RadioStation {
public:
    explicit RadioStation(std::vector<std::string> extra = {}) : mProcess(words(extra)) {
        const std::string address = mProcess.address();
        mUrl = address.rfind("http://", 0) == 0 ? address : "";
        const size_t colon = mUrl.find(':', 7);
        mPort = colon == std::string::npos ? 0 : U16(std::stoi(mUrl.substr(colon + 1)));
    }

    // "http://127.0.0.1:<port>/sample", from the line the station writes first.
    const std::string& url() const { return mUrl; }
    U16 port() const { return mPort; }
    // The exit status once it has ended within the seconds; -1 when it is still running.
    int exitStatus(int seconds) { return mProcess.exitStatus(seconds); }

private:
    static std::vector<std::string> words(const std::vector<std::string>& extra) {
        std::vector<std::string> words = {
            ENV_SAMPLE_RADIO_SERVER, "--file", MusicFile, "--port", "0", "--watch",
            std::to_string(getpid())};
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    }

    ServiceProcess mProcess;
    std::string mUrl;
    U16 mPort = 0;
};

// One request to the station and the first bytes of its answer (at most limit).
std::string ask(U16 port, const std::string& request, size_t limit) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        send(socket, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        ssize_t got = 0;
        while (answer.size() < limit && (got = recv(socket, buffer, sizeof(buffer), 0)) > 0) {
            answer.append(buffer, size_t(got));
        }
    }
    close(socket);
    return answer.substr(0, limit);
}

class SampleRadio : public testing::Test {
protected:
    void SetUp() override {
        const std::string script =
            TempDir::read(SampleWorldFiles::scriptPath("common/client/media.cs"));
        ASSERT_FALSE(script.empty());
        run(script);
        fmodSetMasterVolume(1.0f); // as the program starts
    }
    void TearDown() override {
        run("cancel($Sample::radioWatch);");
        fmodShutdown();
    }
    // Radio frames, with the simulation's scheduled calls, every 10 ms until done, for at
    // most 20 s.
    static bool playFrames(const std::function<bool()>& done) {
        for (int i = 0; i < 2000; ++i) {
            fmodProcessFrame();
            Sim::advanceBy(10);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

bool spectrumMoves() {
    for (S32 band = 0; band < S32(FModSpectrumBands); ++band) {
        if (fmodGetSpectrumBand(band) > 0.0f) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST_F(SampleRadio, TheZoneTunesInToTheStationAndLeavingItFadesItOut) {
    RadioStation station;
    ASSERT_FALSE(station.url().empty());
    CapturedLog log;
    run("sampleRadioStart();");
    ASSERT_EQ(run("return $Sample::radioReady;"), "1") << "SDL's dummy output";

    Con::evaluateFormatted("clientCmdSampleRadioZone(1, 77, \"%s\");", station.url().c_str());
    EXPECT_EQ(log.containing("sample: The radio tunes in to " + station.url() + ".").size(), 1u);
    EXPECT_EQ(run("return fmodCurrentStream();"), station.url());
    ASSERT_TRUE(playFrames([] {
        return run("return fmodStateString();") == "CHANNEL_PLAYING" &&
               run("return fmodGetTitle();") == Title && spectrumMoves();
    })) << run("return fmodStateString();")
        << " \"" << run("return fmodGetTitle();") << "\"";
    EXPECT_NEAR(fmodGetEffectiveVolume(), 0.8f, 0.01f);
    ASSERT_TRUE(playFrames(
        [&] { return !log.containing(std::string("sample: On the radio: ") + Title).empty(); }));

    Con::evaluateFormatted("clientCmdSampleRadioZone(0, 77, \"%s\");", station.url().c_str());
    EXPECT_EQ(log.containing("sample: The radio fades out.").size(), 1u);
    EXPECT_EQ(run("return fmodIsTopChannelAvailable();"), "0");
    EXPECT_TRUE(playFrames([&] {
        const FModChannel* channel = fmodFindChannel(station.url().c_str());
        return channel && channel->getState() == CHANNEL_CLOSED;
    }));
}

TEST(SampleRadioStation, AnswersEachRequestAsAnInternetRadioStation) {
    RadioStation station;
    ASSERT_NE(station.port(), 0);
    const U32 metaint = 16000;
    struct Case {
        const char* name;
        std::string request;
        const char* status;
        bool stream;
        bool titles;
    };
    const Case cases[] = {
        {"titles asked", "GET /sample HTTP/1.0\r\nIcy-MetaData: 1\r\n\r\n", "HTTP/1.0 200 OK", true,
         true},
        {"no titles", "GET /sample HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.0 200 OK", true,
         false},
        {"titles refused", "GET / HTTP/1.0\r\nicy-metadata:0\r\n\r\n", "HTTP/1.0 200 OK", true,
         false},
        {"other path", "GET /other HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found", false, false},
        {"other method", "POST /sample HTTP/1.0\r\n\r\n", "HTTP/1.0 405 Method Not Allowed", false,
         false},
        {"no request", "hello\r\n\r\n", "HTTP/1.0 400 Bad Request", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = ask(station.port(), c.request, 20000);
        ASSERT_EQ(answer.compare(0, std::string(c.status).size(), c.status), 0) << answer;
        const size_t bodyAt = answer.find("\r\n\r\n") + 4;
        const std::string head = answer.substr(0, bodyAt);
        EXPECT_EQ(head.find("Content-Type: audio/mpeg") != std::string::npos, c.stream);
        EXPECT_EQ(head.find("icy-metaint: 16000") != std::string::npos, c.titles);
        if (!c.stream) {
            EXPECT_EQ(answer.size(), bodyAt) << "an answer without a body";
            continue;
        }
        // The body starts at the file's first MP3 frame; with titles, the first title block
        // follows the first metaint bytes of audio.
        const std::string body = answer.substr(bodyAt);
        ASSERT_GT(body.size(), metaint + 64);
        EXPECT_EQ(U8(body[0]), 0xFF);
        EXPECT_EQ(U8(body[1]) & 0xE0, 0xE0);
        const std::string block = std::string("StreamTitle='") + Title + "';";
        EXPECT_EQ(body.compare(metaint + 1, block.size(), block) == 0, c.titles);
        if (c.titles) {
            EXPECT_EQ(U8(body[metaint]), (block.size() + 15) / 16);
        }
    }
}

TEST(SampleRadioStation, EndsWithTheProgramItWatchesAndLeavesATakenPortAlone) {
    const pid_t watched = fork();
    if (watched == 0) {
        pause();
        _exit(0);
    }
    {
        RadioStation station({"--watch", std::to_string(watched)});
        ASSERT_NE(station.port(), 0);
        RadioStation second({"--port", std::to_string(station.port())});
        EXPECT_EQ(second.exitStatus(5), 3) << "the port is the first station's";
        EXPECT_EQ(station.exitStatus(1), -1) << "the watched program still runs";
        kill(watched, SIGKILL);
        waitpid(watched, nullptr, 0);
        EXPECT_EQ(station.exitStatus(5), 0);
    }
}

// The stream probe against replies served on 127.0.0.1: SHOUTcast "ICY 200 OK" replies and
// HTTP MP3 streams pass and give the station's data, other content types are refused with
// their error texts, and a probe that passes stops its endless stream.
#include "game/av/plsURLDecoder.h"
#include "playlistTestSupport.h"

#include "console/consoleVariables.h"
#include "support/capturedLog.h"
#include "support/curlTestSupport.h"

namespace {

// A stream that sends a little audio and then never ends.
TestHttpServer::Response endlessStream(const std::string& rawHead,
                                       const TestHttpServer::Headers& headers = {}) {
    TestHttpServer::Response response;
    response.rawHead = rawHead;
    response.headers = headers;
    response.body = std::string(100000, '\x55');
    response.holdAfterBytes = 4096;
    return response;
}

class PLSURLDecoderTest : public PlaylistTest {
protected:
    // A one-entry playlist naming the stream at /stream.
    PLSDemuxer* demuxerFor(PlaylistServer& server, const TestHttpServer::Response& stream) {
        server.serve("/stream", stream);
        server.serveText("/radio.pls", "[playlist]\nFile1=$S/stream\nTitle1=Entry Title\n",
                         "audio/x-scpls");
        return makeDemuxer<PLSDemuxer>("Probed", server.url("/radio.pls"));
    }
};

} // namespace

TEST_F(PLSURLDecoderTest, AnIcyReplyPassesWithItsStationData) {
    PlaylistServer server;
    PLSDemuxer* demuxer = demuxerFor(
        server, endlessStream("ICY 200 OK\r\nicy-notice1:<BR>Winamp<BR>\r\nicy-name:Test Radio\r\n"
                              "icy-genre:Jazz\r\nicy-url:http://home.example/\r\n"
                              "content-type:audio/mpeg\r\nicy-br:128\r\nicy-metaint:16000\r\n"
                              "icy-description:  Smooth\r\n\r\n"));
    const PlaylistCall report = runToReport(demuxer);
    EXPECT_EQ(report.callback, "onDone");
    EXPECT_EQ(report.argument, server.url("/stream"));
    const PLSIcyData& station = demuxer->getStationData();
    EXPECT_TRUE(station.isIcy);
    EXPECT_EQ(station.name, PLSText("Test Radio"));
    EXPECT_EQ(station.genre, PLSText("Jazz"));
    EXPECT_EQ(station.description, PLSText("Smooth"));
    EXPECT_EQ(station.contentType, PLSText("audio/mpeg"));
    EXPECT_EQ(station.bitrate, 128);
    EXPECT_EQ(station.metaint, 16000);
    EXPECT_EQ(station.entryAddress, server.url("/stream"));
    EXPECT_EQ(station.entryTitle, PLSText("Entry Title"));
    EXPECT_STREQ(demuxer->getHomeURL(), "http://home.example/");
    EXPECT_STREQ(demuxer->getTitle(), "Entry Title");
    // The passing probe's entry is gone, and neither transfer still runs.
    EXPECT_EQ(demuxer->getEntryCount(), 0u);
    EXPECT_EQ(listedCurlTransfers(), 0);
    // The probe asked for no stream titles.
    for (const TestHttpServer::Request& request : server.requests()) {
        EXPECT_EQ(request.header("Icy-MetaData"), "");
    }
}

TEST_F(PLSURLDecoderTest, AnHttpMp3StreamTakesTheIcyHeaders) {
    PlaylistServer server;
    PLSDemuxer* demuxer =
        demuxerFor(server, endlessStream("", {{"Content-Type", "audio/mpeg"},
                                              {"icy-name", "Header Radio"},
                                              {"icy-br", "64"},
                                              {"icy-url", "http://ignored.example/"}}));
    const PlaylistCall report = runToReport(demuxer);
    EXPECT_EQ(report.callback, "onDone");
    const PLSIcyData& station = demuxer->getStationData();
    EXPECT_FALSE(station.isIcy);
    EXPECT_EQ(station.name, PLSText("Header Radio"));
    EXPECT_EQ(station.bitrate, 64);
    EXPECT_EQ(station.metaint, -1);
    // A stream known by its content type has its own address as home page.
    EXPECT_STREQ(demuxer->getHomeURL(), server.url("/stream").c_str());
    EXPECT_EQ(listedCurlTransfers(), 0);
}

TEST_F(PLSURLDecoderTest, ARedirectedStreamIsJudgedByTheFinalReply) {
    PlaylistServer server;
    TestHttpServer::Response redirect = redirectTo("/stream");
    redirect.headers.emplace_back("Content-Type", "text/html");
    server.serve("/moved", redirect);
    server.serve("/stream", endlessStream("", {{"Content-Type", "audio/mpeg"}}));
    server.serveText("/radio.pls", "[playlist]\nFile1=$S/moved\n", "audio/x-scpls");
    PLSDemuxer* demuxer = makeDemuxer<PLSDemuxer>("Redirected", server.url("/radio.pls"));
    EXPECT_EQ(runToReport(demuxer).callback, "onDone");
}

TEST_F(PLSURLDecoderTest, OtherRepliesAreRefused) {
    struct Case {
        const char* name;
        TestHttpServer::Response stream;
        const char* errorText;
    };
    TestHttpServer::Response page;
    page.headers = {{"Content-Type", "text/html"}};
    page.body = "<html>icy-name: not a station</html>";
    TestHttpServer::Response missing;
    missing.status = 404;
    missing.reason = "Not Found";
    const Case cases[] = {
        {"an ICY AAC stream",
         endlessStream("ICY 200 OK\r\nicy-name:AAC\r\ncontent-type:audio/aacp\r\n\r\n"),
         "Unsupported SHOUTcast content."},
        {"an HTML page", page, "Not a SHOUTcast stream."},
        {"an HTTP AAC stream", endlessStream("", {{"Content-Type", "audio/aac"}}),
         "Not a SHOUTcast stream."},
        {"a missing stream", missing, "Not a SHOUTcast stream."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistServer server;
        PLSDemuxer* demuxer = demuxerFor(server, c.stream);
        EXPECT_EQ(runToReport(demuxer).callback, "onError");
        EXPECT_STREQ(demuxer->getErrorBuffer(), c.errorText);
        EXPECT_EQ(listedCurlTransfers(), 0);
        demuxer->deleteSelf();
    }
}

// Station addresses can carry session tokens in their queries: the refusal's log line
// names the stream without them.
TEST_F(PLSURLDecoderTest, ARefusalLogsTheStreamWithoutItsQuery) {
    PlaylistServer server;
    TestHttpServer::Response page;
    page.headers = {{"Content-Type", "text/html"}};
    server.serve("/stream", page);
    server.serveText("/radio.pls", "[playlist]\nFile1=$S/stream?session=hidden\n", "audio/x-scpls");
    CapturedLog log;
    PLSDemuxer* demuxer = makeDemuxer<PLSDemuxer>("Tokened", server.url("/radio.pls"));
    EXPECT_EQ(runToReport(demuxer).callback, "onError");
    EXPECT_FALSE(log.containing("Not a SHOUTcast stream http").empty());
    EXPECT_TRUE(log.containing("hidden").empty());
    demuxer->deleteSelf();
}

// An unreachable first entry is refused like a stream that is no station; the second
// entry is not tried.
TEST_F(PLSURLDecoderTest, AnUnreachableEntryIsRefused) {
    PlaylistServer server;
    server.serve("/stream", endlessStream("", {{"Content-Type", "audio/mpeg"}}));
    server.serveText("/radio.pls",
                     "[playlist]\nFile1=http://127.0.0.1:" + std::to_string(closedLoopbackPort()) +
                         "/gone\nFile2=$S/stream\n",
                     "audio/x-scpls");
    PLSDemuxer* demuxer = makeDemuxer<PLSDemuxer>("Unreachable", server.url("/radio.pls"));
    EXPECT_EQ(runToReport(demuxer).callback, "onError");
    EXPECT_STREQ(demuxer->getErrorBuffer(), "Not a SHOUTcast stream.");
    EXPECT_EQ(demuxer->getEntryCount(), 2u);
}

// Script may delete the demuxer in its callback while the probe that called is running,
// or while its own playlist is being read.
TEST_F(PLSURLDecoderTest, ADemuxerDeletedInItsCallbackTakesItsProbesAlong) {
    struct Case {
        const char* name;
        const char* playlist;
    };
    const Case cases[] = {
        {"deleted in onDone", "[playlist]\nFile1=$S/stream\n"},
        {"deleted in onError of its playlist", "[playlist]\n"},
        {"deleted in onError of its probe", "[playlist]\nFile1=$S/page\n"},
    };
    Con::setVariableValue("AvTest::DeleteOnReport", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistServer server;
        server.serve("/stream", endlessStream("", {{"Content-Type", "audio/mpeg"}}));
        server.serveText("/radio.pls", c.playlist, "audio/x-scpls");
        SimObjectPtr<PLSDemuxer> demuxer(
            makeDemuxer<PLSDemuxer>("DeletingReader", server.url("/radio.pls")));
        ASSERT_TRUE(demuxer->start());
        EXPECT_TRUE(pumpUntil([&] { return demuxer.isNull(); }));
        EXPECT_TRUE(pumpUntil([&] { return listedCurlTransfers() == 0; }));
    }
    Con::setVariableValue("AvTest::DeleteOnReport", "");
}

// The FFmpeg screen given video-site pages, with the site, its feed and the link service
// served on 127.0.0.1: a video page is read, resolved and played with the entry's data in
// the player; a resolved address is checked like any media name; a racy entry is refused;
// a reply without an address falls back to the link service; a playlist is read ten
// entries a page, plays its first entry and, after a stop, the next one without reading
// the list again.
#include "ffmpegFixtures.h"
#include "mediaTestSupport.h"
#include "playlistTestSupport.h"
#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "core/stringTable.h"
#include "game/av/avConsumer.h"
#include "game/av/avProducer.h"
#include "game/av/ffmpegTexture.h"
#include "game/av/ytVideoInfo.h"
#include "game/net/curlManager.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Runs the whole way from a page address to a playing clip against one local server. SetUp points
// the four static address bases at that server and writes a short clip; a test then registers the
// replies for its video ids, creates a ghost screen and pumps until a script callback has recorded
// onLoad or onError. What was traced, logged and requested from the server tells which way the
// screen took. The bases are shared by the whole process, so TearDown puts them back, after the
// producer and the transfers are shut down.
typedef std::vector<std::string> Steps;

const char* const SiteCallbacks =
    "function FFMPEGRenderer::onLoad(%this) { avScreenRecord(\"onLoad\"); }"
    "function FFMPEGRenderer::onError(%this) { avScreenRecord(\"onError\"); }";

bool siteTraced(const char* step) {
    const Steps steps = tracedSteps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
}

// The statics keep a bare pointer; the string table holds the text after the temporary string from
// url() is gone.
StringTableEntry interned(const std::string& text) {
    return internString(text.c_str(), true);
}

class YTSiteFlowTest : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        CURLManager::init();
        AVProducer::init();
        Con::evaluateScript(SiteCallbacks, false, nullptr);
        clearTrace();
        // TearDown restores by index, so the order here and there must match.
        mSaved = {FFMPEGTexture::smVideoSiteBase, YTVideoInfo::smFeedBase,
                  YTVideoInfo::smLinkServicePrefix, YTVideoInfo::smProxyBase};
        FFMPEGTexture::smVideoSiteBase = interned(mServer.url(""));
        YTVideoInfo::smFeedBase = interned(mServer.url("/feed"));
        YTVideoInfo::smLinkServicePrefix = interned(mServer.url("/link?u="));
        YTVideoInfo::smProxyBase = interned(mServer.url("/proxy"));
        FFmpegClip clip;
        clip.frames.assign(4, FFmpegRed);
        ASSERT_TRUE(writeFFmpegClip(clipPath(), clip));
    }
    void TearDown() override {
        pumpUntil([] { return AVConsumer::instance().isIdle(); });
        AVProducer::shutdown();
        Sim::advanceBy(0);
        CURLManager::shutdown();
        FFMPEGTexture::smVideoSiteBase = mSaved[0];
        YTVideoInfo::smFeedBase = mSaved[1];
        YTVideoInfo::smLinkServicePrefix = mSaved[2];
        YTVideoInfo::smProxyBase = mSaved[3];
        unsetenv("SDL_AUDIODRIVER");
        ScreenDrawTest::TearDown();
    }
    // In the working folder, where local media may lie.
    static std::string clipPath() { return "clip.nut"; }
    // Gives up after 30 s of real time: under a loaded sanitizer run decoding alone can
    // take seconds.
    template <class Done>
    bool pumpUntil(Done done) {
        // Unsigned subtraction keeps the limit right when the millisecond counter wraps: from
        // 4,294,967,290 to 10 is 16 ms.
        const U32 start = getRealMilliseconds();
        U32 last = start;
        while (last - start < 30000) {
            if (done()) {
                return true;
            }
            // One turn lets transfers deliver, moves the simulation on by the real time passed,
            // then lets the producer handle a frame; the sleep leaves the processor to other
            // threads.
            CURLManager::flushAll();
            const U32 now = getRealMilliseconds();
            Sim::advanceBy(now - last);
            last = now;
            AVProducer::processFrame();
            sleepMs(1);
        }
        return done();
    }
    FFMPEGRenderer* newScreen(const std::string& page) {
        FFMPEGRenderer* screen = new FFMPEGRenderer;
        screen->setNetFlags(NetObject::IsGhost);
        screen->setMediaFileName(page.c_str());
        screen->mLoop = false;
        EXPECT_TRUE(screen->addToSim());
        return screen;
    }
    // A video's feed entry; extra goes inside "entry".
    void serveEntry(const std::string& id, const std::string& extra) {
        // The id inside repeats the address the reader asks for, smFeedBase plus
        // /feeds/api/videos/ and the id; an entry with another id would be refused.
        mServer.serveText("/feed/feeds/api/videos/" + id,
                          "<?xml version='1.0'?><entry><id>" +
                              mServer.url("/feed/feeds/api/videos/" + id) + "</id>" + extra +
                              "</entry>",
                          "application/atom+xml");
    }
    void serveInfo(const std::string& id, const std::string& reply) {
        mServer.serveText("/get_video_info?video_id=" + id, reply, "text/plain");
    }
    bool requested(const std::string& target) const {
        for (const TestHttpServer::Request& request : mServer.requests()) {
            if (request.target == target) {
                return true;
            }
        }
        return false;
    }

    PlaylistServer mServer;
    std::vector<StringTableEntry> mSaved;
};

} // namespace

TEST_F(YTSiteFlowTest, AVideoPageIsReadResolvedAndPlayed) {
    serveEntry("vid", "<title>Plain</title><media:group><media:title>Clip Title</media:title>"
                      "<media:description>About it</media:description>"
                      "<yt:duration seconds='42'/></media:group>");
    // Decoded, the map offers format 18 at /none and format 34 at clip.nut. 34 goes before 18, so
    // reaching onLoad shows that the second was opened.
    serveInfo("vid", "status=ok&fmt_url_map=18%7C%2Fnone%2C34%7C" + clipPath());
    const std::string page = mServer.url("/watch?v=vid");
    FFMPEGRenderer* screen = newScreen(page);
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return siteTraced("onLoad") || siteTraced("onError"); }));
    EXPECT_EQ(tracedSteps(), Steps{"onLoad"});
    // The entry's title lands in the artist field, its description in the title and the page's
    // address in the album.
    EXPECT_STREQ(screen->mArtist, "Clip Title");
    EXPECT_STREQ(screen->mTitle, "About it");
    EXPECT_STREQ(screen->mAlbum, page.c_str());
    EXPECT_EQ(screen->texture()->getPlaylistSize(), 1);
    EXPECT_FALSE(requested("/link?u=" + page));
    screen->deleteSelf();
}

// A stream address from the site's reply passes the same check as any media name: one
// that would make FFmpeg open more than a media file fails the screen unopened.
TEST_F(YTSiteFlowTest, AResolvedAddressIsCheckedLikeAnyMediaName) {
    TempDir elsewhere;
    const std::string away = elsewhere.file("away.nut");
    FFmpegClip clip;
    clip.frames.assign(4, FFmpegRed);
    ASSERT_TRUE(writeFFmpegClip(away, clip));
    const std::string addresses[] = {"concat:" + clipPath(), away, "file:" + away, "pipe:0",
                                     "tcp://127.0.0.1:1/?http://"};
    int video = 0;
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        const std::string id = "r" + std::to_string(video++);
        serveEntry(id, "<title>Tricked</title>");
        serveInfo(id, "fmt_url_map=34%7C" + address);
        CapturedLog log;
        clearTrace();
        FFMPEGRenderer* screen = newScreen(mServer.url("/watch?v=" + id));
        screen->load();
        ASSERT_TRUE(pumpUntil([] { return siteTraced("onLoad") || siteTraced("onError"); }));
        EXPECT_EQ(tracedSteps(), Steps{"onError"});
        // The log line sets a refusal apart from an attempt to open that failed, which would end
        // in onError too.
        EXPECT_EQ(log.containing("FFMPEGObject: Refused media address " + address).size(), 1u);
        screen->deleteSelf();
    }
}

TEST_F(YTSiteFlowTest, ARacyEntryIsRefused) {
    CapturedLog log;
    serveEntry("racy", "<yt:racy/>");
    // The reply offers a clip that would play, so the error can come from the entry alone; further
    // down, the missing request shows that the reply was not even asked for.
    serveInfo("racy", "fmt_url_map=34%7C" + clipPath());
    FFMPEGRenderer* screen = newScreen(mServer.url("/watch?v=racy"));
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return siteTraced("onError") || siteTraced("onLoad"); }));
    EXPECT_EQ(tracedSteps(), Steps{"onError"});
    EXPECT_EQ(log.containing("We don't allow racy material").size(), 1u);
    EXPECT_FALSE(requested("/get_video_info?video_id=racy"));
    screen->deleteSelf();
}

// A missing entry does not stop the video; without an address in the stream information
// the link service is asked.
TEST_F(YTSiteFlowTest, AReplyWithoutAnAddressFallsBackToTheLinkService) {
    TestHttpServer::Response missing;
    missing.status = 404;
    missing.reason = "Not Found";
    mServer.serve("/feed/feeds/api/videos/lost", missing);
    serveInfo("lost", "status=fail&reason=gone");
    const std::string page = mServer.url("/watch?v=lost");
    FFMPEGRenderer* screen = newScreen(page);
    screen->load();
    // The request is awaited first, then the end of the load. Either callback will do, since the
    // test settles which addresses are asked and not what the link service's answer leads to.
    ASSERT_TRUE(pumpUntil([&] { return requested("/link?u=" + page); }));
    ASSERT_TRUE(pumpUntil([] { return siteTraced("onError") || siteTraced("onLoad"); }));
    EXPECT_TRUE(requested("/feed/feeds/api/videos/lost"));
    EXPECT_TRUE(requested("/get_video_info?video_id=lost"));
    screen->deleteSelf();
}

TEST_F(YTSiteFlowTest, APlaylistIsReadInPagesOnceAndPlaysItsEntries) {
    serveEntry("first", "<title>First</title>");
    serveInfo("first", "fmt_url_map=5%7C" + clipPath());
    const char* const list = "/feed/feeds/api/playlists/PL?start-index=";
    int video = 0;
    // The 23 videos fall on the pages as 10, 10, 3 and 0: start 1 holds videos 0 to 9, 11 holds 10
    // to 19, 21 holds 20 to 22 and 31 is left empty. The page of three does not end the reading;
    // the check below expects the request for 31 as well.
    for (int start : {1, 11, 21, 31}) {
        std::string feed = "<feed><title>List</title>";
        for (int i = 0; i < 10 && video < 23 && start < 31; ++i, ++video) {
            const std::string id = video == 0 ? "first" : "v" + std::to_string(video);
            // Positions count from 1, as the page reader leaves out an entry at position 0.
            feed += "<entry><yt:position>" + std::to_string(video + 1) +
                    "</yt:position><media:group><media:player url='" +
                    mServer.url("/watch?v=" + id) + "'/></media:group></entry>";
        }
        mServer.serveText(list + std::to_string(start) + "&max-results=10", feed + "</feed>",
                          "application/atom+xml");
    }
    FFMPEGRenderer* screen = newScreen(mServer.url("/view_play_list?p=PL"));
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return siteTraced("onLoad") || siteTraced("onError"); }));
    EXPECT_EQ(tracedSteps(), Steps{"onLoad"});
    EXPECT_EQ(screen->texture()->getPlaylistSize(), 23);
    EXPECT_EQ(screen->texture()->getPlayIndex(), 0);
    EXPECT_STREQ(screen->mArtist, "First");
    for (const char* start : {"1", "11", "21", "31"}) {
        EXPECT_TRUE(requested(std::string(list) + start + "&max-results=10")) << start;
    }
    // The reader survives the stop: the next entry plays without reading the list again.
    serveEntry("v1", "<title>Second</title>");
    serveInfo("v1", "fmt_url_map=5%7C" + clipPath());
    // Counted before the stop, so that a request made by the stop itself would show too.
    const size_t requestsBefore = mServer.requests().size();
    screen->stop();
    FFMPEGTexture* texture = static_cast<FFMPEGTexture*>(screen->texture());
    // The stop may need some frames; loading again waits for the state in which the list is kept.
    ASSERT_TRUE(pumpUntil([&] { return texture->getSourceState() == FFMPEGTexture::SourcePlaylist; }));
    EXPECT_EQ(screen->texture()->getPlaylistSize(), 23);
    clearTrace();
    screen->texture()->setNextPlayIndex(1);
    screen->load();
    ASSERT_TRUE(pumpUntil([] { return siteTraced("onLoad") || siteTraced("onError"); }));
    EXPECT_EQ(tracedSteps(), Steps{"onLoad"});
    EXPECT_STREQ(screen->mArtist, "Second");
    EXPECT_EQ(screen->texture()->getPlayIndex(), 1);
    const std::vector<TestHttpServer::Request> requests = mServer.requests();
    // The two new requests are for the entry and the stream information of v1; reading the list
    // again would add at least one more.
    ASSERT_EQ(requests.size(), requestsBefore + 2);
    EXPECT_EQ(requests[requestsBefore].target, "/feed/feeds/api/videos/v1");
    screen->deleteSelf();
}

// A texture download over real HTTP on 127.0.0.1: the ".png" address answers 404, so its
// error page is not kept, and the ".jpg" address delivers the file into "dc/cache".
#include "game/net/textureTransfer.h"

#include "core/resManager.h"
#include "netTestSupport.h"
#include "support/workingFolder.h"

#include <filesystem>

namespace {

// The callback is a plain function with no access to the fixture, so the delivered paths are kept
// at namespace scope. SetUp() empties the list, or a path from an earlier test would end the wait
// at once.
std::vector<std::string> gDelivered;

void recordDelivery(TextureHandle*, const DownloadResult& result) {
    gDelivered.push_back(result.localFile);
}

class TextureTransferTest : public CurlTest {
protected:
    void SetUp() override {
        CurlTest::SetUp();
        ResManager::create(false);
        gDelivered.clear();
        // Names other tests of the program left queued would start too.
        TextureDownloader::instance()->purge();
    }
    void TearDown() override {
        // Downloads are switched off before the queue is purged, and both happen while the
        // resource manager still exists.
        TextureDownloader::instance()->setAllowDownloads(false);
        TextureDownloader::instance()->purge();
        ResManager::destroy();
        CurlTest::TearDown();
    }

    // As a member it is constructed before SetUp() and destroyed after TearDown(), so the relative
    // "dc/cache" lies inside it for the whole test.
    WorkingFolder mWorking;
};

} // namespace

TEST_F(TextureTransferTest, AnErrorPageIsNotKeptAndTheOtherExtensionArrives) {
    TestHttpServer server([](const TestHttpServer::Request& request) {
        TestHttpServer::Response response;
        // The length check comes first because size() - 4 would wrap around on a shorter target.
        if (request.target.size() > 4 &&
            request.target.substr(request.target.size() - 4) == ".jpg") {
            response.body = "JPEGDATA";
        } else {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "<html>no such file</html>";
        }
        return response;
    });
    TextureDownloader* downloader = TextureDownloader::instance();
    downloader->setHost(server.url("").c_str());
    downloader->setAllowDownloads(true);
    // Only a non-null value is needed here: the test never dereferences it and recordDelivery()
    // ignores it.
    TextureHandle* const handle = reinterpret_cast<TextureHandle*>(16);
    ASSERT_TRUE(downloader->queueRequest("net/Deep Rock/slab", handle, recordDelivery,
                                         TextureLoadProperties(), true));
    // Each round also moves simulation time by one, so that work queued as simulation events gets
    // its turn between flushes.
    ASSERT_TRUE(pumpUntil([] {
        Sim::advanceBy(1);
        return !gDelivered.empty();
    }));
    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The blank is sent as %20, while the local path checked below keeps it as a blank.
    EXPECT_EQ(requests[0].target, "/packages/net/Deep%20Rock/slab.png");
    EXPECT_EQ(requests[1].target, "/packages/net/Deep%20Rock/slab.jpg");
    EXPECT_EQ(requests[1].header("Accept-Encoding").find("deflate"), 0u);
    EXPECT_EQ(gDelivered, std::vector<std::string>{"dc/cache/net/Deep Rock/slab.jpg"});
    EXPECT_EQ(TempDir::read(mWorking.folder().file("dc/cache/net/Deep Rock/slab.jpg")), "JPEGDATA");
    EXPECT_FALSE(
        std::filesystem::exists(mWorking.folder().file("dc/cache/net/Deep Rock/slab.png")));
    EXPECT_NE(ResManager::get()->findEntry("dc/cache/net/Deep Rock/slab.jpg"), nullptr);
    // One 404 does not make the name missing as long as the other extension arrives.
    EXPECT_FALSE(downloader->isMissing("net/deep rock/slab"));
}

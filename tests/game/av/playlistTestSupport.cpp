// The playlist test fixture.
#include "playlistTestSupport.h"

#include "console/simEvent.h"
#include "game/net/curlManager.h"
#include "platform/platformTime.h"

#include <chrono>

PlaylistServer::PlaylistServer()
    : mServer([this](const TestHttpServer::Request& request) { return reply(request); }) {}

// Serving a path a second time replaces its reply; the lock lets a test do so while the server is
// answering.
void PlaylistServer::serve(const std::string& path, const TestHttpServer::Response& response) {
    std::lock_guard<std::mutex> lock(mMutex);
    mPaths[path] = response;
}

void PlaylistServer::serveText(const std::string& path, const std::string& body,
                               const std::string& type) {
    TestHttpServer::Response response;
    response.headers = {{"Content-Type", type}};
    response.body = body;
    serve(path, response);
}

// The search goes on behind the address just inserted, so inserted text is never searched again.
// With a base of 21 characters and "$S" found at 6, the next search starts at 27.
std::string PlaylistServer::expand(std::string text) const {
    const std::string base = mServer.url("");
    for (std::string::size_type at = text.find("$S"); at != std::string::npos;
         at = text.find("$S", at + base.size())) {
        text.replace(at, 2, base);
    }
    return text;
}

TestHttpServer::Response PlaylistServer::reply(const TestHttpServer::Request& request) {
    TestHttpServer::Response response;
    {
        // The lock covers just the lookup and the copy. Expansion then works on the copy, so the
        // stored reply keeps its "$S" and can be served again.
        std::lock_guard<std::mutex> lock(mMutex);
        auto found = mPaths.find(request.target);
        if (found == mPaths.end()) {
            response.headers = {{"Content-Type", "text/html"}};
            response.body = "<html><body>No stream here</body></html>";
            return response;
        }
        response = found->second;
    }
    response.body = expand(response.body);
    return response;
}

void PlaylistTest::SetUp() {
    playlistCalls().clear();
    CURLManager::init();
}

void PlaylistTest::TearDown() {
    // Tests may have deleted their demuxers already, which leaves the pointers null. The remaining
    // ones are deleted while the HTTP manager still exists, hence before its shutdown.
    for (SimObjectPtr<PLSDemuxer>& demuxer : mDemuxers) {
        if (!demuxer.isNull()) {
            static_cast<PLSDemuxer*>(demuxer)->deleteSelf();
        }
    }
    Sim::advanceBy(0);
    CURLManager::shutdown();
}

// The condition is tested before the first frame, so one that already holds costs no time. The
// steady clock keeps the limit independent of changes to the system time.
bool PlaylistTest::pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        CURLManager::flushAll();
        Sim::advanceBy(0);
        sleepMs(2);
    }
    return true;
}

PlaylistCall PlaylistTest::runToReport(PLSDemuxer* demuxer) {
    // The name is copied before the start because a callback may delete the demuxer; from then on
    // the reports are matched by name and the pointer is not used again.
    const std::string name = demuxer->getObjectName();
    playlistCalls().clear();
    EXPECT_TRUE(demuxer->start());
    EXPECT_TRUE(pumpUntil([&] { return !callsOf(name).empty(); }));
    // A few more frames show a second report, had there been one.
    for (int frame = 0; frame < 5; ++frame) {
        CURLManager::flushAll();
        Sim::advanceBy(0);
        sleepMs(2);
    }
    const std::vector<PlaylistCall> calls = callsOf(name);
    // Two reports give the same empty call as none, so a caller that checks the callback's name
    // fails in both cases.
    return calls.size() == 1 ? calls[0] : PlaylistCall();
}

std::vector<PlaylistCall> PlaylistTest::callsOf(const std::string& object) const {
    std::vector<PlaylistCall> calls;
    for (const PlaylistCall& call : playlistCalls()) {
        if (call.object == object) {
            calls.push_back(call);
        }
    }
    return calls;
}

// What the playlist tests share: the record of the demuxers' script callbacks and a
// fixture that runs the HTTP worker and plays the main loop's frames.
#pragma once

#include "console/simObjectPtr.h"
#include "game/av/plsDemuxer.h"
#include "support/testHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct PlaylistCall {
    std::string object;
    std::string callback; // "onDone" or "onError"
    std::string argument;
};

std::vector<PlaylistCall>& playlistCalls();

// A test server answering each path with the reply set for it, "$S" in a body replaced
// by the server's own address; other paths answer an HTML page, which is no stream.
class PlaylistServer {
public:
    PlaylistServer();

    void serve(const std::string& path, const TestHttpServer::Response& response);
    // A reply of that content type.
    void serveText(const std::string& path, const std::string& body, const std::string& type);
    std::string url(const std::string& path) const { return mServer.url(path); }
    // "$S" replaced by the address.
    std::string expand(std::string text) const;
    std::vector<TestHttpServer::Request> requests() const { return mServer.requests(); }

private:
    TestHttpServer::Response reply(const TestHttpServer::Request& request);

    mutable std::mutex mMutex;
    std::map<std::string, TestHttpServer::Response> mPaths;
    TestHttpServer mServer; // last: it answers from the members above
};

class PlaylistTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A registered demuxer of class T fetching the address; deleted at the end of the test
    // when still there.
    template <class T> T* makeDemuxer(const char* name, const std::string& address) {
        T* demuxer = new T;
        EXPECT_TRUE(demuxer->addToSimNamed(name));
        demuxer->setURL(address.c_str());
        mDemuxers.push_back(SimObjectPtr<PLSDemuxer>(demuxer));
        return demuxer;
    }

    // Frames of HTTP delivery and simulation events every 2 ms until done() holds; false
    // after 10 s.
    bool pumpUntil(const std::function<bool()>& done);
    // Forgets the calls recorded so far, starts the demuxer and plays frames until it
    // reported; its one report, or an empty call when there was none or more than one.
    PlaylistCall runToReport(PLSDemuxer* demuxer);
    std::vector<PlaylistCall> callsOf(const std::string& object) const;

private:
    std::vector<SimObjectPtr<PLSDemuxer>> mDemuxers;
};

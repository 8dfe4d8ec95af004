// The download stream on a real transfer: nothing readable while it pre-buffers, reads
// that keep every byte across compactions, a bad status, and short downloads.
#include "core/curlStream.h"

#include "netTestSupport.h"
#include "support/capturedLog.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

U8 patternByte(std::size_t at) {
    return U8((at * 7 + at / 251) & 0xFF);
}

std::string patternBody(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t at = 0; at < size; ++at) {
        body[at] = char(patternByte(at));
    }
    return body;
}

// A gate the server's reply waits at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;

    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

} // namespace

class CurlStreamTest : public CurlTest {
protected:
    void SetUp() override {
        CurlTest::SetUp();
        stream.setReadyNotification([](void* count) { ++*static_cast<std::atomic<int>*>(count); },
                                    &readyCalls);
        stream.setFailureNotification([](void* count) { ++*static_cast<std::atomic<int>*>(count); },
                                      &failureCalls);
    }
    void TearDown() override {
        stream.close();
        CurlTest::TearDown();
    }

    // Reads count bytes and checks them against the pattern from offset.
    bool readPattern(std::size_t offset, U32 count) {
        std::vector<U8> bytes(count);
        if (!stream.readBytes(count, bytes.data())) {
            return false;
        }
        for (U32 i = 0; i < count; ++i) {
            if (bytes[i] != patternByte(offset + i)) {
                ADD_FAILURE() << "byte " << offset + i << " differs";
                return false;
            }
        }
        return true;
    }

    CURLStream stream;
    std::atomic<int> readyCalls{0};
    std::atomic<int> failureCalls{0};
};

TEST_F(CurlStreamTest, AMegabyteSentSlowlyIsReadWholeAcrossCompactions) {
    const std::size_t total = 1u << 20;
    Gate gate;
    TestHttpServer server([&](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = patternBody(total);
        response.pauseAfterBytes = 100000;
        response.pause = [&] { gate.wait(); };
        return response;
    });
    ASSERT_TRUE(stream.open(server.url("/video.ogv").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return stream.receivedBytes() >= 100000; }));
    {
        CapturedLog log;
        U8 byte = 0;
        EXPECT_FALSE(stream.readBytes(1, &byte));
        EXPECT_EQ(log.containing("CURLStream::_read: error in read1").size(), 1u);
    }
    EXPECT_EQ(stream.streamStatus(), IoStatus::Closed);
    EXPECT_EQ(readyCalls.load(), 0);

    gate.release();
    ASSERT_TRUE(pumpUntil([&] { return stream.receivedBytes() == total; }));
    EXPECT_EQ(stream.streamStatus(), IoStatus::Ok);
    EXPECT_EQ(readyCalls.load(), 1);
    EXPECT_EQ(stream.tell(), 0u);

    const U32 step = 4096;
    std::size_t offset = 0;
    while (total - offset > step) {
        ASSERT_TRUE(readPattern(offset, step)) << "at " << offset;
        offset += step;
    }
    U8 byte = 0;
    EXPECT_FALSE(stream.readBytes(U32(total - offset) + 1, &byte)) << "more than is left";
    ASSERT_TRUE(readPattern(offset, U32(total - offset))) << "the exact rest";
    EXPECT_EQ(stream.size(), 0u) << "an exact read empties the buffer";
    EXPECT_FALSE(stream.readBytes(1, &byte));
    EXPECT_EQ(failureCalls.load(), 0);
}

TEST_F(CurlStreamTest, ANotFoundReplyFailsTheStream) {
    TestHttpServer server(replyWith(std::string(400000, 'e'), 404, "Not Found"));
    ASSERT_TRUE(stream.open(server.url("/missing.ogv").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return failureCalls.load() > 0; }));
    EXPECT_EQ(stream.streamStatus(), IoStatus::IoError);
    CapturedLog log;
    U8 byte = 0;
    EXPECT_FALSE(stream.readBytes(1, &byte));
    EXPECT_EQ(log.containing("CURLStream::_read: error in read1").size(), 1u);
    EXPECT_FALSE(stream.supports(Stream::StreamWrite));
}

TEST_F(CurlStreamTest, AShortDownloadThatEndsWellIsReadableWhole) {
    const std::size_t total = 200000;
    TestHttpServer server(replyWith(patternBody(total)));
    ASSERT_TRUE(stream.open(server.url("/short.ogv").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return readyCalls.load() > 0; }));
    EXPECT_EQ(stream.streamStatus(), IoStatus::Ok);
    EXPECT_EQ(stream.size(), total);
    EXPECT_TRUE(stream.supports(Stream::StreamRead));
    EXPECT_TRUE(readPattern(0, U32(total)));
    EXPECT_EQ(failureCalls.load(), 0);
    EXPECT_FALSE(stream.open(server.url("/again.ogv").c_str())) << "one transfer at a time";
}

TEST_F(CurlStreamTest, AFailedConnectionNotifiesTheFailure) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x";
    ASSERT_TRUE(stream.open(url.c_str()));
    ASSERT_TRUE(pumpUntil([&] { return failureCalls.load() > 0; }));
    EXPECT_EQ(readyCalls.load(), 0);
    CapturedLog log;
    U8 byte = 0;
    EXPECT_FALSE(stream.readBytes(1, &byte));
    EXPECT_EQ(log.containing("CURLStream::_read: error in read1").size(), 1u);
}

// The manager's shutdown deletes the running transfer; the stream then closes without
// touching it again.
TEST_F(CurlStreamTest, AStreamOutlivesTheShutdownOfItsTransfer) {
    TestHttpServer server(neverEnding());
    ASSERT_TRUE(stream.open(server.url("/endless.ogv").c_str()));
    ASSERT_TRUE(pumpUntil([&] { return stream.receivedBytes() > 0; }));
    CURLManager::shutdown();
    U8 byte = 0;
    EXPECT_FALSE(stream.readBytes(1, &byte));
    stream.close();
    EXPECT_EQ(stream.streamStatus(), IoStatus::Closed);
    CURLManager::init();
}

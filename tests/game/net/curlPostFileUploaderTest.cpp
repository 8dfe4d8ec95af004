// The file uploaders: the form that reaches the server, one file part per start, uploads
// that did not arrive whole ending in "onError", the start refusals, and the buffer
// uploader that never starts.
#include "game/net/curlPostFileUploader.h"

#include "game/net/curlPostBufferUploader.h"
#include "netTestSupport.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

TEST_F(CurlTest, TheFormCarriesKeyValuesAndTheFileOncePerStart) {
    TempDir folder;
    const std::string contents = "FILE-CONTENTS-" + std::string(3000, 'f');
    const std::string path = folder.write("shots/picture.png", contents);
    TestHttpServer server(replyWith(""));
    CURLPostFileUploader* upload = make<CURLPostFileUploader>("Upload");
    upload->setURL(server.url("/upload").c_str(), true);
    ASSERT_TRUE(upload->setUploadFile("image", path.c_str()));
    ASSERT_TRUE(upload->setKeyValue("user", "member"));
    ASSERT_TRUE(upload->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Upload"); }));
    ASSERT_TRUE(upload->start());
    ASSERT_TRUE(pumpUntil([&] { return callsOf("Upload").size() == 2; }));

    EXPECT_EQ(callbackNames("Upload"), (std::vector<std::string>{"onDone", "onDone"}));
    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const TestHttpServer::Request& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type").find("multipart/form-data; boundary="), 0u);
        EXPECT_EQ(occurrences(request.body, contents), 1u);
        EXPECT_EQ(occurrences(request.body, "name=\"image\"; filename=\"picture.png\""), 1u);
        EXPECT_EQ(occurrences(request.body, "name=\"user\"\r\n\r\nmember\r\n"), 1u);
        EXPECT_LT(request.body.find("name=\"user\""), request.body.find("name=\"image\""));
    }
}

TEST_F(CurlTest, AnUploadThatDidNotArriveWholeEndsInOnError) {
    TempDir folder;
    struct Case {
        const char* name;
        std::size_t fileBytes;
        long long serverReadsBytes;
        bool libcurlSucceeds; // the server's early reply may also end the send in an error
    };
    const Case cases[] = {
        {"RefusedBody", 2u << 20, 0, true},
        {"HalfRead", 32u << 20, 16ll << 20, false},
        {"EmptyFile", 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            folder.write(std::string(c.name) + ".bin", std::string(c.fileBytes, 'u'));
        TestHttpServer server(replyWith(""));
        server.limitBodyBytes(c.serverReadsBytes);
        CURLPostFileUploader* upload = make<CURLPostFileUploader>(c.name);
        upload->setURL(server.url("/upload").c_str(), true);
        upload->setUploadFile("file", path.c_str());
        ASSERT_TRUE(upload->start());
        ASSERT_TRUE(pumpUntil([&] { return completed(c.name); }));
        EXPECT_EQ(callbackNames(c.name), (std::vector<std::string>{"onError"}));
        if (c.libcurlSucceeds) {
            EXPECT_EQ(callsOf(c.name).back().arguments,
                      (std::vector<std::string>{"0", "CURLE_OK"}));
        }
    }
}

TEST_F(CurlTest, AnUploaderWithoutItsPartsRefusesToStart) {
    TempDir folder;
    const std::string path = folder.write("present.txt", "here");
    struct Case {
        const char* name;
        const char* field;
        std::string file;
        bool withURL;
        const char* warning;
    };
    const char* const missingParts = "Make sure you have a local filename, foreign url";
    const Case cases[] = {
        {"NoFile", "file", "", true, missingParts},
        {"NoField", "", path, true, missingParts},
        {"NoURL", "file", path, false, missingParts},
        {"Unreadable", "file", folder.file("absent.txt"), true,
         "Couldn't open local file specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        CURLPostFileUploader* upload = make<CURLPostFileUploader>(c.name);
        upload->setUploadFile(c.field, c.file.c_str());
        if (c.withURL) {
            upload->setURL("http://127.0.0.1:1/", true);
        }
        EXPECT_FALSE(upload->start());
        const std::string expected = std::string("CURLPostFileUploader::start() - Object ") +
                                     c.name + " could not start.  " + c.warning;
        EXPECT_EQ(log.containing(expected).size(), 1u);
        EXPECT_FALSE(upload->isStarted());
    }
    CapturedLog log;
    CURLPostBufferUploader* buffer = make<CURLPostBufferUploader>("FromMemory");
    buffer->setUploadFile("file", path.c_str());
    buffer->setURL("http://127.0.0.1:1/", true);
    EXPECT_FALSE(buffer->start());
    EXPECT_EQ(log.containing("CURLPostBufferUploader::start() - Object FromMemory could not "
                             "start.  Make sure you have a local filename, foreign url")
                  .size(),
              1u);
}

TEST_F(CurlTest, ARunningUploaderKeepsItsForm) {
    TempDir folder;
    const std::string path = folder.write("big.bin", std::string(1000, 'b'));
    TestHttpServer server(neverEnding());
    CURLPostFileUploader* upload = make<CURLPostFileUploader>("BusyUpload");
    upload->setURL(server.url("/").c_str(), true);
    upload->setUploadFile("file", path.c_str());
    ASSERT_TRUE(upload->start());
    CapturedLog log;
    EXPECT_FALSE(upload->setKeyValue("late", "1"));
    EXPECT_FALSE(upload->setUploadFile("other", path.c_str()));
    EXPECT_EQ(log.containing("invoked invalid call to CURLPostFileUploader::setKeyValue()").size(),
              1u);
    EXPECT_EQ(
        log.containing("invoked invalid call to CURLPostFileUploader::setUploadFile()").size(), 1u);
}

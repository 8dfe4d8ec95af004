// ManagerRequestFileUploader: post fields and files in one multipart form, the refusals
// of putUploadFile, and the completion check on the last file's size.
#include "game/net/managerRequestFileUploader.h"

#include "netTestSupport.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

// Sends forms from a ManagerRequestFileUploader to a local test server and checks the bytes that
// arrived, or, where no transfer is started, the warnings in the captured log. A networked test
// sets the URL, adds fields or files, calls start and then pumps until the record holds the
// callbacks it waits for. The name given to make is the key by which completed, callsOf and
// callbackNames find those callbacks, so it must match in each call.
TEST_F(CurlTest, PostFieldsAndEveryFileTravelAsFormParts) {
    TempDir folder;
    const std::string first = folder.write("first.txt", "FIRST-FILE-" + std::string(5000, '1'));
    const std::string second = folder.write("second.txt", "SECOND-FILE");
    TestHttpServer server(replyWith("status=success\n"));
    ManagerRequestFileUploader* upload = make<ManagerRequestFileUploader>("Files");
    upload->setURL(server.url("/files").c_str(), true);
    upload->addPostField("user name", "a&b");
    ASSERT_TRUE(upload->putUploadFile("one", first.c_str()));
    ASSERT_TRUE(upload->putUploadFile("two", second.c_str()));
    ASSERT_TRUE(upload->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Files"); }));
    // Nothing is added again before this second start, so the fields and files must outlast a
    // finished transfer for the loop below to find the whole form in both requests.
    ASSERT_TRUE(upload->start());
    // The first run's onDone is still in the record, so completed would be true at once; counting
    // two calls waits for the second run.
    ASSERT_TRUE(pumpUntil([&] { return callsOf("Files").size() == 2; }));

    EXPECT_EQ(callbackNames("Files"), (std::vector<std::string>{"onDone", "onDone"}));
    EXPECT_STREQ(upload->getValue("status"), "success");
    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const TestHttpServer::Request& request : requests) {
        EXPECT_EQ(request.header("Content-Type").find("multipart/form-data; boundary="), 0u);
        // The blank line ends the part's headers, and the ampersand arrives as it is, without URL
        // escaping.
        EXPECT_EQ(occurrences(request.body, "name=\"user name\"\r\n\r\na&b\r\n"), 1u);
        EXPECT_EQ(occurrences(request.body, "FIRST-FILE-"), 1u);
        EXPECT_EQ(occurrences(request.body, "name=\"two\"; filename=\"second.txt\""), 1u);
        EXPECT_EQ(occurrences(request.body, "SECOND-FILE"), 1u);
    }
}

TEST_F(CurlTest, AnUploaderWithoutFilesEndsInOnError) {
    TestHttpServer server(replyWith("status=success\n"));
    ManagerRequestFileUploader* upload = make<ManagerRequestFileUploader>("NoFiles");
    upload->setURL(server.url("/").c_str(), true);
    upload->addPostField("k", "v");
    ASSERT_TRUE(upload->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("NoFiles"); }));
    // The start itself succeeds without a file; the failure comes later as a single onError, with
    // no onDone beside it.
    EXPECT_EQ(callbackNames("NoFiles"), (std::vector<std::string>{"onError"}));
}

TEST_F(CurlTest, PutUploadFileRefusesMissingNamesAndUnreadableFiles) {
    TempDir folder;
    const std::string present = folder.write("here.txt", "x");
    const std::string absent = folder.file("gone.txt");
    ManagerRequestFileUploader* upload = make<ManagerRequestFileUploader>("Picky");
    struct Case {
        const char* field;
        std::string file;
        bool accepted;
        std::string warning;
    };
    const std::string prefix =
        "ManagerRequestFileUploader::putUploadFile() - Object Picky could not add upload file ";
    // An empty field name and an empty file name give the same message. With the empty file name,
    // the prefix's closing space is followed directly by the full stop.
    const Case cases[] = {
        {"f", present, true, ""},
        {"", present, false, prefix + present + ".  Make sure you have a local filename"},
        {"f", "", false, prefix + ".  Make sure you have a local filename"},
        {"f", absent, false, prefix + absent + ".  Couldn't open local file specified."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new capture for each case keeps an earlier case's warning out of the count.
        CapturedLog log;
        EXPECT_EQ(upload->putUploadFile(c.field, c.file.c_str()), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(log.containing(c.warning).size(), 1u);
        }
    }
}

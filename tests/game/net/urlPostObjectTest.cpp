// The general request: what its parameters make the server receive, downloads through the
// temporary file, the completion code, and the reply's results.
#include "game/net/urlPostObject.h"

#include "console/consoleCall.h"
#include "netTestSupport.h"
#include "platform/platformFileSystem.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"
#include "support/workingFolder.h"

#include <filesystem>
#include <functional>

namespace {

// Other callbacks do not count. The named function is called before "onComplete", so a wait that
// ends here has seen both.
bool hasCompleted(const std::vector<RecordedCall>& calls) {
    for (const RecordedCall& call : calls) {
        if (call.callback == "onComplete") {
            return true;
        }
    }
    return false;
}

// The codes the named function and "onComplete" received, in order.
std::vector<std::string> completionCodes(const std::vector<RecordedCall>& calls) {
    std::vector<std::string> codes;
    for (const RecordedCall& call : calls) {
        // For a reply of 404 the list becomes "completed 404", "onComplete 404". A recorded call
        // without arguments would make at(0) throw.
        if (call.callback == "completed" || call.callback == "onComplete") {
            codes.push_back(call.callback + " " + call.arguments.at(0));
        }
    }
    return codes;
}

// Temporary files of a download path still lying in the temporary folder.
std::size_t leftTempFiles(const std::string& prefix) {
    std::size_t count = 0;
    // With the error code passed in, a folder that cannot be opened gives an empty range and a
    // count of 0 instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(getTempDirectory(), error)) {
        // rfind() with position 0 can match only at the start, so this asks whether the name
        // begins with the prefix, whatever follows it.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            ++count;
        }
    }
    return count;
}

} // namespace

class URLPostTest : public CurlTest {
protected:
    // Starts the request and flushes until its "onComplete".
    void run(URLPostObject* post, const char* name) {
        // A failed ASSERT leaves only run(), not the test that called it.
        ASSERT_TRUE(post->start());
        // The name must be the one the object was made with, because the recorded calls are looked
        // up by it.
        ASSERT_TRUE(pumpUntil([&] { return hasCompleted(callsOf(name)); }));
    }
};

TEST_F(URLPostTest, ParametersReachTheServerEncoded) {
    struct Case {
        // Serves both as the object's name and as the trace label, which keeps the recorded calls
        // of the cases apart.
        const char* name;
        // The address is passed in because it is known only once the case's own server is running.
        std::function<void(URLPostObject*, const std::string&)> setUp;
        const char* method;
        const char* target;
        const char* body;
    };
    const Case cases[] = {
        {"QueryPieceWithoutValue",
         [](URLPostObject* post, const std::string& url) {
             // The piece "b" has no "=", so it is dropped and only a=1 is sent.
             post->setURL((url + "?a=1&b").c_str(), true);
         },
         "GET", "/p?a=1", ""},
        {"BlankInValue",
         [](URLPostObject* post, const std::string& url) {
             post->setURL(url.c_str(), true);
             post->setURLParam("q", "x y");
         },
         "GET", "/p?q=x%20y", ""},
        {"EncodedQueryIsNotEncodedTwice",
         [](URLPostObject* post, const std::string& url) {
             // The query is given already encoded. Encoding it a second time would turn %20 into
             // %2520.
             post->setURL((url + "?q=x%20y").c_str(), true);
         },
         "GET", "/p?q=x%20y", ""},
        {"ReservedCharactersInNames",
         [](URLPostObject* post, const std::string& url) {
             post->setURL(url.c_str(), true);
             // Sent raw, the name would read as a parameter "a" followed by "b" with the value
             // "c=1".
             post->setURLParam("a&b=c", "1");
         },
         "GET", "/p?a%26b%3Dc=1", ""},
        {"BodyValueDoesNotSplitFields",
         [](URLPostObject* post, const std::string& url) {
             post->setURL(url.c_str(), true);
             // A body parameter is enough to turn the request into a POST. Its "&" must become
             // %26, or the server would see an extra field "d".
             post->setBodyParam("v", "c&d");
             post->setBodyParam("w", "x=y");
         },
         "POST", "/p", "v=c%26d&w=x%3Dy"},
        {"MapOrderWithoutKeepOrder",
         [](URLPostObject* post, const std::string& url) {
             post->setURL(url.c_str(), true);
             // "b" is set first but sent second: without the keep-order switch the parameters go
             // sorted by name.
             post->setURLParam("b", "2");
             post->setURLParam("a", "1");
         },
         "GET", "/p?a=1&b=2", ""},
        {"ReSetParameterGoesLast",
         [](URLPostObject* post, const std::string& url) {
             post->setURL(url.c_str(), true);
             post->setKeepParameterOrder(true);
             post->setURLParam("b", "1");
             post->setURLParam("a", "2");
             // Setting "b" again gives up its first place, so the order b, a, b ends as a=2, b=3.
             post->setURLParam("b", "3");
         },
         "GET", "/p?a=2&b=3", ""},
        {"NameMovesBetweenKinds",
         [](URLPostObject* post, const std::string& url) {
             post->setURL(url.c_str(), true);
             post->setURLParam("k", "url");
             // A name belongs to one kind at a time. Setting it as a body parameter removes the
             // URL parameter, so the target has no query.
             post->setBodyParam("k", "body");
         },
         "POST", "/p", "k=body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case means that the count of one request below covers this case
        // alone.
        TestHttpServer server(replyWith(""));
        URLPostObject* post = make<URLPostObject>(c.name);
        c.setUp(post, server.url("/p"));
        run(post, c.name);
        const std::vector<TestHttpServer::Request> requests = server.requests();
        // The checks below index the first request, so the test must stop here if there is none.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, c.method);
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_EQ(requests[0].body, c.body);
    }
}

TEST_F(URLPostTest, FilesBuffersAndBodyParametersGoAsParts) {
    TempDir folder;
    const std::string path = folder.write("picture.png", "PICTURE-BYTES");
    TestHttpServer server(replyWith(""));
    URLPostObject* post = make<URLPostObject>("Parts");
    post->setURL(server.url("/up").c_str(), true);
    post->setBodyParam("user", "a&b");
    post->setPostFile("file", path.c_str());
    // The length is given explicitly: 12 is the number of characters in BUFFER-BYTES, without the
    // terminating null.
    post->setBuffer("shot", "BUFFER-BYTES", 12);
    post->setBufferFileName("shot", "shot.jpg");
    run(post, "Parts");

    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0].body;
    // A position of 0 means the header starts with this type; the boundary parameter comes after
    // it.
    EXPECT_EQ(requests[0].header("Content-Type").find("multipart/form-data"), 0u);
    // Only the last part of the path is sent as the file name. Counting occurrences, rather than
    // just finding one, also catches a part that is sent twice.
    EXPECT_EQ(occurrences(body, "name=\"file\"; filename=\"picture.png\""), 1u);
    EXPECT_EQ(occurrences(body, "PICTURE-BYTES"), 1u);
    EXPECT_EQ(occurrences(body, "name=\"shot\"; filename=\"shot.jpg\""), 1u);
    EXPECT_EQ(occurrences(body, "BUFFER-BYTES"), 1u);
    // The empty line ends the part's headers. In a multipart body the value goes as it is, so
    // "a&b" is not percent-encoded as it would be in a plain form body.
    EXPECT_EQ(occurrences(body, "name=\"user\"\r\n\r\na&b\r\n"), 1u);
}

TEST_F(URLPostTest, APostFileThatCannotBeOpenedRefusesTheStart) {
    TestHttpServer server(replyWith(""));
    URLPostObject* post = make<URLPostObject>("Missing");
    post->setURL(server.url("/up").c_str(), true);
    post->setPostFile("file", "no/such/file.png");
    // The log is captured only from here on, so the message counted below comes from start() and
    // not from setPostFile().
    CapturedLog log;
    EXPECT_FALSE(post->start());
    EXPECT_EQ(log.containing("Couldn't open local file specified.").size(), 1u);
    EXPECT_FALSE(post->isStarted());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLPostTest, TheCompletionCodeReachesTheFunctionAndOnComplete) {
    struct Case {
        const char* name;
        int status;
        bool closedPort;
        // A good reply gives "0", an HTTP error gives its status, and a transfer that fails before
        // any reply gives libcurl's own error number.
        const char* code;
    };
    const Case cases[] = {
        {"Good", 200, false, "0"},
        {"Missing", 404, false, "404"},
        {"Refused", 0, true, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server(replyWith("x=1\n", c.status, "Reason"));
        URLPostObject* post = make<URLPostObject>(c.name);
        // The refused case has a server too but never addresses it; its address uses a port on
        // which nothing listens.
        const std::string url =
            c.closedPort ? "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/p"
                         : server.url("/p");
        post->setURL(url.c_str(), true);
        post->setCompletedCallback("netTestCompleted");
        run(post, c.name);
        EXPECT_EQ(completionCodes(callsOf(c.name)),
                  (std::vector<std::string>{std::string("completed ") + c.code,
                                            std::string("onComplete ") + c.code}));
        // Exactly two calls are allowed, the named function and "onComplete", whatever the
        // outcome.
        EXPECT_EQ(callbackNames(c.name).size(), 2u) << "no onDone or onError";
    }
}

TEST_F(URLPostTest, TheReplyBecomesResults) {
    // Four lines test the splitting: "a" comes twice and the later value wins, "plain line" has no
    // "=" and gives no result, and "b=x=y" splits at the first "=" and loses its carriage return.
    TestHttpServer server(replyWith("a=1\nplain line\nb=x=y\r\na=2\n"));
    URLPostObject* post = make<URLPostObject>("Results");
    post->setURL(server.url("/r").c_str(), true);
    // A result set by hand before the start survives the arrival of the reply.
    post->setResult("kept", "yes");
    run(post, "Results");
    EXPECT_STREQ(post->getResult("a"), "2");
    EXPECT_STREQ(post->getResult("b"), "x=y");
    EXPECT_STREQ(post->getResult("kept"), "yes");
    // From C++ a result that does not exist is a null pointer; the script method answers an empty
    // string instead.
    EXPECT_EQ(post->getResult("plain line"), nullptr);
}

// The server sends the first byte of "é" in UTF-8, waits, then the second.
TEST_F(URLPostTest, ACharacterSplitBetweenTwoWritesIsDecodedWhole) {
    // These three are shared with the server's reply, which waits in its pause until the test sets
    // the flag.
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    TestHttpServer server([&](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = "name=caf\xC3\xA9\n";
        // "name=caf" is 8 bytes long, so a pause after 9 falls right behind the first byte of the
        // two-byte character.
        response.pauseAfterBytes = 9;
        response.pause = [&] {
            std::unique_lock<std::mutex> lock(mutex);
            released.wait(lock, [&] { return go; });
        };
        return response;
    });
    URLPostObject* post = make<URLPostObject>("Split");
    post->setURL(server.url("/r").c_str(), true);
    post->setAutoParseResults(false);
    ASSERT_TRUE(post->start());
    // Nine stored bytes show that the first half has arrived on its own. Releasing the server
    // earlier could let both halves come in one write, and the split would not be tested.
    ASSERT_TRUE(pumpUntil([&] { return post->getReply().size() == 9; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The flag changes under the mutex, so the waiting side cannot miss it between testing the
        // flag and going to sleep.
        go = true;
    }
    released.notify_all();
    ASSERT_TRUE(pumpUntil([&] { return hasCompleted(callsOf("Split")); }));
    // The 11 bytes sent become 10, with the pair C3 A9 turned into the single byte E9. Decoding
    // each write by itself would fail, as neither half is valid UTF-8 alone.
    EXPECT_EQ(post->getReply(), "name=caf\xE9\n");
}

TEST_F(URLPostTest, ADownloadReplacesTheFileOnlyWhenWhole) {
    // Must stand before the first use of a relative path, because "dc" below is meant inside this
    // folder.
    WorkingFolder working;
    const std::string target = "dc/cache/t/a.png";
    struct Case {
        const char* name;
        int status;
        bool folderBlocked; // a file stands where the download's folder must go
        const char* code;
        const char* fileAfter;
    };
    const Case cases[] = {
        {"Fills", 200, false, "0", "NEW-BYTES"},
        {"NotFoundKeepsTheOldBytes", 404, false, "404", "OLD-BYTES"},
        {"FolderBlockedIsAWriteError", 200, true, "23", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left behind, be it the downloaded file or the file that
        // blocks the folder.
        std::filesystem::remove_all("dc");
        if (c.folderBlocked) {
            // With a plain file at "dc/cache/t", the folder needed for "a.png" cannot be created.
            working.folder().write("dc/cache/t", "A FILE");
        } else {
            working.folder().write(target, "OLD-BYTES");
        }
        TestHttpServer server(replyWith("NEW-BYTES", c.status, "Reason"));
        URLPostObject* post = make<URLPostObject>(c.name);
        post->setURL(server.url("/a.png").c_str(), true);
        post->setDownloadFile(target.c_str());
        // Naming a download file has switched the parsing of results off by itself.
        EXPECT_FALSE(post->getAutoParseResults());
        run(post, c.name);
        EXPECT_EQ(completionCodes(callsOf(c.name)),
                  (std::vector<std::string>{std::string("onComplete ") + c.code}));
        // The blocked case has no file at the target, so there is nothing to compare.
        if (c.fileAfter) {
            EXPECT_EQ(TempDir::read(working.folder().file(target)), c.fileAfter);
        }
        // The temporary name starts with the download path, its slashes replaced by underscores.
        // No such file may remain, whether the transfer succeeded or failed.
        EXPECT_EQ(leftTempFiles("dc_cache_t_a.png"), 0u);
    }
}

TEST_F(URLPostTest, ScriptMethodsConvertBooleansWhenAsked) {
    // All rows work on this one object, and later rows read what earlier ones set, so their order
    // matters.
    make<URLPostObject>("Values");
    struct Case {
        const char* script;
        const char* result;
    };
    // With the last argument true, setting turns "1" into "true" and "0" into "false", and getting
    // turns them back. Other text such as "yes" stays as it is. An absent parameter reads as "0"
    // with the conversion and as "" without it. Setting a post file named "on" removes the URL
    // parameter of that name.
    const Case cases[] = {
        {"Values.setURLParam(\"on\", \"1\", true); return Values.getURLParam(\"on\");", "true"},
        {"return Values.getURLParam(\"on\", true);", "1"},
        {"Values.setBodyParam(\"off\", \"0\", true); return Values.getBodyParam(\"off\");",
         "false"},
        {"return Values.getBodyParam(\"off\", true);", "0"},
        {"return Values.getBodyParam(\"absent\", true);", "0"},
        {"return Values.getBodyParam(\"absent\");", ""},
        {"Values.setResult(\"r\", \"yes\", true); return Values.getResult(\"r\", true);", "yes"},
        {"Values.dropResult(\"r\"); return Values.getResult(\"r\");", ""},
        {"Values.setPostFile(\"on\", \"a.png\"); return Values.getURLParam(\"on\");", ""},
        {"return Values.getPostFile(\"on\");", "a.png"},
        {"Values.dropParam(\"on\"); return Values.getPostFile(\"on\");", ""},
        {"Values.setCompletedCallback(\"done\"); return Values.getCompletedCallback();", "done"},
        {"return Values.getAutoParseResults();", "1"},
        {"return Values.getResults();", ""},
        {"Values.setDownloadFile(\"dc/cache/x.png\"); return Values.getAutoParseResults();", "0"},
        {"return Values.getDownloadFile();", "dc/cache/x.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_STREQ(Con::evaluateScript(c.script, false, nullptr), c.result);
    }
    CapturedLog log;
    // The row that named a download file left automatic parsing off, so it is turned on again to
    // provoke the message.
    Con::evaluateScript("Values.setAutoParseResults(true); Values.getResults();", false, nullptr);
    EXPECT_EQ(log.containing("cURLPostObjectgetResults() - must be used with autoParseResults "
                             "turned off.")
                  .size(),
              1u);
}

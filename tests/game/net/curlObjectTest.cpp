// CURLObject against real servers on 127.0.0.1: delivery in script pieces and in flush
// order, a verbose trace without secrets, failures and their log line, TLS verification,
// the allowed protocols, native receivers, deletion while running, the refusals of a running
// object and the request options that reach the server.
#include "game/net/curlObject.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "game/net/urlPostObject.h"
#include "netTestSupport.h"
#include "support/capturedLog.h"
#include "support/curlTestSupport.h"
#include "support/tempDir.h"
#include "support/testCertificates.h"

#include <algorithm>

namespace {

std::string joinedArguments(const std::vector<RecordedCall>& calls, const std::string& callback) {
    std::string joined;
    for (const RecordedCall& call : calls) {
        if (call.callback == callback) {
            joined += call.arguments.at(0);
        }
    }
    return joined;
}

// A native object's receivers: bytes, completions, and whether to delete on completion.
struct NativeSink {
    std::string body;
    std::vector<std::string> events;
    CURLObject* object = nullptr;
    bool deleteOnCompletion = false;

    static void onBody(void* sink, const char* data, U32 size) {
        static_cast<NativeSink*>(sink)->body.append(data, size);
    }
    static void onDone(void* sink, S32 code) {
        static_cast<NativeSink*>(sink)->complete("done", code);
    }
    static void onError(void* sink, S32 code) {
        static_cast<NativeSink*>(sink)->complete("error", code);
    }
    void complete(const char* kind, S32 code) {
        events.push_back(std::string(kind) + " " + std::to_string(code));
        if (deleteOnCompletion) {
            object->deleteSelf();
            object = nullptr;
        }
    }
};

CURLObject* makeNative(NativeSink& sink, const std::string& url) {
    CURLObject* object = new CURLObject;
    object->setScriptCallbacks(false);
    object->setRecvData(true);
    object->setRecvCallback(NativeSink::onBody, &sink);
    object->setDoneCallback(NativeSink::onDone, &sink);
    object->setErrorCallback(NativeSink::onError, &sink);
    object->setURL(url.c_str(), true);
    sink.object = object;
    return object;
}

} // namespace

TEST_F(CurlTest, BodyOf7000CharactersArrivesAs3499Plus3499Plus2ThenDone) {
    const std::string body = [] {
        std::string text;
        for (int i = 0; i < 7000; ++i) {
            text += char('a' + i % 26);
        }
        return text;
    }();
    TestHttpServer server(replyWith(body));
    CURLObject* fetch = make<CURLObject>("Fetch");
    fetch->setRecvData(true);
    ASSERT_TRUE(fetch->setURL(server.url("/big").c_str(), true));
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(waitUntilFinished(fetch));
    CURLManager::flushAll();

    const std::vector<RecordedCall> calls = callsOf("Fetch");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].arguments.at(0), body.substr(0, 3499));
    EXPECT_EQ(calls[1].arguments.at(0), body.substr(3499, 3499));
    EXPECT_EQ(calls[2].arguments.at(0), body.substr(6998));
    EXPECT_EQ(calls[3].callback, "onDone");
    EXPECT_FALSE(fetch->isStarted());
}

TEST_F(CurlTest, OneFlushDeliversHeadersTraceBodyProgressThenTheCompletion) {
    TestHttpServer server(replyWith("hello"));
    CURLObject* fetch = make<CURLObject>("Ordered");
    fetch->setHeader(true);
    fetch->setVerbose(true);
    fetch->setRecvData(true);
    fetch->setProgress(true);
    fetch->setURL(server.url("/").c_str(), true);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(waitUntilFinished(fetch));
    CURLManager::flushAll();

    std::vector<std::string> kinds = callbackNames("Ordered");
    kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{"onHeaderData", "onVerbose", "onRecvData",
                                               "onProgress", "onDone"}));
    const std::vector<RecordedCall> calls = callsOf("Ordered");
    EXPECT_EQ(joinedArguments(calls, "onHeaderData").find("HTTP/1.1 200 OK\r\n"), 0u);
    EXPECT_NE(joinedArguments(calls, "onVerbose").find("=> Send header, "), std::string::npos);
    EXPECT_EQ(joinedArguments(calls, "onRecvData"), "hello");
    const auto progress = std::find_if(calls.begin(), calls.end(), [](const RecordedCall& call) {
        return call.callback == "onProgress";
    });
    EXPECT_EQ(progress->arguments, (std::vector<std::string>{"5", "5", "0", "0"}));
}

TEST_F(CurlTest, FailureGivesOnErrorAndOneLogLineWithoutCredentialsOrQuery) {
    const std::string port = std::to_string(closedLoopbackPort());
    CapturedLog log;
    CURLObject* fetch = make<CURLObject>("Refused");
    fetch->setURL(("http://member:hunter2@127.0.0.1:" + port + "/login?token=s3cr3t").c_str(),
                  true);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Refused"); }));

    const std::vector<RecordedCall> calls = callsOf("Refused");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].callback, "onError");
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"7", "CURLE_COULDNT_CONNECT"}));
    const std::vector<CapturedLog::Line> failures = log.containing("CURLObject failed: ");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].level, U32(Con::LevelError));
    EXPECT_NE(failures[0].text.find("CURLObject failed: CURLE_COULDNT_CONNECT resultCode: 7 "
                                    "httpStat: 0 url: \"http://127.0.0.1:" +
                                    port + "/login\""),
              std::string::npos);
    for (const char* secret : {"hunter2", "s3cr3t", "member"}) {
        EXPECT_TRUE(log.containing(secret).empty()) << secret;
    }
}

// A traced request to a server that asks for Basic credentials and sets a session cookie,
// sent twice so that the second one carries the cookie: the trace script receives, and the
// log its script echoes it into, show the headers by name but no credential, cookie, token
// header, query or request body.
TEST_F(CurlTest, TheTraceShowsNoCredentialsCookiesTokensOrBodies) {
    const std::string credentials = "Basic bWVtYmVyOmh1bnRlcjI="; // member:hunter2
    TestHttpServer server([credentials](const TestHttpServer::Request& request) {
        TestHttpServer::Response response;
        if (request.header("Authorization") != credentials) {
            response.status = 401;
            response.reason = "Unauthorized";
            response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"members\"");
            return response;
        }
        response.headers.emplace_back("Set-Cookie", "sid=c00k1e; Path=/");
        response.body = "welcome";
        return response;
    });
    Con::evaluateScript("function TraceEcho::onVerbose(%this, %text) {"
                        "   echo(%text);"
                        "   netTestRecord(%this.getName(), \"onVerbose\", %text); }",
                        false, nullptr);
    CapturedLog log;
    URLPostObject* post = make<URLPostObject>("Traced", "TraceEcho");
    Con::evaluateFormatted("Traced.setVerbose(true);"
                           "Traced.setURL(\"%s\");"
                           "Traced.setUserNameAndPassword(\"member:hunter2\");"
                           "Traced.setCustomHeaders(\"X-Session-Token: h34der\");"
                           "Traced.setBodyParam(\"password\", \"b0dyp4ss\");",
                           server.url("/login?token=qu3ry").c_str());
    for (U32 round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(post->start());
        ASSERT_TRUE(pumpUntil([&] {
            const std::vector<std::string> names = callbackNames("Traced");
            return std::count(names.begin(), names.end(), "onComplete") == round;
        }));
    }

    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), credentials);
    EXPECT_EQ(requests[0].target, "/login?token=qu3ry");
    EXPECT_EQ(requests[0].body, "password=b0dyp4ss");
    EXPECT_EQ(requests[1].header("Cookie"), "sid=c00k1e");
    const std::string trace = joinedArguments(callsOf("Traced"), "onVerbose");
    for (const char* shown :
         {"POST /login HTTP/1.1", "Authorization: <redacted>", "X-Session-Token: <redacted>",
          "Set-Cookie: <redacted>", "\nCookie: <redacted>", "=> Send data, 17 bytes"}) {
        EXPECT_NE(trace.find(shown), std::string::npos) << shown;
    }
    for (const char* secret :
         {"hunter2", "bWVtYmVyOmh1bnRlcjI=", "c00k1e", "h34der", "b0dyp4ss", "qu3ry"}) {
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
        EXPECT_TRUE(log.containing(secret).empty()) << secret;
    }
    EXPECT_FALSE(log.containing("Authorization: <redacted>").empty()); // the echo was logged
}

TEST_F(CurlTest, TlsPeersMustChainToTheConfiguredAuthorities) {
    TempDir folder;
    const TestCertificates certificates(folder.path());
    struct Case {
        const char* name;
        const TlsIdentity* server;
        bool trustTestAuthority;
        const char* expected;
    };
    const Case cases[] = {
        {"SelfSigned", &certificates.selfSignedServer(), true, "onError"},
        {"UnknownAuthority", &certificates.signedServer(), false, "onError"},
        {"TestAuthority", &certificates.signedServer(), true, "onDone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Con::setVariableValue("Pref::Net::CertificateAuthorityFile",
                              c.trustTestAuthority ? certificates.authorityFile().c_str() : "");
        TestHttpServer server(replyWith("secure"), c.server);
        CURLObject* fetch = make<CURLObject>(c.name);
        fetch->setRecvData(true);
        fetch->setURL(server.url("/").c_str(), true);
        ASSERT_TRUE(fetch->start());
        ASSERT_TRUE(pumpUntil([&] { return completed(c.name); }));
        const std::vector<RecordedCall> calls = callsOf(c.name);
        EXPECT_EQ(calls.back().callback, c.expected);
        if (std::string(c.expected) == "onError") {
            EXPECT_EQ(calls.back().arguments,
                      (std::vector<std::string>{"60", "CURLE_PEER_FAILED_VERIFICATION"}));
        } else {
            EXPECT_EQ(joinedArguments(calls, "onRecvData"), "secure");
        }
    }
}

TEST_F(CurlTest, OnlyHttpAndHttpsAreFetchedAlsoAfterARedirect) {
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x";
    TestHttpServer server([ftp](const TestHttpServer::Request&) { return redirectTo(ftp); });
    TempDir folder;
    const std::string file = folder.write("local.txt", "private");
    const std::string urls[] = {"file://" + file, ftp, server.url("/moved")};
    for (U32 i = 0; i < 3; ++i) {
        SCOPED_TRACE(urls[i]);
        const std::string name = "Protocol" + std::to_string(i);
        CURLObject* fetch = make<CURLObject>(name.c_str());
        fetch->setRecvData(true);
        fetch->setFollowLocation(true);
        fetch->setURL(urls[i].c_str(), true);
        ASSERT_TRUE(fetch->start());
        ASSERT_TRUE(pumpUntil([&] { return completed(name); }));
        EXPECT_EQ(callsOf(name).back().arguments,
                  (std::vector<std::string>{"1", "CURLE_UNSUPPORTED_PROTOCOL"}));
    }
}

TEST_F(CurlTest, NativeReceiversGetBinaryDataWholeAndReplaceScriptCalls) {
    std::string binary;
    for (int round = 0; round < 4; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            binary += char(byte);
        }
    }
    TestHttpServer server(replyWith(binary));
    NativeSink sink;
    CURLObject* fetch = makeNative(sink, server.url("/bytes"));
    EXPECT_FALSE(fetch->addToSim()); // a native object cannot be registered
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.body, binary);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"done 0"}));
    EXPECT_TRUE(recordedCalls().empty());
    delete fetch;
}

TEST_F(CurlTest, ACompletionReceiverMayDeleteItsObject) {
    TestHttpServer server(replyWith("bye"));
    struct Case {
        const char* name;
        std::string url;
        const char* event;
    };
    const Case cases[] = {
        {"done", server.url("/"), "done 0"},
        {"error", "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/", "error 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeSink sink;
        sink.deleteOnCompletion = true;
        ASSERT_TRUE(makeNative(sink, c.url)->start());
        ASSERT_TRUE(pumpUntil([&] { return !sink.events.empty(); }));
        EXPECT_EQ(sink.object, nullptr);
        EXPECT_EQ(sink.events, (std::vector<std::string>{c.event}));
        EXPECT_EQ(listedCurlTransfers(), 0);
    }
}

TEST_F(CurlTest, AScriptCallbackMayDeleteItsObject) {
    TestHttpServer server(replyWith(std::string(8000, 'd')));
    Con::evaluateScript("function SelfDeleting::onRecvData(%this, %text) {"
                        "   netTestRecord(%this.getName(), \"onRecvData\", %text);"
                        "   %this.delete(); }",
                        false, nullptr);
    CURLObject* fetch = make<CURLObject>("Deleting", "SelfDeleting");
    fetch->setRecvData(true);
    fetch->setURL(server.url("/").c_str(), true);
    SimObjectPtr<CURLObject> watch(fetch);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(waitUntilFinished(fetch));
    CURLManager::flushAll();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(callbackNames("Deleting"), (std::vector<std::string>{"onRecvData"}));
    EXPECT_EQ(listedCurlTransfers(), 0);
}

TEST_F(CurlTest, DeletingARunningObjectEndsItWithoutCallbacks) {
    TestHttpServer server(neverEnding());
    CURLObject* fetch = make<CURLObject>("Dropped");
    fetch->setRecvData(true);
    fetch->setURL(server.url("/slow").c_str(), true);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return !callsOf("Dropped").empty(); }));
    EXPECT_EQ(listedCurlTransfers(), 1);
    recordedCalls().clear();

    fetch->deleteSelf();
    EXPECT_EQ(listedCurlTransfers(), 0);
    for (int frame = 0; frame < 20; ++frame) {
        CURLManager::flushAll();
    }
    EXPECT_TRUE(recordedCalls().empty());
}

TEST_F(CurlTest, ShutdownMidTransferDeletesTheObjectWithoutCallbacks) {
    TestHttpServer server(neverEnding());
    CURLObject* fetch = make<CURLObject>("Interrupted");
    fetch->setRecvData(true);
    fetch->setURL(server.url("/slow").c_str(), true);
    SimObjectPtr<CURLObject> watch(fetch);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return !callsOf("Interrupted").empty(); }));
    recordedCalls().clear();

    CapturedLog log;
    CURLManager::shutdown();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(recordedCalls().empty());
    EXPECT_EQ(log.containing(": Aborting CURL object ").size(), 1u);
    EXPECT_EQ(log.containing("Shutting down CURL subsystem").size(), 1u);
}

TEST_F(CurlTest, PreDelayFormsAreCalledInsteadOfThePlainOnes) {
    Con::evaluateScript("function PreDelayed::onDonePreDelay(%this) {"
                        "   netTestRecord(%this.getName(), \"onDonePreDelay\"); }"
                        "function PreDelayed::onErrorPreDelay(%this, %code, %name) {"
                        "   netTestRecord(%this.getName(), \"onErrorPreDelay\", %code); }",
                        false, nullptr);
    TestHttpServer server(replyWith("ok"));
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/";
    CURLObject* good = make<CURLObject>("GoodDelayed", "PreDelayed");
    CURLObject* bad = make<CURLObject>("BadDelayed", "PreDelayed");
    good->setURL(server.url("/").c_str(), true);
    bad->setURL(refused.c_str(), true);
    ASSERT_TRUE(good->start());
    ASSERT_TRUE(bad->start());
    ASSERT_TRUE(pumpUntil(
        [&] { return !callsOf("GoodDelayed").empty() && !callsOf("BadDelayed").empty(); }));
    EXPECT_EQ(callbackNames("GoodDelayed"), (std::vector<std::string>{"onDonePreDelay"}));
    EXPECT_EQ(callbackNames("BadDelayed"), (std::vector<std::string>{"onErrorPreDelay"}));
}

TEST_F(CurlTest, ARunningObjectRefusesItsSettersAndKeepsItsOptions) {
    TestHttpServer server(neverEnding());
    CURLObject* fetch = make<CURLObject>("Busy");
    fetch->setURL(server.url("/slow").c_str(), true);
    ASSERT_TRUE(fetch->start());
    struct Case {
        const char* call;
        const char* result;
        const char* refusedMethod; // null when the call applies while running
    };
    const Case cases[] = {
        {"setURL(\"http://127.0.0.1:1/other\")", "0", "CURLObject::setURL"},
        {"setUserAgent(\"agent\")", "0", "CURLObject::setUserAgent"},
        {"setUserNameAndPassword(\"a:b\")", "0", "CURLObject::setUserNameAndPassword"},
        {"setCustomHeaders(\"X-A: 1\")", "0", "CURLObject::setCustomHeaders"},
        {"setEncodings(\"gzip\")", "0", "CURLObject::setEncodings"},
        {"includeHeader(true)", "0", "CURLObject::includeHeader"},
        {"setRecvData(true)", "0", "CURLObject::setRecvData"},
        {"setVerbose(true)", "0", "CURLObject::setVerbose"},
        {"setProgress(true)", "0", "CURLObject::setProgress"},
        {"setHTTPVersion(\"CURL_HTTP_VERSION_1_0\")", "0", "CURLObject::setHTTPVersion"},
        {"start()", "0", "CURLObject::start"},
        {"setFollowLocation(true)", "1", nullptr},
        {"setMaxDownloadSpeed(100000)", "1", nullptr},
        {"setHeader(true)", "1", nullptr},
        {"setBody(false)", "1", nullptr},
        {"isOpen()", "1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        CapturedLog log;
        const std::string script = std::string("return Busy.") + c.call + ";";
        EXPECT_STREQ(Con::evaluateScript(script.c_str(), false, nullptr), c.result);
        const std::vector<CapturedLog::Line> warnings = log.containing("invoked invalid call");
        if (!c.refusedMethod) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find("CURLObject Busy, id " + std::to_string(fetch->getId()) +
                                        " invoked invalid call to " + c.refusedMethod +
                                        "(), when the object has already started.  Consider "
                                        "stopping it before invoking the method."),
                  std::string::npos);
    }
    EXPECT_EQ(std::string(fetch->getURL()), server.url("/slow"));
}

TEST_F(CurlTest, StartWithoutAURLFailsSilently) {
    CapturedLog log;
    // The worker thread's own notices may arrive at any moment; they are not start()'s.
    const auto linesOfTheTest = [&log] {
        std::size_t count = 0;
        for (const CapturedLog::Line& line : log.lines()) {
            if (line.text.find("CURL thread entering run loop") == std::string::npos &&
                line.text.find("CURLManager waiting on active connections") == std::string::npos) {
                ++count;
            }
        }
        return count;
    };
    CURLObject* fetch = make<CURLObject>("NoWhere");
    const std::size_t before = linesOfTheTest();
    EXPECT_FALSE(fetch->start());
    EXPECT_EQ(linesOfTheTest(), before);
    EXPECT_FALSE(fetch->isStarted());
}

TEST_F(CurlTest, HTTPVersionNamesAndValues) {
    CURLObject* fetch = make<CURLObject>("Versions");
    CapturedLog log;
    EXPECT_TRUE(fetch->setHTTPVersionByName("curl_http_version_1_0"));
    EXPECT_TRUE(fetch->setHTTPVersionByName("CURL_HTTP_VERSION_NONE"));
    EXPECT_FALSE(fetch->setHTTPVersionByName("CURL_HTTP_VERSION_2"));
    EXPECT_FALSE(fetch->setHTTPVersion(3));
    EXPECT_EQ(log.containing("Setting HTTP Version for Versions to CURL_HTTP_VERSION_1_0").size(),
              1u);
    EXPECT_EQ(log.containing("Unknown HTTP version: CURL_HTTP_VERSION_2").size(), 1u);
    EXPECT_EQ(log.containing("Invalid value(3) for HTTP version.").size(), 1u);
}

TEST_F(CurlTest, RequestCarriesAgentHeadersCredentialsAndHeadOnlyWhenAsked) {
    TestHttpServer server(replyWith("content"));
    CURLObject* fetch = make<CURLObject>("Options");
    fetch->setRecvData(true);
    fetch->setURL(server.url("/options").c_str(), true);
    ASSERT_TRUE(fetch->setCustomHeaders("X-Test-One: 1"));
    ASSERT_TRUE(fetch->setCustomHeaders("X-Test-Two: 2"));
    ASSERT_TRUE(fetch->setUserNameAndPassword("member:pw"));
    fetch->setBody(true);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Options"); }));
    fetch->setBody(false);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return callbackNames("Options").size() == 3; }));

    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "HEAD");
    EXPECT_EQ(requests[1].method, "GET");
    for (const TestHttpServer::Request& request : requests) {
        EXPECT_EQ(request.header("User-Agent"), "libcurl-agent/1.0");
        EXPECT_EQ(request.header("X-Test-One"), "1");
        EXPECT_EQ(request.header("X-Test-Two"), "2");
        EXPECT_EQ(request.header("Authorization"), "Basic bWVtYmVyOnB3"); // member:pw
    }
    EXPECT_EQ(callbackNames("Options"),
              (std::vector<std::string>{"onDone", "onRecvData", "onDone"}));
}

TEST_F(CurlTest, CookiesStayWithTheirObjectAcrossRestarts) {
    TestHttpServer server([](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
        return response;
    });
    CURLObject* first = make<CURLObject>("CookieA");
    CURLObject* second = make<CURLObject>("CookieB");
    first->setURL(server.url("/").c_str(), true);
    second->setURL(server.url("/").c_str(), true);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("CookieA"); }));
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(second->start());
    ASSERT_TRUE(pumpUntil([&] { return callsOf("CookieA").size() == 2 && completed("CookieB"); }));

    std::vector<std::string> cookies;
    for (const TestHttpServer::Request& request : server.requests()) {
        cookies.push_back(request.header("Cookie"));
    }
    std::sort(cookies.begin(), cookies.end());
    EXPECT_EQ(cookies, (std::vector<std::string>{"", "", "session=abc"}));
}

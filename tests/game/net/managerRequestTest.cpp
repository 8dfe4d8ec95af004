// ManagerRequest: replies split into lines across deliveries, the map's key rules, the
// script methods, the completion warnings, and a log that never shows reply values,
// passwords or query texts.
#include "game/net/managerRequest.h"

#include "console/consoleCall.h"
#include "netTestSupport.h"
#include "support/capturedLog.h"

#include <atomic>
#include <map>

namespace {

// Feeds replies to ManagerRequest and checks the map it builds, first with bytes handed straight
// to receiveBody, then through script calls, and last over HTTP. A line enters the map once its
// line feed has arrived, so a reply may be cut at any byte. The entries helper copies the map by
// index into a std::map, which lets a test compare the whole content at once. The HTTP tests also
// compare the log with the reply, since some texts must be reported and others must stay out.
std::map<std::string, std::string> entries(const ManagerRequest& request) {
    std::map<std::string, std::string> found;
    for (U32 i = 0; i < request.size(); ++i) {
        found[request.getKeyAt(i)] = request.getValueAt(i);
    }
    return found;
}

} // namespace

TEST(ManagerRequestLines, RepliesBecomeKeysAndValues) {
    typedef std::map<std::string, std::string> Entries;
    struct Case {
        const char* name;
        std::vector<std::string> deliveries;
        Entries expected;
    };
    // Keys before an equals sign are lower-cased, values are not: "Status=succ" and "ess\r\n" join
    // into status with the value success. In the second case "a" and "A" become one key and the
    // first value, 1, stays. One carriage return before the line feed is removed, so "v\r\r\n"
    // leaves "v\r". In the last case the two bytes C3 A9 become the single byte E9.
    const Case cases[] = {
        {"line over two deliveries",
         {"Status=succ", "ess\r\nstatusMsg=ok\n"},
         {{"status", "success"}, {"statusmsg", "ok"}}},
        {"first value of a key stays", {"a=1\nA=2\n"}, {{"a", "1"}}},
        {"value holds later equals signs", {"token=x=y\n"}, {{"token", "x=y"}}},
        {"last line without line feed is lost", {"a=1\nlast=dropped"}, {{"a", "1"}}},
        {"carriage return alone stays", {"k=v\r\r\n"}, {{"k", "v\r"}}},
        {"leading equals signs skipped", {"==lead=v\n"}, {{"lead", "v"}}},
        {"empty value", {"empty=\n"}, {{"empty", ""}}},
        {"bare word keeps its case", {"Flag\n"}, {{"Flag", ""}}},
        {"empty lines skipped", {"\r\n\n", "\n"}, {}},
        {"every delivery split anywhere",
         {"x", "=", "1", "\r", "\n", "y=2", "\n"},
         {{"x", "1"}, {"y", "2"}}},
        {"UTF-8 decoded", {"Caf\xc3\xa9=cr\xc3\xa8me\n"}, {{"caf\xe9", "cr\xe8me"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own request, because an unfinished line such as "last=dropped" waits
        // for more text and would run into the next case.
        ManagerRequest request;
        for (const std::string& delivery : c.deliveries) {
            request.receiveBody(delivery.data(), U32(delivery.size()));
        }
        EXPECT_EQ(entries(request), c.expected);
    }
}

TEST(ManagerRequestLines, DecodingNoticeNeverShowsTheLine) {
    CapturedLog log;
    ManagerRequest request;
    const std::string reply = "password=p\xc3\xa4ss\n";
    request.receiveBody(reply.data(), U32(reply.size()));
    EXPECT_EQ(log.containing("ManagerRequest::processLine").size(), 1u);
    // The search uses the decoded form, with E4 in place of C3 A4; the next check makes sure that
    // the key is missing from the log too.
    EXPECT_TRUE(log.containing("p\xe4ss").empty());
    EXPECT_TRUE(log.containing("password").empty());
}

TEST(ManagerRequestLines, ScriptReadsTheMap) {
    // There is no fixture here to delete the object, so the test does it with deleteSelf at its
    // end.
    ManagerRequest* request = new ManagerRequest;
    ASSERT_TRUE(request->addToSimNamed("MapReader"));
    const std::string reply = "Status=success\nflag=TRUE\noff=false\nword=yes\nsecret=hidden\n";
    request->receiveBody(reply.data(), U32(reply.size()));
    struct Case {
        const char* call;
        const char* result;
    };
    // Indexes follow the sorted keys and not the order of the reply: flag, off, secret, status,
    // word. So index 0 is flag, 1 holds false and 4 is word, while 5 and -1 are out of range and
    // give an empty string. getValueBool turns TRUE into 1 and false into 0, but hands back
    // another word such as yes unchanged.
    const Case cases[] = {
        {"getValue(\"STATUS\")", "success"},
        {"hasKey(\"Flag\")", "1"},
        {"hasKey(\"missing\")", "0"},
        {"getValue(\"missing\")", ""},
        {"getValueBool(\"flag\")", "1"},
        {"getValueBool(\"off\")", "0"},
        {"getValueBool(\"word\")", "yes"},
        {"getValueBool(\"missing\")", ""},
        {"size()", "5"},
        {"getNumValues()", "5"},
        {"getKey(0)", "flag"},
        {"getKeyByIndex(4)", "word"},
        {"getValueByIndex(1)", "false"},
        {"getKey(5)", ""},
        {"getKey(-1)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string script = std::string("return MapReader.") + c.call + ";";
        EXPECT_STREQ(Con::evaluateScript(script.c_str(), false, nullptr), c.result);
    }
    CapturedLog log;
    Con::evaluateScript("MapReader.dumpValues();", false, nullptr);
    // The dump may name a key but not show its value: "secret" appears once, its value "hidden"
    // not at all.
    EXPECT_EQ(log.containing("secret").size(), 1u);
    EXPECT_TRUE(log.containing("hidden").empty());
    EXPECT_TRUE(log.containing("success").empty());
    // The key is stored in lower case here as well, so NEW is found as new.
    Con::evaluateScript("MapReader.putValue(\"NEW\", \"v\");", false, nullptr);
    EXPECT_STREQ(request->getValue("new"), "v");
    Con::evaluateScript("MapReader.clearValues();", false, nullptr);
    EXPECT_EQ(request->size(), 0u);
    request->deleteSelf();
}

TEST_F(CurlTest, AFailedServiceReplyIsDoneWithWarningsThatHoldNoSecrets) {
    TestHttpServer server(replyWith("status=fail\nstatusMsg=Wrong password\ntoken=s3cr3t\n", 500,
                                    "Internal Server Error"));
    CapturedLog log;
    ManagerRequest* request = make<ManagerRequest>("Login");
    request->setURL(server.url("/login?session=tok123").c_str(), true);
    request->addPostField("password", "hunter2");
    ASSERT_TRUE(request->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Login"); }));

    // An HTTP error status is still a finished transfer: it ends in onDone, and the reply's body
    // is read into the map as usual.
    EXPECT_EQ(callbackNames("Login"), (std::vector<std::string>{"onDone"}));
    EXPECT_EQ(request->getHTTPStatus(), 500);
    EXPECT_STREQ(Con::evaluateScript("return Login.statusCode();", false, nullptr), "500");
    EXPECT_STREQ(request->getValue("statusmsg"), "Wrong password");
    EXPECT_STREQ(request->getValue("token"), "s3cr3t");
    for (const char* warning :
         {"'Login' connection status: Internal Server Error (500)",
          "'Login' manager response: fail", "'Login' manager response message: Wrong password"}) {
        EXPECT_EQ(log.containing(warning).size(), 1u) << warning;
    }
    // The last entry is a key and not a value, so even the name of this reply field must stay out
    // of the log. The others come from the reply, the posted field and the URL's query.
    for (const char* secret : {"s3cr3t", "hunter2", "tok123", "token"}) {
        EXPECT_TRUE(log.containing(secret).empty()) << secret;
    }
    EXPECT_EQ(server.requests().at(0).body, "password=hunter2");
}

TEST_F(CurlTest, AGoodReplyWarnsNothingAndEachStartBeginsAfresh) {
    std::atomic<int> replies{0};
    TestHttpServer server([&replies](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        // The first reply ends in "unfinished=" with no line feed. If that rest survived into the
        // next start, the second reply would be read as "unfinished=second=2" and the key second
        // would be missing.
        response.body = replies++ == 0 ? "status=success\nfirst=1\nunfinished=" : "second=2\n";
        return response;
    });
    CapturedLog log;
    ManagerRequest* request = make<ManagerRequest>("Again");
    request->setURL(server.url("/").c_str(), true);
    ASSERT_TRUE(request->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Again"); }));
    EXPECT_STREQ(request->getValue("first"), "1");
    EXPECT_TRUE(log.containing("'Again'").empty());

    ASSERT_TRUE(request->start());
    // The first onDone is still recorded, so the wait is for a second call.
    ASSERT_TRUE(pumpUntil([&] { return callsOf("Again").size() == 2; }));
    EXPECT_EQ(entries(*request), (std::map<std::string, std::string>{{"second", "2"}}));
    EXPECT_EQ(callbackNames("Again"), (std::vector<std::string>{"onDone", "onDone"}));
}

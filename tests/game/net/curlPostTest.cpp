// CURLPost: escaped fields, the POST they make, the GET without them, and the refusals
// of a running post.
#include "game/net/curlPost.h"

#include "console/consoleCall.h"
#include "netTestSupport.h"
#include "support/capturedLog.h"

TEST_F(CurlTest, PostFieldsAreEscapedAndSentAsAFormPost) {
    TestHttpServer server(replyWith(""));
    CURLPost* post = make<CURLPost>("Form");
    EXPECT_STREQ(Con::evaluateScript("Form.addPostField(\"a b\", \"c&d\");"
                                     "return Form.getPostFields();",
                                     false, nullptr),
                 "a%20b=c%26d");
    ASSERT_TRUE(post->addPostField("x", "1"));
    EXPECT_STREQ(post->getPostFields(), "a%20b=c%26d&x=1");
    post->setURL(server.url("/form").c_str(), true);
    ASSERT_TRUE(post->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Form"); }));

    // Without fields the same object makes a GET again.
    ASSERT_TRUE(post->setPostFields(""));
    ASSERT_TRUE(post->start());
    ASSERT_TRUE(pumpUntil([&] { return callsOf("Form").size() == 2; }));

    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].body, "a%20b=c%26d&x=1");
    EXPECT_EQ(requests[1].method, "GET");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(callbackNames("Form"), (std::vector<std::string>{"onDone", "onDone"}));
}

TEST_F(CurlTest, ARunningPostRefusesNewFields) {
    TestHttpServer server(neverEnding());
    CURLPost* post = make<CURLPost>("BusyForm");
    post->addPostField("k", "v");
    post->setURL(server.url("/").c_str(), true);
    ASSERT_TRUE(post->start());
    CapturedLog log;
    EXPECT_STREQ(Con::evaluateScript("return BusyForm.addPostField(\"n\", \"m\");", false, nullptr),
                 "0");
    EXPECT_FALSE(post->start());
    EXPECT_STREQ(post->getPostFields(), "k=v");
    EXPECT_EQ(log.containing("invoked invalid call to CURLPost::setPostFields()").size(), 1u);
    EXPECT_EQ(log.containing("invoked invalid call to CURLPost::start()").size(), 1u);
    const std::vector<CapturedLog::Line> errors =
        log.containing("tried to add post field when already started. ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].level, U32(Con::LevelError));
}

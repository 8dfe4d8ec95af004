// ScreenShotUploader against a server on 127.0.0.1, with the capture read from a Mesa
// offscreen window: the encoded picture goes as the form's file part.
#include "game/net/screenShotUploader.h"

#include "console/consoleCall.h"
#include "gui/guiCanvas.h"
#include "netTestSupport.h"
#include "platform/glEntryTable.h"
#include "support/offscreenGL.h"

namespace {

// The suite has one GL window for its tests. Each test makes its own uploader and server, so the
// tests share no transfer.
class UploaderTest : public CurlTest {
protected:
    // Runs once, before the first test of the suite. The window has the size that the canvas is
    // given below.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(320, 240)); }
};

} // namespace

TEST_F(UploaderTest, TheCaptureIsPostedAsTheUploadFieldWithItsFileName) {
    TestHttpServer server(replyWith("ok=1"));
    // A profile that an earlier test left under this name is kept, because the script makes one
    // only when the name is free.
    Con::evaluateScript("if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);",
                        false, nullptr);
    GuiCanvas* canvas = make<GuiCanvas>("Canvas");
    canvas->resize(Point2I(0, 0), Point2I(320, 240));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ScreenShotUploader* uploader = make<ScreenShotUploader>("Uploader");
    // The script ends in a return, so evaluateScript() hands back what shoot() answered, as text.
    const std::string script = "Uploader.setURL(\"" + server.url("/up") + "\");" +
                               "Uploader.setKeyValue(\"user\", \"me\");"
                               "Uploader.setUploadFile(\"pic\", \"shot.png\");"
                               "return Uploader.shoot(\"0 0 8 8\");";
    EXPECT_STREQ(Con::evaluateScript(script.c_str(), false, nullptr), "1");
    // shoot() returns before the reply is in, so the server's list is read only after the transfer
    // has finished.
    ASSERT_TRUE(pumpUntil([&] { return uploader->getPost()->isFinished(); }));

    const std::vector<TestHttpServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The key value travels in the query of the address, not as a part of the form.
    EXPECT_NE(requests[0].target.find("user=me"), std::string::npos);
    EXPECT_NE(requests[0].header("Content-Type").find("multipart/form-data"), std::string::npos);
    EXPECT_NE(requests[0].body.find("name=\"pic\"; filename=\"shot.png\""), std::string::npos);
    // These are the first four bytes of the PNG signature, so the part holds an encoded picture
    // and not raw pixels.
    EXPECT_NE(requests[0].body.find("\x89PNG"), std::string::npos);
}

TEST_F(UploaderTest, AFailedCaptureStartsNoTransfer) {
    TestHttpServer server(replyWith(""));
    ScreenShotUploader* uploader = make<ScreenShotUploader>("BadUploader");
    const std::string script = "BadUploader.setURL(\"" + server.url("/up") + "\");" +
                               "BadUploader.setUploadFile(\"pic\", \"shot.gif\");"
                               "return BadUploader.shoot();";
    EXPECT_STREQ(Con::evaluateScript(script.c_str(), false, nullptr), "0");
    // The post object is there even after a failed shoot(), and it must not have been started.
    EXPECT_FALSE(uploader->getPost()->isStarted());
    EXPECT_TRUE(server.requests().empty());
}

// The clipboard: this process's own text without a display, the window system's through the
// offscreen driver, code page 1252 kept on the way through UTF-8, and the script functions.
#include "platform/platformInput.h"

#include "console/consoleCall.h"
#include "gameFixture.h"
#include "platform/platformWindow.h"

#include <cstdlib>
#include <string>

namespace {

// The parameter is the SDL video driver to use; an empty one leaves the variable unset, for the
// case without a display.
class Clipboard : public GameInterfaceTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        if (GetParam()[0]) {
            // Has to be set before the platform starts, because SDL reads the variable when it
            // initialises video.
            setenv("SDL_VIDEODRIVER", GetParam(), 1);
        }
        initWindowsPlatform(*mApp);
    }
    void TearDown() override {
        shutdownWindowsPlatform();
        unsetenv("SDL_VIDEODRIVER");
        GameInterfaceTest::TearDown();
    }
};

} // namespace

TEST_P(Clipboard, TextGoesOnAndComesBackWhole) {
    EXPECT_EQ(hasVideoDevice(), GetParam()[0] != 0);
    EXPECT_STREQ(getClipboardText(), "");
    EXPECT_FALSE(setClipboardText(nullptr));
    // In code page 1252 the byte 0x80 is the euro sign, U+20AC, which takes three bytes in UTF-8;
    // a conversion that took the bytes for Latin-1 would treat it as a control character.
    const std::string text = "caf\xe9 \x80 5\xb0 \"quoted\"";
    EXPECT_TRUE(setClipboardText(text.c_str()));
    EXPECT_EQ(std::string(getClipboardText()), text);
    // Empty text is accepted and replaces the old text, whereas null is refused.
    EXPECT_TRUE(setClipboardText(""));
    EXPECT_STREQ(getClipboardText(), "");
    EXPECT_STREQ(Con::evaluateScript("setClipboard(\"from script\"); return getClipboard();", false,
                                     nullptr),
                 "from script");
}

INSTANTIATE_TEST_SUITE_P(Displays, Clipboard, testing::Values("", "offscreen"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest does not accept an empty test name, so the empty driver
                             // needs a word.
                             return std::string(info.param[0] ? info.param : "none");
                         });

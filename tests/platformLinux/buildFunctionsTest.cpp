// The build's identity, the clock and calendar and the small platform probes through their
// script calls: fixed texts, the formats of the time texts against the system's own clock,
// the music player absent, the chat hook switched off.
#include "console/consoleCall.h"
#include "core/log.h"
#include "platform/platformCrash.h"
#include "support/capturedLog.h"
#include "support/notingOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <string>

namespace {

std::string call(const std::string& expression) {
    return Con::evaluateScript(("return " + expression + ";").c_str(), false, nullptr);
}

// Read from the clock the engine reads: time() takes a coarser one, which may still be in the
// last second just after the engine's has passed into the next.
std::string localTimeText(const char* format) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char text[64];
    strftime(text, sizeof(text), format, &local);
    return text;
}

} // namespace

TEST(BuildFunctions, FixedAnswers) {
    struct Case {
        const char* call;
        const char* result;
    };
    const Case cases[] = {
        {"getBuildVersion()", "56951"},
        {"getProtocolVersion()", "56951"},
        {"getCompileTimeString()", "Feb 10 2011 at 10:51:30"},
        {"getBuildString()", "Release"},
        {"isKoreanBuild()", "0"},
        {"iTunesIsInstalled()", "0"},
        {"iTunesIsRunning()", "0"},
        {"getSystemVersion()", describeOperatingSystem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(call(c.call), c.result);
    }
    const std::string response = call("generateResponse(\"a\", \"b\")");
    EXPECT_FALSE(response.empty());
    EXPECT_EQ(call("generateResponse(\"other\", 5)"), response);
}

// The stamp's date and time are those of the system's clock, read just before or after.
TEST(BuildFunctions, TheTimeStampCarriesTheLocalDateAndTime) {
    const std::string before = localTimeText("%Y%m%d_%H.%M.%S_");
    const std::string stamp = call("getTimeStamp()");
    const std::string after = localTimeText("%Y%m%d_%H.%M.%S_");
    ASSERT_TRUE(
        std::regex_match(stamp, std::regex("[0-9]{8}_[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}_[0-9]{2}")))
        << stamp;
    const std::string dateAndTime = stamp.substr(0, before.size());
    EXPECT_TRUE(dateAndTime == before || dateAndTime == after) << stamp;
}

TEST(BuildFunctions, TheTimeInSecondsAndFormatted) {
    const long before = long(time(nullptr));
    const long seconds = std::strtol(call("getTime()").c_str(), nullptr, 10);
    const long after = long(time(nullptr));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    const std::string dayBefore = localTimeText("%Y-%m-%d");
    const std::string day = call("getFormattedTime(\"%Y-%m-%d\")");
    EXPECT_TRUE(day == dayBefore || day == localTimeText("%Y-%m-%d")) << day;
    // The format is cut at 255 characters; a longer result is empty.
    EXPECT_EQ(call("getFormattedTime(\"" + std::string(300, 'x') + "\")"), std::string(255, 'x'));
    EXPECT_EQ(call("getFormattedTime(\"" + std::string(100, 'x') + "%c%c%c%c%c%c%c\")"), "");
}

TEST(BuildFunctions, TheChatHookIsSwitchedOff) {
    CapturedLog log;
    EXPECT_EQ(call("sendIRC(\"hello\")"), "-1");
    const auto lines = log.containing("EMBEDDED_IRC_CLIENT not set, so sendIRC() not enabled.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, Con::LevelWarn);
    EXPECT_EQ(lines[0].systems, U32(Con::LogSystem::Communication));
}

// The music player's address goes to the desktop's opener; one it cannot open is refused.
TEST(BuildFunctions, TheMusicPlayersAddressGoesToTheOpener) {
    NotingOpener opener;
    ASSERT_TRUE(opener.ready());
    CapturedLog log;
    call("iTunesOpen(\"itms://store/album\")");
    EXPECT_EQ(log.containing("only http and https addresses are opened").size(), 1u);
    call("iTunesOpen(\"https://music.orbly.test/album?id=1\")");
    EXPECT_EQ(opener.waitForAddress(), "https://music.orbly.test/album?id=1");
}

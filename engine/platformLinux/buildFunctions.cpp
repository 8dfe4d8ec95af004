// Script functions of the build's identity, the clock and calendar, and the small platform
// probes: the music player (not on this platform) and the chat hook this build leaves out.
#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/buildInfo.h"
#include "platform/platformBrowser.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "platform/platformUtil.h"

namespace {

// A time format and its result each hold at most 255 characters.
constexpr U32 TimeTextSize = 256;
constexpr U32 TimeStampSize = 32;
constexpr U32 SecondsTextSize = 16;

} // namespace

ConsoleFunction(getCompileTimeString, const char*, 1, 1, "") {
    return compileTimeString();
}

ConsoleFunction(getBuildString, const char*, 1, 1, "") {
    return buildKindString();
}

ConsoleFunction(getBuildVersion, const char*, 1, 1, "") {
    return buildVersionString();
}

ConsoleFunction(getProtocolVersion, const char*, 1, 1, "") {
    return protocolVersionString();
}

// The local date and time, then two digits from the millisecond clock that keep stamps of
// the same second apart.
ConsoleFunction(getTimeStamp, const char*, 1, 1, "") {
    LocalTime now;
    currentLocalTime(now);
    char* text = Con::allocReturnString(TimeStampSize);
    formatBuffer(text, TimeStampSize, "%4d%0.2d%0.2d_%0.2d.%0.2d.%0.2d_%0.2d", now.year, now.month,
                 now.monthDay, now.hour, now.minute, now.second,
                 S32(((getRealMilliseconds() + 300) % 1000) / 10));
    return text;
}

// Seconds since 1970.
ConsoleFunction(getTime, const char*, 1, 1, "") {
    char* text = Con::allocReturnString(SecondsTextSize);
    formatBuffer(text, SecondsTextSize, "%d", S32(currentTimeSeconds()));
    return text;
}

// A result longer than 255 characters is empty.
ConsoleFunction(getFormattedTime, const char*, 2, 2, "") {
    char format[TimeTextSize];
    stringCopyN(format, argv[1], TimeTextSize - 1);
    format[TimeTextSize - 1] = '\0';
    char* text = Con::allocReturnString(TimeTextSize);
    formatLocalTime(text, TimeTextSize, format);
    return text;
}

// The machine-wide switch of a Korean build is a value no machine here carries.
ConsoleFunction(isKoreanBuild, bool, 1, 1, "") {
    return false;
}

ConsoleFunction(generateResponse, const char*, 3, 3, "") {
    return "Thanks for the message; I will answer as soon as I can.";
}

ConsoleFunction(sendIRC, S32, 2, 2, "") {
    Con::logWarningIn(Con::LogSystem::Communication,
                      "EMBEDDED_IRC_CLIENT not set, so sendIRC() not enabled.");
    return -1;
}

// A one-pixel-high child window hands the address to the music player.
ConsoleFunction(iTunesOpen, void, 2, 2, "") {
    openBrowserWindow(argv[1], S32(BrowserWindowType::Child), BrowserWindowVScroll, 0, 1);
}

ConsoleFunction(iTunesIsInstalled, bool, 1, 1, "") {
    return isITunesInstalled();
}

// The music player has no window on this platform.
ConsoleFunction(iTunesIsRunning, bool, 1, 1, "") {
    return false;
}

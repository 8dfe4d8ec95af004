// The display layer's script functions.
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"
#include "platform/platformVideo.h"

#include <cstring>
#include <string>

namespace {

// Lets scripts drive the Video layer: each function turns its string arguments into numbers or
// flags, makes the call and hands the outcome back as a bool or as text. Text goes back in a
// buffer from Con::allocReturnString, filled by toReturnText or formatted in place. Functions that
// ask a device a question look it up through findNamedDevice, which logs the warning for an
// unknown name, so they only have to choose a result for null.
constexpr U32 VideoFunctionsResolutionTextSize = 16;

const char* toReturnText(const std::string& text) {
    // The extra byte holds the terminating zero, which the copy below takes along. A copy is
    // needed because callers pass strings that are destroyed when the script function returns.
    char* buffer = Con::allocReturnString(U32(text.size()) + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

DisplayDevice* findNamedDevice(const char* name) {
    DisplayDevice* device = Video::findDevice(name);
    if (!device) {
        Con::logWarning("\"%s\" display device not found!", name);
    }
    return device;
}

} // namespace

ConsoleFunction(setDisplayDevice, bool, 2, 6, "") {
    const Resolution current = Video::getResolution();
    // argv[0] is not an argument, so optional values start at argv[2], and those left out keep the
    // current state: with a name, 800 and 600, argc is 4, and depth and full screen stay as they
    // are.
    const U32 width = argc > 2 ? U32(stringToInt(argv[2])) : current.width;
    const U32 height = argc > 3 ? U32(stringToInt(argv[3])) : current.height;
    const U32 bpp = argc > 4 ? U32(stringToInt(argv[4])) : current.bpp;
    const bool fullScreen = argc > 5 ? stringToBool(argv[5]) : Video::isFullScreen();
    return Video::selectDevice(argv[1], width, height, bpp, fullScreen);
}

ConsoleFunction(setScreenMode, bool, 5, 5, "") {
    return Video::setScreenMode(U32(stringToInt(argv[1])), U32(stringToInt(argv[2])),
                                U32(stringToInt(argv[3])), stringToBool(argv[4]));
}

ConsoleFunction(toggleFullScreen, bool, 1, 1, "") {
    return Video::toggleFullScreen();
}

ConsoleFunction(isFullScreen, bool, 1, 1, "") {
    return Video::isFullScreen();
}

ConsoleFunction(switchBitDepth, bool, 1, 1, "") {
    if (!Video::isFullScreen()) {
        Con::logWarning("Can only switch bit depth in full-screen mode!");
        return false;
    }
    const Resolution current = Video::getResolution();
    // A depth of 16 becomes 32, and anything else becomes 16.
    return Video::setResolution(current.width, current.height, current.bpp == 16 ? 32 : 16);
}

ConsoleFunction(prevResolution, bool, 1, 1, "") {
    return Video::prevResolution();
}

ConsoleFunction(nextResolution, bool, 1, 1, "") {
    return Video::nextResolution();
}

ConsoleFunction(getRes, const char*, 1, 1, "") {
    const Resolution current = Video::getResolution();
    char* text = Con::allocReturnString(VideoFunctionsResolutionTextSize);
    formatBuffer(text, VideoFunctionsResolutionTextSize, "%u %u %u", current.width, current.height,
                 current.bpp);
    return text;
}

// A depth other than 16 or 32 keeps the current one.
ConsoleFunction(setRes, bool, 3, 4, "") {
    U32 bpp = 0;
    if (argc > 3) {
        const S32 asked = stringToInt(argv[3]);
        // Zero stands for "keep the current depth": asking for 24 passes 0, just as leaving the
        // argument out does.
        bpp = asked == 16 || asked == 32 ? U32(asked) : 0;
    }
    return Video::setResolution(U32(stringToInt(argv[1])), U32(stringToInt(argv[2])), bpp);
}

ConsoleFunction(getDisplayDeviceList, const char*, 1, 1, "") {
    return toReturnText(Video::getDeviceList());
}

ConsoleFunction(getResolutionList, const char*, 2, 2, "") {
    DisplayDevice* device = findNamedDevice(argv[1]);
    if (!device) {
        // An unknown device gives an empty list, after the warning from findNamedDevice.
        return "";
    }
    return toReturnText(
        device->getResolutionListText(Con::getVariableBool("$pref::Video::clipHigh", false),
                                      Con::getVariableBool("$pref::Video::only16", false)));
}

ConsoleFunction(getVideoDriverInfo, const char*, 1, 1, "") {
    std::string info;
    Video::getDriverInfo(info);
    return toReturnText(info);
}

ConsoleFunction(isDeviceFullScreenOnly, bool, 2, 2, "") {
    DisplayDevice* device = findNamedDevice(argv[1]);
    // The null test must come first. False therefore means either an unknown device or one that
    // can also run in a window.
    return device && device->isFullScreenOnly();
}

ConsoleFunction(videoSetGammaCorrection, void, 2, 2, "") {
    Video::setGammaCorrection(stringToFloat(argv[1]));
}

ConsoleFunction(setVerticalSync, bool, 2, 2, "") {
    return Video::setVerticalSync(stringToBool(argv[1]));
}

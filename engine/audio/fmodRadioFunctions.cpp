// The internet radio's script functions.
#include "audio/fmodRadio.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "platform/platformString.h"

namespace {

// Exposes the radio to script: each console function converts its text arguments, calls the C++
// function of the same name and passes the result back. Text results arrive as temporary strings,
// so this helper copies them into the console's return text before the temporary is destroyed. No
// radio state is kept here.
const char* returnText(const std::string& text) {
    return Con::copyToReturnText(text.c_str(), 1);
}

} // namespace

ConsoleFunction(fmodInitialize, bool, 1, 1, "") {
    return fmodInitialize();
}

ConsoleFunction(fmodShutdown, void, 1, 1, "") {
    fmodShutdown();
}

ConsoleFunction(fmodClose, void, 1, 1, "") {
    fmodClose();
}

// The argument counts include the function's own name in argv[0], so 3 means two arguments: the
// owner's number and the address.
ConsoleFunction(fmodPushStream, bool, 3, 3, "") {
    return fmodPushStream(stringToInt(argv[1]), argv[2]);
}

// Takes only the owner, which must be the number given at the push, since entries are matched by
// it.
ConsoleFunction(fmodPopStream, void, 2, 2, "") {
    fmodPopStream(stringToInt(argv[1]));
}

ConsoleFunction(fmodIsPlaying, bool, 1, 1, "") {
    return fmodIsPlaying();
}

ConsoleFunction(fmodIsTopChannelAvailable, bool, 1, 1, "") {
    return fmodIsTopChannelAvailable();
}

ConsoleFunction(fmodCurrentStream, const char*, 1, 1, "") {
    return returnText(fmodCurrentStream());
}

ConsoleFunction(fmodStateString, const char*, 1, 1, "") {
    return returnText(fmodStateString());
}

ConsoleFunction(fmodGetArtist, const char*, 1, 1, "") {
    return returnText(fmodGetArtist());
}

ConsoleFunction(fmodGetTitle, const char*, 1, 1, "") {
    return returnText(fmodGetTitle());
}

ConsoleFunction(fmodGetAlbum, const char*, 1, 1, "") {
    return returnText(fmodGetAlbum());
}

ConsoleFunction(fmodGetComment, const char*, 1, 1, "") {
    return returnText(fmodGetComment());
}

// A fraction rather than the channel's 0 to 255 scale: 1 becomes 255 in the radio.
ConsoleFunction(fmodSetTopChannelVolume, void, 2, 2, "") {
    fmodSetTopChannelVolume(stringToFloat(argv[1]));
}

ConsoleFunction(fmodGetTopChannelVolume, F32, 1, 1, "") {
    return fmodGetTopChannelVolume();
}

ConsoleFunction(fmodSetMasterVolume, void, 2, 2, "") {
    fmodSetMasterVolume(stringToFloat(argv[1]));
}

ConsoleFunction(fmodGetMasterVolume, F32, 1, 1, "") {
    return fmodGetMasterVolume();
}

ConsoleFunction(fmodSetSourceVolume, void, 2, 2, "") {
    fmodSetSourceVolume(stringToFloat(argv[1]));
}

ConsoleFunction(fmodGetSourceVolume, F32, 1, 1, "") {
    return fmodGetSourceVolume();
}

ConsoleFunction(fmodSetAttenuation, void, 2, 2, "") {
    fmodSetAttenuation(argv[1]);
}

ConsoleFunction(fmodGetAttenuation, const char*, 1, 1, "") {
    return returnText(fmodGetAttenuation());
}

// The argument is read as a number, and any value other than zero mutes, so 0.5 does as well as 1.
ConsoleFunction(fmodSetMute, void, 2, 2, "") {
    fmodSetMute(stringToFloat(argv[1]) != 0.0f);
}

ConsoleFunction(fmodStopTopChannel, void, 1, 1, "") {
    fmodStopTopChannel();
}

ConsoleFunction(fmodStartTopChannel, void, 1, 1, "") {
    fmodStartTopChannel();
}

ConsoleFunction(fmodInfo, void, 1, 1, "") {
    fmodInfo();
}

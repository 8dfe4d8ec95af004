// The script methods of GameConnection over demo recording and playback.
#include "game/gameConnection.h"

#include "console/callStack.h"
#include "console/consoleFunctions.h"

namespace {

// Length without the terminator: both path buffers are one larger, and sizeof passes that full
// size to the resolver.
constexpr U32 MaxDemoPathLength = 1023;

} // namespace

ConsoleMethod(GameConnection, startRecording, bool, 3, 3, "(file)") {
    char path[MaxDemoPathLength + 1];
    // The && keeps startDemoRecord from ever seeing the buffer of a failed resolve; the script
    // gets false instead.
    return Con::resolveScriptPath(path, sizeof(path), argv[2]) && object->startDemoRecord(path);
}

ConsoleMethod(GameConnection, stopRecording, void, 2, 2, "()") {
    object->stopDemoRecord();
}

ConsoleMethod(GameConnection, playDemo, bool, 3, 3, "(file)") {
    char path[MaxDemoPathLength + 1];
    if (!Con::resolveScriptPath(path, sizeof(path), argv[2])) {
        // Unlike startRecording, a failed resolve still reaches playDemo, as an empty path.
        path[0] = '\0';
    }
    return object->playDemo(path);
}

ConsoleMethod(GameConnection, isDemoPlaying, bool, 2, 2, "()") {
    return object->isPlayingBack();
}

ConsoleMethod(GameConnection, isDemoRecording, bool, 2, 2, "()") {
    return object->isRecording();
}

// The game's general script functions: the zoom, trailing spaces, screenshot file kinds
// and the control object's speed.
#include "game/gameFunctions.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "game/cameraZoom.h"
#include "game/gameConnection.h"
#include "dgl/textureManager.h"
#include "platform/platformString.h"

#include <cmath>
#include <cstring>

namespace {

// Backs script functions for the zoom, text, textures and speed with a few plain helpers. The zoom
// functions pass their converted argument to CameraZoom or return its value, while the text
// results are written by a helper into a buffer from Con::allocReturnString, which the caller must
// size for the text and its terminator.
bool isSpaceOrUnderscore(char c) {
    return c == ' ' || c == '_';
}

bool contains(const char* lowered, const char* part) {
    return std::strstr(lowered, part) != nullptr;
}

} // namespace

ScreenshotFileType fileTypeFromName(const char* name) {
    char lowered[1024];
    U32 i = 0;
    // Copies at most 1023 characters, which leaves room for the terminator; an extension beyond
    // that is not seen and the name counts as Other.
    for (; name[i] && i + 1 < sizeof(lowered); ++i) {
        lowered[i] = (name[i] >= 'A' && name[i] <= 'Z') ? char(name[i] - 'A' + 'a') : name[i];
    }
    lowered[i] = 0;
    // The order of the tests decides for names with several extensions: "a.png.jpg" is Jpeg and
    // "a.png.bmp" is Bmp.
    if (contains(lowered, ".jpg") || contains(lowered, ".jpeg")) {
        return ScreenshotFileType::Jpeg;
    }
    if (contains(lowered, ".bmp")) {
        return ScreenshotFileType::Bmp;
    }
    return contains(lowered, ".png") ? ScreenshotFileType::Png : ScreenshotFileType::Other;
}

void stripTrailingSpaces(const char* text, char* out) {
    U32 length = U32(std::strlen(text));
    // Testing the length first keeps the index from going below the start, so a text of nothing
    // but spaces and underscores ends up empty.
    while (length && isSpaceOrUnderscore(text[length - 1])) {
        --length;
    }
    std::memcpy(out, text, length);
    out[length] = 0;
}

void formatSpeed(F32 speed, char* out, U32 size) {
    // For 12.78 the whole part is 12 and the rest, 0.78 times 10, is floored to 7, which gives
    // "12.7".
    const F32 whole = std::floor(speed);
    const F32 tenth = std::floor((speed - whole) * 10.0f);
    formatBuffer(out, size, "%g.%g", F64(whole), F64(tenth));
}

// ---- Script functions ---------------------------------------------------------------------

ConsoleFunction(setDefaultFov, void, 2, 2, "(degrees)") {
    CameraZoom::setDefaultFov(stringToFloat(argv[1]));
}

ConsoleFunction(setZoomSpeed, void, 2, 2, "(ms)") {
    CameraZoom::setSpeedMs(stringToInt(argv[1]));
}

ConsoleFunction(setFov, void, 2, 2, "(degrees)") {
    CameraZoom::setTargetFov(stringToFloat(argv[1]));
}

ConsoleFunction(getFovCur, F32, 1, 1, "()") {
    return CameraZoom::currentFov();
}

ConsoleFunction(getFovTrg, F32, 1, 1, "()") {
    return CameraZoom::targetFov();
}

ConsoleFunction(stripTrailingSpaces, const char*, 2, 2, "(text)") {
    // Stripping can only shorten the text, so its full length plus the terminator is enough.
    char* text = Con::allocReturnString(U32(std::strlen(argv[1])) + 1);
    stripTrailingSpaces(argv[1], text);
    return text;
}

// The cache is the world textures kept after their last handle went.
ConsoleFunction(flushTextureCache, void, 1, 1, "()") {
    TextureManager::clearTextureHolds();
}

ConsoleFunction(prepLighting, bool, 1, 1, "()") {
    return true;
}

ConsoleFunction(getControlObjectSpeed, const char*, 1, 1, "()") {
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    if (!control || !control->isGhost()) {
        return "0";
    }
    const Point3F velocity = control->getVelocity();
    char* text = Con::allocReturnString(32);
    // The length of the whole velocity, vertical part included: (3, 0, 4) gives 5 and the text
    // "5.0".
    formatSpeed(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y +
                          velocity.z * velocity.z),
                text, 32);
    return text;
}

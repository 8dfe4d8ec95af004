// Registration of the game and move variables.
#include "game/gameVariables.h"

#include "collision/collisionTest.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "game/moveManager.h"
#include "lighting/lightingAddOn.h"
#include "lighting/lightingUtilities.h"
#include "platform/buildInfo.h"
#include "platform/glCapabilities.h"

namespace {

// The preferences that switch GL extensions off, bound to the capability record's fields of
// the same names.
struct ExtensionPreference {
    const char* name;
    // A pointer to member names the field without an object, so one loop can bind every row of the
    // table against the single capability record.
    bool GLCapabilities::*field;
};

const ExtensionPreference kExtensionPreferences[] = {
    {"$pref::OpenGL::disableEXTPalettedTexture", &GLCapabilities::disableEXTPalettedTexture},
    {"$pref::OpenGL::disableEXTCompiledVertexArray",
     &GLCapabilities::disableEXTCompiledVertexArray},
    {"$pref::OpenGL::disableARBMultitexture", &GLCapabilities::disableARBMultitexture},
    {"$pref::OpenGL::disableEXTTexEnvCombine", &GLCapabilities::disableEXTTexEnvCombine},
    {"$pref::OpenGL::disableARBTextureCompression", &GLCapabilities::disableARBTextureCompression},
    {"$pref::OpenGL::disableEXTFogCoord", &GLCapabilities::disableEXTFogCoord},
};

// The game's globals with their defaults; each entry holds its bound value.
struct FloatGlobal {
    const char* name;
    // This is the variable's storage and not just its default: registration binds the address of
    // this field, so the entry must stay where it is as long as the binding is used. A fixed array
    // at namespace scope ensures that.
    F32 value;
};
struct FlagGlobal {
    const char* name;
    // Bound as TypeBool, like the bool fields of the capability record, so the tables use 0 and 1.
    U8 value;
};
struct IntGlobal {
    const char* name;
    S32 value;
};

// A row is all a new flag needs, since the registration loops walk the whole array.
FlagGlobal gDrawPreferences[] = {
    {"$pref::OpenGL::noEnvColor", 0},
    {"$pref::OpenGL::noDrawArraysAlpha", 0},
};

FloatGlobal gFloatGlobals[] = {
    {"movementSpeed", 1.0f},
    {"$pref::OpenGL::gammaCorrection", 0.5f},
    {"$pref::TS::autoDetail", 1.0f},
    {"$pref::visibleDistanceMod", 1.0f},
    {"$pref::Render::orthoScale", 1.0f},
    {"$UserPref::Display::farNameOpacity", 0.0f},
    {"gCameraDistMin", 0.5f},
    {"gCameraDistMax", 4.0f},
    {"gCameraDistStartFaceZoom", 1.0f},
};

FlagGlobal gFlagGlobals[] = {
    {"$UserPref::Display::hideNames", 0},
    {"$UserPref::Render::antiPortals", 1},
    {"$UserPref::Video::ConstrainWindowDimensions", 1},
    {"$Video::allowResize", 0},
    {"bitStreamCount", 0},
};

IntGlobal gIntGlobals[] = {
    {"$UserPref::Video::renderQualitySetting", 1},
};

} // namespace

// Public statics and not table rows, so that other code can read them by name;
// registerGameVariables therefore binds them one by one.
F32 GameVariables::cameraFov = 90.0f;
F32 GameVariables::cameraDist = 1.0f;

// Frames the lighting add-on's banner in the start-up log.
constexpr const char* kDashedLine = "//-----------------------------------------------";

// Binds addresses and copies nothing, so a script variable and its native value are one and the
// same.
void registerGameVariables() {
    Con::logInfoIn(Con::LogSystem::Initialization, "Build Version: %s, Protocol Version: %s",
                   buildVersionString(), protocolVersionString());
    for (const ExtensionPreference& preference : kExtensionPreferences) {
        // preference.field is read first, then .* picks that field in gGLCapabilities, and the
        // parentheses make & take the address of the field itself.
        Con::bindNativeVariable(preference.name, TypeBool, &(gGLCapabilities.*preference.field));
    }
    Con::logInfoIn(Con::LogSystem::Initialization, "%s", kDashedLine);
    // The banner is passed as an argument to "%s", so a percent sign in it would be printed and
    // not read as a format.
    Con::logInfoIn(Con::LogSystem::Initialization, "%s", kvLightingBanner(true));
    Con::logInfoIn(Con::LogSystem::Initialization, "%s", kDashedLine);
    // The loop variable has to be a reference: with a copy, the address bound would be that of a
    // local that is gone after the pass.
    for (FlagGlobal& global : gDrawPreferences) {
        Con::bindNativeVariable(global.name, TypeBool, &global.value);
    }
    for (FloatGlobal& global : gFloatGlobals) {
        Con::bindNativeVariable(global.name, TypeF32, &global.value);
    }
    for (FlagGlobal& global : gFlagGlobals) {
        Con::bindNativeVariable(global.name, TypeBool, &global.value);
    }
    for (IntGlobal& global : gIntGlobals) {
        Con::bindNativeVariable(global.name, TypeS32, &global.value);
    }
    Con::bindNativeVariable("cameraFov", TypeF32, &GameVariables::cameraFov);
    Con::bindNativeVariable("cameraDist", TypeF32, &GameVariables::cameraDist);
    // The collision tool binds its own variables, so its names and defaults are not in the tables
    // above.
    CollisionTestTool::registerVariables();
}

void registerMoveVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerMoveVariables");
    MoveManager::registerVariables();
}

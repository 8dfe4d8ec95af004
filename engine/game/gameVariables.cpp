// Registration of the game and move variables.
#include "game/gameVariables.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "game/moveManager.h"
#include "platform/buildInfo.h"
#include "platform/glCapabilities.h"

namespace {

// The preferences that switch GL extensions off, bound to the capability record's fields of
// the same names.
struct ExtensionPreference {
    const char* name;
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

} // namespace

void registerGameVariables() {
    Con::logInfoIn(Con::LogSystem::Initialization, "Build Version: %s, Protocol Version: %s",
                   buildVersionString(), protocolVersionString());
    for (const ExtensionPreference& preference : kExtensionPreferences) {
        Con::bindNativeVariable(preference.name, TypeBool, &(gGLCapabilities.*preference.field));
    }
}

void registerMoveVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerMoveVariables");
    MoveManager::registerVariables();
}

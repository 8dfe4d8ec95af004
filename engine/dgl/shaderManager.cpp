// The shader manager: its preference and ".fx" create function, the effect context with its
// error report, the tracking of live effects and "reloadShaders".
#include "dgl/shaderManager.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "dgl/cgRuntime.h"
#include "dgl/cgglShaderEffect.h"

#include <algorithm>
#include <memory>
#include <new>

// Keeps one Cg context and the list of live effects in step with the OpenGL device. init creates
// the context and restores the tracked effects in it; shutdown releases them but leaves them on
// the list, so a later init brings them back. Effect files reach constructShaderFX through the
// resource manager once initSettings has registered it. The disabling preference is tested when a
// file is loaded, so changing it leaves effects that are already live untouched.
CgContext* ShaderManager::smContext = nullptr;
U8 ShaderManager::smDisableShaders = 0;
std::vector<ShaderManager::ShaderEffect*> ShaderManager::smTrackedEffects;

namespace {

void reportEffectError() {
    Con::logErrorIn(Con::LogSystem::General, "ShaderManager: error= %s",
                    cgGetErrorString(cgGetError()));
}

} // namespace

void ShaderManager::initSettings() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ShaderManager::initSettings");
    Con::bindNativeVariable("$pref::ShaderManager::disableShaders", TypeBool, &smDisableShaders);
    if (ResManager* resources = ResManager::get()) {
        resources->setCreateFunction(".fx", constructShaderFX);
    }
}

void ShaderManager::init() {
    // A second call must not replace a living context: the pointer to the old one would be lost
    // while effects still belong to it.
    if (smContext) {
        return;
    }
    smContext = cgCreateContext();
    if (!smContext) {
        Con::logError("ShaderManager: could not init context");
        return;
    }
    cgSetErrorCallback(reportEffectError);
    cgGLRegisterStates(smContext);
    cgGLSetOptimalOptions(CgProfileArbVp1);
    cgGLSetOptimalOptions(CgProfileArbFp1);
    for (ShaderEffect* effect : smTrackedEffects) {
        effect->restore();
    }
}

void ShaderManager::shutdown() {
    if (!smContext) {
        return;
    }
    // Effects let go of their objects while the context that holds them still exists, so this loop
    // has to come before cgDestroyContext.
    for (ShaderEffect* effect : smTrackedEffects) {
        effect->release();
    }
    cgDestroyContext(smContext);
    smContext = nullptr;
}

bool ShaderManager::shadersEnabled() {
    return !smDisableShaders;
}

void ShaderManager::reloadShaders() {
    for (ShaderEffect* effect : smTrackedEffects) {
        effect->release();
        effect->restore();
    }
}

void ShaderManager::trackEffect(ShaderEffect* effect) {
    if (std::find(smTrackedEffects.begin(), smTrackedEffects.end(), effect) ==
        smTrackedEffects.end()) {
        smTrackedEffects.push_back(effect);
    }
}

bool ShaderManager::stopTrackingEffect(ShaderEffect* effect) {
    const auto at = std::find(smTrackedEffects.begin(), smTrackedEffects.end(), effect);
    if (at == smTrackedEffects.end()) {
        Con::logError("ShaderManager: attempt to stop tracking shader that is NOT in the list");
        return false;
    }
    // Erasing keeps the order of the remaining effects, which init and reloadShaders follow.
    smTrackedEffects.erase(at);
    return true;
}

ResourceInstance* ShaderManager::constructShaderFX(Stream& stream) {
    if (!shadersEnabled()) {
        Con::logWarning("ShaderManager: constructShaderFX: prefs do not allow shaders, unable "
                        "to load");
        return nullptr;
    }
    // One byte more than the text holds, so that a text of the whole buffer stays ended.
    std::unique_ptr<char[]> text(new (std::nothrow) char[MaxEffectTextBytes + 1]());
    if (!text) {
        Con::logError("ShaderManager: constructShaderFX: error: Failed to allocate text "
                      "buffer to read shader ");
        return nullptr;
    }
    // The comparison keeps the unsigned subtraction from wrapping when the position is at or past
    // the end. A stream of 12000 bytes read from 0 gives 10000 bytes of text, and the zero-filled
    // buffer's last byte ends it.
    const U32 left = stream.size() > stream.tell() ? stream.size() - stream.tell() : 0;
    if (!stream.readBytes(std::min(left, MaxEffectTextBytes), text.get())) {
        Con::logError("ShaderManager: constructShaderFX: error: stream.read did not succeed ");
        return nullptr;
    }
    return new CGGLShaderEffect(text.get());
}

ConsoleFunction(reloadShaders, void, 1, 1, "()") {
    ShaderManager::reloadShaders();
}

// The shader manager's start-up call and its effect context.
#include "dgl/shaderManager.h"

#include "console/consoleVariables.h"
#include "core/log.h"

void ShaderManager::initSettings() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ShaderManager::initSettings");
}

void ShaderManager::init() {
    Con::logDebugIn(Con::LogSystem::Render, "ShaderManager::init");
}

void ShaderManager::shutdown() {
    Con::logDebugIn(Con::LogSystem::Render, "ShaderManager::shutdown");
}

bool ShaderManager::shadersEnabled() {
    return !Con::getVariableBool("$pref::ShaderManager::disableShaders", false);
}

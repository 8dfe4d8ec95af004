// The shader manager's start-up call.
#include "dgl/shaderManager.h"

#include "core/log.h"

void ShaderManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "ShaderManager::init");
}

// The render-quality manager's creation and deletion.
#include "sceneGraph/renderQualityManager.h"

#include "core/log.h"

void RenderQualityManager::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "RenderQualityManager::create");
}

void RenderQualityManager::destroy() {
    Con::logDebugIn(Con::LogSystem::Initialization, "RenderQualityManager::destroy");
}

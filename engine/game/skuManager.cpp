// Creation and deletion of the catalogue manager.
#include "game/skuManager.h"

#include "core/log.h"

void SkuManager::create() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SkuManager::create");
}

void SkuManager::destroy() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SkuManager::destroy");
}

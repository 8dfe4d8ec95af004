// The light-map registry's start and stop.
#include "interior/interiorLMManager.h"

#include "core/log.h"

void InteriorLMManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "InteriorLMManager::init");
}

void InteriorLMManager::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "InteriorLMManager::shutdown");
}

// The advertising engine's start, frame step and stop.
#include "game/net/dfManager.h"

#include "core/log.h"

void DFManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "DFManager::init");
}

void DFManager::uninit() {
    Con::logDebugIn(Con::LogSystem::Initialization, "DFManager::uninit");
}

void DFManager::update() {}

// The HTTP worker's start, stop and per-frame delivery. No transfer exists yet.
#include "game/net/curlManager.h"

#include "core/log.h"

void CURLManager::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "CURLManager::init");
}

void CURLManager::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "CURLManager::shutdown");
}

void CURLManager::flushAll() {}

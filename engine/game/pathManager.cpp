// Creation and deletion of the path managers.
#include "game/pathManager.h"

#include "core/log.h"

void PathManager::createManagers() {
    Con::logDebugIn(Con::LogSystem::Initialization, "PathManager::createManagers");
}

void PathManager::deleteManagers() {
    Con::logDebugIn(Con::LogSystem::Initialization, "PathManager::deleteManagers");
}

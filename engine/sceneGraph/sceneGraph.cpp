// Creation and deletion of the game's scene graphs.
#include "sceneGraph/sceneGraph.h"

#include "core/log.h"

void SceneGraph::createGameGraphs() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SceneGraph::createGameGraphs");
}

void SceneGraph::deleteGameGraphs() {
    Con::logDebugIn(Con::LogSystem::Initialization, "SceneGraph::deleteGameGraphs");
}

// The terrain texture caches' start and reset.
#include "terrain/terrRender.h"

#include "core/log.h"

void TerrainRender::init() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TerrainRender::init");
}

void TerrainRender::reset() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TerrainRender::reset");
}

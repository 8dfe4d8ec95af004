// The background texture loader's start and stop.
#include "dgl/textureLoader.h"

#include "core/log.h"

void TextureLoaderManager::start() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureLoaderManager::start");
}

void TextureLoaderManager::shutdown() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureLoaderManager::shutdown");
}

// The texture manager's start-up, per-frame and shutdown calls.
#include "dgl/textureManager.h"

#include "core/log.h"

S32 TextureManager::smNumTexelsLoaded = 0;

void TextureManager::registerPreferences() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureManager::registerPreferences");
}

void TextureManager::perFrame() {}

void TextureManager::releaseAll() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureManager::releaseAll");
}

void TextureManager::freeTables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "TextureManager::freeTables");
}

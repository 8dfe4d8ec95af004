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

void TextureManager::zombify() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::zombify");
}

void TextureManager::resurrect() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::resurrect");
}

void TextureManager::suspendCubeMaps() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::suspendCubeMaps");
}

void TextureManager::resurrectCubeMaps() {
    Con::logDebugIn(Con::LogSystem::Render, "TextureManager::resurrectCubeMaps");
}

// Binding a sky or cloud texture: its reduced copy while small textures are in use and it
// has one.
#pragma once

#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "platform/glEntryTable.h"

inline void bindSkyTexture(const TextureHandle& texture) {
    const TextureEntry* entry = texture.getEntry();
    U32 name = texture.glName();
    if (entry && entry->glNameReduced && TextureManager::useSmallTextures()) {
        name = entry->glNameReduced;
    }
    glBindTexture(GL_TEXTURE_2D, name);
}

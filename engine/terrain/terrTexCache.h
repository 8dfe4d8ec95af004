// TerrainTextureCache: the blended terrain textures kept between frames, shared by every
// terrain block. Only the entry points the blocks call exist so far; nothing is cached
// until the renderer builds textures, so both drop nothing.
#pragma once

#include "platform/types.h"

class TerrainTextureCache {
public:
    // Drops every cached texture (materials rebuilt, a block removed, program exit).
    static void flush();
    // Drops the textures touching squares x..x+width, y..y+height grown by one square.
    static void flushRegion(S32 x, S32 y, S32 width, S32 height);
};

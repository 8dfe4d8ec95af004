// TerrainTextureCache: the entry points of the texture cache.
#include "terrain/terrTexCache.h"

void TerrainTextureCache::flush() {}

void TerrainTextureCache::flushRegion(S32 x, S32 y, S32 width, S32 height) {}

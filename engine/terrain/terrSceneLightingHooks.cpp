// The terrain chunks of the lighting cache: the terrain's 16-bit light map copied whole.
#include "terrain/terrSceneLightingHooks.h"

#include "dgl/gBitmap.h"
#include "lighting/sceneLighting.h"
#include "terrain/terrData.h"

#include <cstring>

namespace {

using TerrainChunk = SceneLighting::PersistInfo::TerrainChunk;

// Connects the lighting cache to the terrain by copying light-map pixels straight between a cache
// chunk and the block's bitmap. Both directions go through lightMapOf, which turns down objects
// and bitmaps that don't fit the fixed chunk size.
constexpr U32 LightMapBytes = SceneLighting::PersistInfo::TerrainLightMapSize *
                              SceneLighting::PersistInfo::TerrainLightMapSize * 2;

// The terrain's light map when it has the cache's form.
GBitmap* lightMapOf(SceneObject* object) {
    TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(object);
    GBitmap* map = terrain ? terrain->getLightMap() : nullptr;
    // The size and depth checks make the fixed-length copies below fit the bitmap.
    return map && map->pixels && map->width == SceneLighting::PersistInfo::TerrainLightMapSize &&
                   map->height == SceneLighting::PersistInfo::TerrainLightMapSize &&
                   map->bytesPerPixel == 2
               ? map
               : nullptr;
}

} // namespace

void installTerrainSceneLightingHooks() {
    SceneLighting::Environment& env = SceneLighting::environment();
    env.saveTerrainChunk = [](SceneObject* object, TerrainChunk& chunk) {
        const GBitmap* map = lightMapOf(object);
        if (map) {
            std::memcpy(chunk.lightMap.get(), map->pixels, LightMapBytes);
        }
        // False means that nothing was written to the chunk.
        return map != nullptr;
    };
    env.loadTerrainChunk = [](SceneObject* object, TerrainChunk& chunk) {
        GBitmap* map = lightMapOf(object);
        if (!map) {
            return false;
        }
        std::memcpy(map->pixels, chunk.lightMap.get(), LightMapBytes);
        // The cast needs no check, because lightMapOf has already found a TerrainBlock. The
        // refresh follows the copy so that it works from the loaded pixels.
        static_cast<TerrainBlock*>(object)->refreshMaterialTextures();
        return true;
    };
}

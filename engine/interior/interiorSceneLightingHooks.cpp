// The interior library's part of the mission lighting pass: texture work, names, and the
// interior chunks of the lighting cache.
#include "interior/interiorSceneLightingHooks.h"

#include "console/consoleVariables.h"
#include "core/log.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lighting/sceneLighting.h"
#include "sceneGraph/interiorNames.h"

#include <memory>

namespace {

using InteriorChunk = SceneLighting::PersistInfo::InteriorChunk;

// The stored maps of each level of an instance: each lit copy as its difference from the
// interior's own map.
bool saveLightMaps(InteriorInstance& instance, InteriorChunk& chunk) {
    // The handle of the placement's own map copies; a second argument of 0 in the manager calls
    // below picks the interior's own maps instead.
    const S32 placed = instance.instanceLightMapHandle();
    for (U32 d = 0; d < instance.detailCount(); ++d) {
        const S32 handle = instance.detailInterior(d)->lightMapHandle;
        U32 stored = 0;
        // A level without light maps, or a placement without copies, still gets its count of 0
        // below, because lightMapsFit wants one entry per level.
        if (handle >= 0 && placed > 0) {
            const Vector<TextureHandle>& slots =
                InteriorLMManager::instanceTextures(handle, placed);
            const U32 count = InteriorLMManager::lightMapCount(handle);
            for (U32 j = 0; j < count && j < slots.size(); ++j) {
                // An empty slot means the placement has no copy of that map. Slots can be skipped
                // this way, which is why the index is stored beside the picture.
                if (slots[j].isNull()) {
                    continue;
                }
                GBitmap* lit = InteriorLMManager::lightMapBitmap(handle, placed, j);
                GBitmap* base = InteriorLMManager::lightMapBitmap(handle, 0, j);
                GBitmap* difference =
                    lit && base ? InteriorChunk::makeDifferenceMap(*lit, *base) : nullptr;
                // One map that cannot be stored fails the whole save, so the caller never reports
                // a partly filled chunk as good.
                if (!difference) {
                    Con::logError("InteriorInstance: light map %u of level %u cannot be stored", j,
                                  d);
                    return false;
                }
                // Both lists run on across the levels and grow in step. With maps 0 and 3 kept for
                // level 0 and map 1 for level 1, mapIndex is 0, 3, 1 and mapsPerLevel is 2, 1.
                chunk.mapIndex.pushBack(j);
                chunk.maps.emplace_back(difference);
                ++stored;
            }
        }
        chunk.mapsPerLevel.pushBack(stored);
    }
    return true;
}

bool saveInteriorChunk(SceneObject* object, InteriorChunk& chunk) {
    InteriorInstance* instance = dynamic_cast<InteriorInstance*>(object);
    // The tests run left to right, so saveLightMaps sees only an interior with at least one level,
    // and the read of level 0 below has something to read.
    if (!instance || instance->detailCount() == 0 || !saveLightMaps(*instance, chunk)) {
        return false;
    }
    // Level 0 decides for the whole chunk whether alarm colours are written.
    chunk.hasAlarm = instance->detailInterior(0)->hasAlarmState;
    for (U32 d = 0; d < instance->detailCount(); ++d) {
        const Vector<ColorI>* normal = instance->normalVertexColors(d);
        const Vector<ColorI>* alarm = instance->alarmVertexColors(d);
        const U32 count = normal ? normal->size() : 0;
        chunk.colorsPerLevel.pushBack(count);
        for (U32 i = 0; i < count; ++i) {
            chunk.normalColors.pushBack((*normal)[i]);
            if (chunk.hasAlarm) {
                // Missing alarm colours are filled from the normal ones, so both lists keep the
                // same length and the loader can use one offset for both. With 4 normal and 3
                // alarm colours, the fourth alarm colour is a copy of the fourth normal one.
                chunk.alarmColors.pushBack(alarm && i < alarm->size() ? (*alarm)[i] : (*normal)[i]);
            }
        }
    }
    return true;
}

// Every stored map names a light map of its level and has its base map's size.
bool lightMapsFit(InteriorInstance& instance, const InteriorChunk& chunk) {
    if (chunk.mapsPerLevel.size() != instance.detailCount()) {
        return false;
    }
    U32 at = 0;
    for (U32 d = 0; d < instance.detailCount(); ++d) {
        const S32 handle = instance.detailInterior(d)->lightMapHandle;
        // A level without maps counts 0, so it accepts a chunk only when that stores nothing for
        // it.
        const U32 count = handle >= 0 ? InteriorLMManager::lightMapCount(handle) : 0;
        if (chunk.mapsPerLevel[d] > count) {
            return false;
        }
        // The position runs on over all levels and is not reset, matching the flat lists that
        // saveLightMaps wrote.
        for (U32 k = 0; k < chunk.mapsPerLevel[d]; ++k, ++at) {
            const U32 index = chunk.mapIndex[at];
            // The index is tested first, so the manager is not asked for a map beyond the level's
            // count.
            const GBitmap* base =
                index < count ? InteriorLMManager::lightMapBitmap(handle, 0, index) : nullptr;
            if (!base || chunk.maps[at]->width != base->width ||
                chunk.maps[at]->height != base->height) {
                return false;
            }
        }
    }
    return true;
}

// Walks the chunk in the same order as lightMapsFit and relies on that check having passed, since
// neither the counts nor the indices are tested again here.
bool applyLightMaps(InteriorInstance& instance, const InteriorChunk& chunk) {
    const S32 placed = instance.instanceLightMapHandle();
    U32 at = 0;
    for (U32 d = 0; d < instance.detailCount(); ++d) {
        const S32 handle = instance.detailInterior(d)->lightMapHandle;
        for (U32 k = 0; k < chunk.mapsPerLevel[d]; ++k, ++at) {
            const U32 index = chunk.mapIndex[at];
            // The instance's own copy, made from the base map when it has none yet.
            InteriorLMManager::lightMapTexture(handle, placed, index);
            GBitmap* lit = InteriorLMManager::lightMapBitmap(handle, placed, index);
            const GBitmap* base = InteriorLMManager::lightMapBitmap(handle, 0, index);
            // If the lookup gave the base map itself, applying the difference would overwrite the
            // picture that the differences of this interior are measured from.
            if (!lit || lit == base ||
                !InteriorChunk::applyDifferenceMap(*chunk.maps[at], *base, *lit)) {
                return false;
            }
        }
    }
    return true;
}

// Checks everything before changing anything, so a chunk that does not fit leaves the
// instance as it was.
bool loadInteriorChunk(SceneObject* object, InteriorChunk& chunk) {
    InteriorInstance* instance = dynamic_cast<InteriorInstance*>(object);
    const bool vertexLighting = Con::getVariableBool("$pref::Interior::VertexLighting", false);
    // Colours and maps are taken back only under the vertex lighting setting that was in force at
    // the start, and only for the same number of levels.
    if (!instance || vertexLighting != SceneLighting::vertexLightingAtStart() ||
        chunk.colorsPerLevel.size() != instance->detailCount()) {
        return false;
    }
    const bool withMaps = !vertexLighting;
    // Maps need a handle of the placement's own, above 0, because they are written into its
    // copies. With vertex lighting the stored maps are neither checked nor applied.
    if (withMaps && (instance->instanceLightMapHandle() <= 0 || !lightMapsFit(*instance, chunk))) {
        return false;
    }
    U32 first = 0;
    for (U32 d = 0; d < instance->detailCount(); ++d) {
        const U32 count = chunk.colorsPerLevel[d];
        Vector<ColorI>* normal = instance->normalVertexColors(d);
        Vector<ColorI>* alarm = instance->alarmVertexColors(d);
        if (!normal || (chunk.hasAlarm && !alarm)) {
            return false;
        }
        normal->setSize(count);
        for (U32 i = 0; i < count; ++i) {
            (*normal)[i] = chunk.normalColors[first + i];
        }
        if (chunk.hasAlarm) {
            alarm->setSize(count);
            for (U32 i = 0; i < count; ++i) {
                (*alarm)[i] = chunk.alarmColors[first + i];
            }
        }
        // The colour lists are flat too: with 4 colours in level 0 and 6 in level 1, level 1
        // starts at 4 and a third level would start at 10.
        first += count;
    }
    return !withMaps || applyLightMaps(*instance, chunk);
}

} // namespace

void installInteriorSceneLightingHooks() {
    SceneLighting::Environment& env = SceneLighting::environment();
    // Named in the lighting's progress lines and the scene graph's zone reports.
    InteriorNames::install([](SceneObject* object) -> const char* {
        auto* interior = dynamic_cast<InteriorInstance*>(object);
        if (!interior) {
            return nullptr;
        }
        // Empty text marks an interior without a file name, while the null above says the object
        // is no interior at all.
        return interior->interiorFile() ? interior->interiorFile() : "";
    });
    env.saveInteriorChunk = saveInteriorChunk;
    env.loadInteriorChunk = loadInteriorChunk;
    env.purgeGLTextures = [] { InteriorLMManager::releaseGLTextures(); };
    env.destroyTextures = [] { InteriorLMManager::destroyTextures(); };
    // The GL textures lost their names when the pass began; they come back from the lit
    // pictures.
    env.downloadGLTextures = [] { InteriorLMManager::refreshTextures(); };
    env.destroyBitmaps = [] { InteriorLMManager::destroyBitmaps(); };
}

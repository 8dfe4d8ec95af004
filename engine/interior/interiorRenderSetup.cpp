// Readying a detail level for drawing: its material textures and reflections, its light
// maps in the registry, the shared lighting textures and the texel density.
#include "interior/interior.h"

#include "core/log.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "interior/interiorLMManager.h"
#include "platform/glCapabilities.h"

// Called by prepForRendering only after the material check has passed.
void Interior::loadLightingTextures() {
    whiteAlphaTexture.set("common/lighting/whiteAlpha255", KindMesh, false);
    whiteNoAlphaTexture.set("common/lighting/whiteNoAlpha", KindMesh, false);
    lightFalloffTexture.set("common/lighting/lightFalloffMono", KindBitmap, true);
}

// Each material's reflection from its material property entry; reflectance 1 without one.
void Interior::loadEnvironmentMaps() {
    // Slot i of every list here belongs to material i, so each list is sized to the material count
    // before the loop indexes it. Reflectance is filled with 1 up front because the loop skips a
    // material without an entry.
    const U32 count = materialList->size();
    environmentMaps.clear();
    environmentMaps.setSize(U32(count));
    environmentCubeMaps.clear();
    environmentCubeMaps.setSize(U32(count));
    environmentReflectance.clear();
    environmentReflectance.setSize(count);
    std::fill(environmentReflectance.begin(), environmentReflectance.end(), 1.0f);
    environmentMapCount = 0;
    const MaterialPropertyMap* map = MaterialPropertyMap::instance();
    for (U32 i = 0; i < count; ++i) {
        const MaterialPropertyMap::MaterialMapping* entry =
            map->findEntry(materialList->getMaterialName(i));
        if (!entry) {
            continue;
        }
        environmentReflectance[i] = entry->reflectivity;
        if (entry->environmentMap) {
            environmentMaps[i].set(entry->environmentMap, KindMesh, false);
            // Counts only the maps whose handle is set after the load, so the count can be lower
            // than the number of entries naming a map.
            environmentMapCount += environmentMaps[i].isNull() ? 0 : 1;
        }
        if (entry->environmentCubeMap && gGLCapabilities.cubeMapSupported) {
            environmentCubeMaps[i].set(entry->environmentCubeMap, KindCubeMap, false);
        }
    }
}

bool Interior::prepForRendering(const char* texturePath) {
    // The flag is set only near the end of a successful call. A call that failed on its materials
    // can therefore be repeated, and it has registered nothing with the light-map manager.
    if (prepared) {
        return true;
    }
    if (materialList) {
        materialList->textureKind = KindInterior;
        materialList->clamp = false;
        materialList->loadAll(texturePath);
        // Only materials that a surface uses have to load; a null handle no surface refers to is
        // tolerated. The index is compared with the handle count first, since the second test
        // indexes with it.
        for (const Surface& surface : surfaces) {
            if (surface.textureIndex >= materialList->handles.size() ||
                materialList->handles[surface.textureIndex].isNull()) {
                Con::logInfo("Failed to load material list.");
                return false;
            }
        }
        loadEnvironmentMaps();
    }
    InteriorLMManager::addInterior(&lightMapHandle, lightMaps.size(), this);
    loadLightingTextures();
    prepared = true;
    computeAverageTexelDensity();
    return true;
}

// Readying a detail level for drawing: its material textures, its light maps in the
// registry, the shared lighting textures and the texel density.
#include "interior/interior.h"

#include "core/log.h"
#include "dgl/materialList.h"
#include "interior/interiorLMManager.h"

void Interior::loadLightingTextures() {
    whiteAlphaTexture.set("common/lighting/whiteAlpha255", KindMesh, false);
    whiteNoAlphaTexture.set("common/lighting/whiteNoAlpha", KindMesh, false);
    lightFalloffTexture.set("common/lighting/lightFalloffMono", KindBitmap, true);
}

bool Interior::prepForRendering(const char* texturePath) {
    if (prepared) {
        return true;
    }
    if (materialList) {
        materialList->textureKind = KindInterior;
        materialList->clamp = false;
        materialList->loadAll(texturePath);
        for (const Surface& surface : surfaces) {
            if (surface.textureIndex >= materialList->handles.size() ||
                materialList->handles[surface.textureIndex].isNull()) {
                Con::logInfo("Failed to load material list.");
                return false;
            }
        }
        environmentMaps.assign(materialList->size(), TextureHandle());
    }
    // The material property map holds no environment maps yet: every material has none.
    environmentMapCount = 0;
    InteriorLMManager::addInterior(&lightMapHandle, lightMaps.size(), this);
    loadLightingTextures();
    prepared = true;
    computeAverageTexelDensity();
    return true;
}

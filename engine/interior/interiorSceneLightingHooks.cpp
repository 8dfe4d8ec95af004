// The interior library's part of the mission lighting pass.
#include "interior/interiorSceneLightingHooks.h"

#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lighting/sceneLighting.h"

void installInteriorSceneLightingHooks() {
    SceneLighting::Environment& env = SceneLighting::environment();
    env.interiorFileName = [](SceneObject* object) -> const char* {
        auto* interior = dynamic_cast<InteriorInstance*>(object);
        return interior ? interior->interiorFile() : nullptr;
    };
    env.purgeGLTextures = [] { InteriorLMManager::releaseGLTextures(); };
    env.destroyTextures = [] { InteriorLMManager::destroyTextures(); };
    // The GL textures lost their names when the pass began; they come back from the lit
    // pictures.
    env.downloadGLTextures = [] { InteriorLMManager::refreshTextures(); };
    env.destroyBitmaps = [] { InteriorLMManager::destroyBitmaps(); };
}

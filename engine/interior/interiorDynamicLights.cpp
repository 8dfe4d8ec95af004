// Dynamic point lights on a placed interior: each light's surfaces come from a per-light
// cache that asks the BSP again only when the light's box moves; entries of lights that
// stop reaching the interior are freed after 1000 more draws.
#include "interior/interiorInstance.h"

#include "interior/boxPolyhedron.h"
#include "interior/interior.h"
#include "interior/interiorScratch.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"

namespace {

constexpr U32 CacheAgeLimit = 1000;

} // namespace

void InteriorInstance::renderDynamicLights(SceneRenderPass* pass, Interior& level) {
    if (!smPreferences.dynamicLights || !getSceneGraph() ||
        !getSceneGraph()->getLightManager()) {
        return;
    }
    ::Vector<LightDescription*> lights;
    getSceneGraph()->getLightManager()->getLights(lights);
    for (LightDescription* light : lights) {
        if (light->type != LightDescription::Point) {
            continue;
        }
        Point3F center;
        mRenderWorldToObj.transformPointTo(light->position, center);
        center.set(center.x / mObjScale.x, center.y / mObjScale.y, center.z / mObjScale.z);
        const Point3F reach(light->radius, light->radius, light->radius);
        const Box3F box(center - reach, center + reach);
        if (!box.overlapsBox(mObjBox) || !pass->isBoxVisible(this, box)) {
            continue;
        }
        DynamicLightCacheEntry& entry = mDynamicLightCache[light];
        if (!entry.valid || entry.box != box) {
            ScratchArray<U32> found(IndexSet::Capacity);
            U32 count = 0;
            if (!level.surfacesInBox(box, found.data(), count)) {
                continue;
            }
            entry.surfaces.assign(found.data(), found.data() + count);
            entry.box = box;
            entry.valid = true;
        }
        entry.age = 0;
        if (!entry.surfaces.empty()) {
            level.renderLight(*light, mRenderWorldToObj, mObjScale, entry.surfaces.data(),
                              U32(entry.surfaces.size()));
        }
    }
    if (lights.empty()) {
        return;
    }
    for (auto it = mDynamicLightCache.begin(); it != mDynamicLightCache.end();) {
        if (it->second.age <= CacheAgeLimit) {
            ++it->second.age;
            ++it;
        } else {
            it = mDynamicLightCache.erase(it);
        }
    }
}

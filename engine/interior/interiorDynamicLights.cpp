// Dynamic point lights on a placed interior: each light's surfaces come from a per-light
// cache that asks the BSP again only when the light's box moves; entries of lights that
// stop reaching the interior are freed after 1000 more draws.
#include "interior/interiorInstance.h"

#include "interior/boxPolyhedron.h"
#include "interior/interior.h"
#include "interior/interiorScratch.h"
#include "lighting/interiorLightZones.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"

#include <algorithm>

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
    InteriorSurfaceZones zones;
    // Without a zone range every surface stands in the instance's own zone.
    zones.zones = level.surfaceZones.data();
    zones.count = zoneRangeStart() == -1 ? 0 : level.surfaceZones.size();
    zones.zoneBase = zoneRangeStart();
    zones.outsideZone = zoneOfRef(0);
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
            entry.surfaces.clearKeepingStorage();
            for (U32 i = 0; i < count; ++i) {
                entry.surfaces.pushBack(found[i]);
            }
            entry.box = box;
            entry.valid = true;
        }
        entry.age = 0;
        if (!entry.surfaces.empty()) {
            // The cache keeps every surface in the box; the trim works on a copy.
            ScratchArray<U32> lit(U32(entry.surfaces.size()));
            std::copy(entry.surfaces.begin(), entry.surfaces.end(), lit.data());
            const U32 count = filterSurfacesByLightZone(lit.data(), U32(entry.surfaces.size()),
                                                        *light, zones);
            if (count != 0) {
                level.renderDynamicLight(*light, mRenderWorldToObj, mObjScale, lit.data(), count);
            }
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

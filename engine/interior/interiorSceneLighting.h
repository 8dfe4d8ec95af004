// The scene lighting pass's worker for a placed interior: it lights the placement's own
// light maps with the sun (shadows from interiors, terrain and static shapes measured
// through a ShadowVolumeTree) and hands the add-on's static lights to InteriorLightPass.
#pragma once

#include "interior/interiorStaticLighting.h"
#include "lighting/sceneLighting.h"
#include "lighting/stockLighting.h"

#include <vector>

class Interior;
class InteriorInstance;

class SceneLighting::InteriorProxy : public SceneLighting::ObjectProxy {
public:
    explicit InteriorProxy(SceneObject* object);

    bool loadResources() override;
    void init() override;
    bool prepareLight(LightDescription* light) override;
    void light(LightDescription* light) override;
    void finishLight(bool lastLight) override;
    U32 resourceCRC() override;

    InteriorInstance* instance() const;
    const BoxLightHull& hull() const { return mHull; }
    // Whether one of the placement's zones is the outside (zone 0).
    bool inOutsideZone() const;
    // The lowest detail level's surfaces seen from outside that face the light, as
    // occluders (nothing when the placement is not outside).
    void insertOutsideOccluders(ShadowVolumeTree& tree, const LightDescription& light) const;

    // Makes scene lighting create these proxies for interiors; called at game start.
    static void install();

    // The sun's light with the shadows of the other objects lit with it.
    void lightWithSun(const LightDescription& light, const ::Vector<ObjectProxy*>& current);

private:
    void lightLevelWithSun(Interior& level, ShadowVolumeTree& tree, const LightDescription& light);

    BoxLightHull mHull;
    InteriorLightPass mPass;
};

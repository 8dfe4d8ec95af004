// LightingProperties: the lighting record every scene object carries: whether it takes the
// sun and light-map lighting, its custom ambient colours, its light group and how its
// dynamic shadow behaves.
#pragma once

#include "core/vector.h"
#include "math/mColor.h"
#include "platform/types.h"

class SceneObject;
class ShapeShadow;
struct LightDescription;

struct LightingProperties {
    // One light's shadow of the shape.
    struct ShadowEntry {
        const LightDescription* light;
        ShapeShadow* shadow;
    };

    LightingProperties();
    ~LightingProperties();
    LightingProperties(const LightingProperties&) = delete;
    LightingProperties& operator=(const LightingProperties&) = delete;

    // The shadow kept for the light; null when there is none yet.
    ShapeShadow* findShadow(const LightDescription* light) const;
    // The shadow kept for the light, created the first time the light asks.
    ShapeShadow& shadowFor(const LightDescription* light);
    void clearShadows();

    SceneObject* owner = nullptr;
    bool receiveLMLighting = true;
    bool receiveSunLight = true;
    bool useAdaptiveSelfIllumination = false;
    bool useCustomAmbientLighting = false;
    bool customAmbientSelfIllumination = false;
    bool disableDynamicShadows = false;
    bool disableDynamicShadowMove = false;
    bool disableDynamicShadowAnimate = false;
    ColorF customAmbientLighting;
    ColorF customAmbientLightingWhenOff;
    // ";"-separated names of static lights or groups of them; null for none.
    StringTableEntry lightGroupName = nullptr;
    // The ghost indices of the light-group lights, on the client.
    Vector<S32> lightGroupIds;
    // The shape's dynamic shadows, owned.
    Vector<ShadowEntry> shadows;
};

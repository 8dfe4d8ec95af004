// LightingProperties: the lighting record every scene object carries: whether it takes the
// sun and light-map lighting, its custom ambient colours, its light group and how its
// dynamic shadow behaves.
#pragma once

#include "core/vector.h"
#include "math/mColor.h"
#include "platform/types.h"

class SceneObject;

struct LightingProperties {
    LightingProperties();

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
};

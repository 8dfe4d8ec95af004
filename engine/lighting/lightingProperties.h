// LightingProperties: the lighting record every scene object carries: whether it takes the
// sun and light-map lighting, its custom ambient colours, its light group and how its
// dynamic shadow behaves. Scene objects stand below the lighting add-on, so making and
// destroying the record needs nothing of it: the shadows, which only the add-on makes, go
// back through the release function it installs as the program starts.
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

    using ShadowRelease = void (*)(ShapeShadow* shadow);

    LightingProperties() = default;
    ~LightingProperties() {
        for (const ShadowEntry& entry : shadows) {
            releaseShadow(entry.shadow);
        }
    }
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
    ColorF customAmbientLighting = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF customAmbientLightingWhenOff = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    // ";"-separated names of static lights or groups of them; null for none.
    StringTableEntry lightGroupName = nullptr;
    // The ghost indices of the light-group lights, on the client.
    Vector<S32> lightGroupIds;
    // The shape's dynamic shadows, owned.
    Vector<ShadowEntry> shadows;

    inline static ShadowRelease releaseShadow = nullptr;
};

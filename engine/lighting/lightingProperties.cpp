// LightingProperties: the defaults of a new scene object's lighting record and the shadows
// it owns.
#include "lighting/lightingProperties.h"

#include "lighting/shapeShadow.h"

LightingProperties::LightingProperties()
    : customAmbientLighting(0.0f, 0.0f, 0.0f, 1.0f),
      customAmbientLightingWhenOff(0.0f, 0.0f, 0.0f, 1.0f) {}

LightingProperties::~LightingProperties() {
    clearShadows();
}

ShapeShadow* LightingProperties::findShadow(const LightDescription* light) const {
    for (const ShadowEntry& entry : shadows) {
        if (entry.light == light) {
            return entry.shadow;
        }
    }
    return nullptr;
}

ShapeShadow& LightingProperties::shadowFor(const LightDescription* light) {
    if (ShapeShadow* shadow = findShadow(light)) {
        return *shadow;
    }
    shadows.pushBack({light, new ShapeShadow});
    return *shadows.last().shadow;
}

void LightingProperties::clearShadows() {
    for (ShadowEntry& entry : shadows) {
        delete entry.shadow;
    }
    shadows.clear();
}

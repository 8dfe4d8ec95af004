// LightingProperties: the shadows a scene object's lighting record owns.
#include "lighting/lightingProperties.h"

#include "lighting/shapeShadow.h"

namespace {
void deleteShadow(ShapeShadow* shadow) {
    delete shadow;
}

// A registration record: records destroyed later free their shadows through it.
struct ShadowReleaseInstaller {
    ShadowReleaseInstaller() { LightingProperties::releaseShadow = deleteShadow; }
} gShadowReleaseInstaller;
} // namespace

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
        deleteShadow(entry.shadow);
    }
    shadows.clear();
}

// The lighting add-on's preferences.
#include "lighting/lightingPreferences.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "lighting/lightingAddOn.h"
#include "lighting/lightingUtilities.h"

#include <algorithm>

// Script variables are bound to the fields of this one object, so a script's write is what the
// lighting code reads next, with no copy to keep in step. Registration also binds the relight
// filter and resets the sun and ambient flags. Values arrive unchecked; the shadow detail size is
// brought into range only when shadowDetailSize is called.
LightingPreferences gLightingPreferences;

void registerAddOnPreferences() {
    LightingPreferences& p = gLightingPreferences;
    // The console type must match the field's width: TypeBool goes with the U8 fields, TypeS32
    // with S32 and TypeF32 with F32.
    Con::bindNativeVariable("pref::OpenGL::kvDynamicDTSVectorLighting", TypeBool,
                            &p.kvDynamicDTSVectorLighting);
    Con::bindNativeVariable("pref::TS::kvShadowDetailSize", TypeS32, &p.kvShadowDetailSize);
    Con::bindNativeVariable("pref::OpenGL::kvDynamicParticleSystemLighting", TypeBool,
                            &p.kvDynamicParticleSystemLighting);
    Con::bindNativeVariable("pref::OpenGL::kvDynamicDTSShadingDiffuseAmount", TypeF32,
                            &p.kvDynamicDTSShadingDiffuseAmount);
    Con::bindNativeVariable("pref::TS::kvMultiDynamicDTSShadows", TypeBool,
                            &p.kvMultiDynamicDTSShadows);
    Con::bindNativeVariable("pref::kvLightManager::kvLightingProfileQuality", TypeS32,
                            &p.kvLightingProfileQuality);
    Con::bindNativeVariable("pref::kvLightManager::kvLightingProfileAllowShadows", TypeBool,
                            &p.kvLightingProfileAllowShadows);
    Con::bindNativeVariable("pref::Terrain::kvUndergroundWater", TypeBool,
                            &p.kvUndergroundWater);
    Con::bindNativeVariable("pref::Interior::kvDetailMaps", TypeBool, &p.kvDetailMaps);
    registerRelightFilterVariables();
    LightingModuleState& state = gLightingState;
    // Only these flags are reset; the recorded sun colour and the zone filter keep their values.
    state.receiveSunAsVector = false;
    state.adaptiveSelfIllumination = false;
    state.customAmbient = false;
    state.customAmbientOnlySelfIllum = false;
}

S32 shadowDetailSize() {
    S32& size = gLightingPreferences.kvShadowDetailSize;
    // Working through a reference writes the result back, so a script that set 9 reads 6
    // afterwards, and -1 becomes 0.
    size = std::clamp(size, 0, 6);
    return size;
}

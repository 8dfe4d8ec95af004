// The lighting add-on's nine script preferences, bound as native variables when a light
// manager is constructed.
#pragma once

#include "platform/types.h"

struct LightingPreferences {
    // Booleans are bytes holding 0 or 1, as script booleans bind.
    U8 kvDynamicDTSVectorLighting = 0;
    S32 kvShadowDetailSize = 0; // one of the seven shadow detail tables, 0..6
    U8 kvDynamicParticleSystemLighting = 1;
    F32 kvDynamicDTSShadingDiffuseAmount = 0.3f;
    U8 kvMultiDynamicDTSShadows = 1;
    S32 kvLightingProfileQuality = 0;
    U8 kvLightingProfileAllowShadows = 1;
    U8 kvUndergroundWater = 0; // script-visible only
    U8 kvDetailMaps = 1;
};

extern LightingPreferences gLightingPreferences;

// Binds the nine preferences and clears the four vector-lighting flags of the module state.
void registerAddOnPreferences();

// "$pref::TS::kvShadowDetailSize" clamped into 0..6, the clamped value written back.
S32 shadowDetailSize();

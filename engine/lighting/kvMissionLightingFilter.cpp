// kvMissionLightingFilter: no filter objects exist yet, so every group leaves colours as
// they are.
#include "lighting/kvMissionLightingFilter.h"

void kvMissionLightingFilter::filterLightColors(U32, ColorF&, ColorF&) {}

void kvMissionLightingFilter::filterLight(ColorF&, ColorF&, S32) {}

// kvMissionLightingFilter: the mission's tint of submitted lights, by filter group. Filter
// objects are not made yet, so no group has a filter and colours pass unchanged.
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

class kvMissionLightingFilter {
public:
    // Scales the colours by the group's filter when the group has one.
    static void filterLightColors(U32 group, ColorF& color, ColorF& ambient);
    // Scales the colours by the filter of the zone (else of zone 0) when there is one.
    static void filterLight(ColorF& color, ColorF& ambient, S32 zone);
};

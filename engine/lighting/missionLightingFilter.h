// The mission lighting filter: a placed object (game/kvMissionLightingFilter.h) whose
// datablock tints and scales every static light of its zone and can shift lights toward blue
// or red by how bright they are against a reference light. Filters join
// "kvMissionLightingFilterSet" on the client; the sun and the add-on's static lights pass
// their colours through applyMissionLightingFilter when they register.
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

struct MissionLightingFilterSettings {
    F32 lightingIntensity = 1.0f;
    ColorF lightingFilter = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    bool cinematicFilter = false;
    F32 cinematicFilterAmount = 1.0f;
    F32 cinematicFilterReferenceIntensity = 1.0f;
    ColorF cinematicFilterReferenceColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
};

// What a filter object in "kvMissionLightingFilterSet" answers.
class MissionLightingFilterLink {
public:
    virtual ~MissionLightingFilterLink() = default;
    // The first zone the object stands in (0 outside, -1 not filed).
    virtual S32 filterZone() const = 0;
    // Null without a datablock of the filter's class.
    virtual const MissionLightingFilterSettings* filterSettings() const = 0;
};

// Scales, tints and (with the cinematic filter) shifts a light's colour and ambient.
void filterLightColours(const MissionLightingFilterSettings& settings, ColorF& colour,
                        ColorF& ambient);

// Applies the filter of the zone, else the last outdoor filter; no change without one.
void applyMissionLightingFilter(ColorF& colour, ColorF& ambient, S32 zone);

// The mission lighting filter's choice of filter and its colour arithmetic.
#include "lighting/missionLightingFilter.h"

#include "console/sim.h"
#include "console/simSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Rewrites a light's colour and ambient in place under a single mission filter.
// applyMissionLightingFilter prefers a filter for the light's own zone and falls back to one for
// zone 0; filterLightColours then scales both colours and, if asked, shifts their hue by a shared
// amount. Each step clamps its result to 0..1 before the next one reads it. With no filter or no
// settings the colours stay untouched.
void clampColour(ColorF& c) {
    c.red = std::clamp(c.red, 0.0f, 1.0f);
    c.green = std::clamp(c.green, 0.0f, 1.0f);
    c.blue = std::clamp(c.blue, 0.0f, 1.0f);
    c.alpha = std::clamp(c.alpha, 0.0f, 1.0f);
}

void scaleBy(ColorF& c, F32 intensity, const ColorF& tint) {
    c.red *= intensity * tint.red;
    c.green *= intensity * tint.green;
    c.blue *= intensity * tint.blue;
    c.alpha *= intensity * tint.alpha;
    clampColour(c);
}

// Brighter than the reference (t > 0) turns bluer, dimmer turns redder; green loses half of
// |t| either way. Alpha stays.
void shift(ColorF& c, F32 t) {
    c.red *= 1.0f - t;
    // For t = 0.2 red is multiplied by 0.8, green by 0.9 and blue by 1.2; for t = -0.2 red and
    // blue swap factors and green keeps 0.9.
    c.green *= 1.0f - (1.0f - std::min(1.0f + t, 1.0f - t)) * 0.5f;
    c.blue *= 1.0f + t;
    clampColour(c);
}

F32 rgbSum(const ColorF& c) {
    return c.red + c.green + c.blue;
}

} // namespace

void filterLightColours(const MissionLightingFilterSettings& s, ColorF& colour, ColorF& ambient) {
    const F32 intensity = s.lightingIntensity;
    scaleBy(colour, intensity, s.lightingFilter);
    scaleBy(ambient, intensity, s.lightingFilter);
    if (!s.cinematicFilter) {
        return;
    }
    // Measured on the scaled, clamped colours, so the reference is multiplied by the same
    // intensity to stay comparable.
    F32 t =
        rgbSum(colour) + rgbSum(ambient) -
        s.cinematicFilterReferenceIntensity * intensity * rgbSum(s.cinematicFilterReferenceColor);
    // An excess counts a quarter as much as a shortfall: at amount 1, a difference of +1 gives
    // 0.025 and -1 gives -0.1.
    t = s.cinematicFilterAmount * (t > 0.0f ? t * 0.25f : t) * 0.1f;
    shift(colour, t);
    shift(ambient, t);
}

void applyMissionLightingFilter(ColorF& colour, ColorF& ambient, S32 zone) {
    SimSet* set = Sim::kvMissionLightingFilterSet();
    if (!set) {
        return;
    }
    const MissionLightingFilterLink* chosen = nullptr;
    const MissionLightingFilterLink* outdoor = nullptr;
    for (SimObject* object : *set) {
        const auto* filter = dynamic_cast<const MissionLightingFilterLink*>(object);
        if (!filter) {
            continue;
        }
        const S32 filterZone = filter->filterZone();
        if (filterZone == zone) {
            chosen = filter;
            break;
        }
        if (filterZone == 0) {
            // Later zone 0 filters replace earlier ones, whereas the first exact match ends the
            // search.
            outdoor = filter;
        }
    }
    if (!chosen) {
        chosen = outdoor;
    }
    const MissionLightingFilterSettings* settings = chosen ? chosen->filterSettings() : nullptr;
    if (settings) {
        filterLightColours(*settings, colour, ambient);
    }
}

// Item: the light a client item gives, constant or pulsing with the simulation clock.
#include "game/item.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "math/mScalar.h"
#include "platform/platformTime.h"

#include <cmath>

namespace {

// Fills and submits an item's point light. joinLightSet() enters the item in the light set, if
// there is one, and starts the pulse clock; registerLights() later works out a brightness from
// fade, light type and clock, and clamps each colour channel to 0..1 before submitting.
F32 unit(F32 value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
} // namespace

void Item::joinLightSet() {
    if (SimSet* lights = Sim::lightSet()) {
        lights->addObject(this);
    }
    mLightStartMs = getAccumulatedTimeMs();
}

void Item::registerLights(LightManager* manager, bool staticLighting) {
    if (staticLighting || !mItemData || (mItemData->lightOnlyStatic && !mStatic)) {
        return;
    }
    F32 intensity = fadeValue();
    if (mItemData->lightType == ItemData::PulsingLight) {
        // A period of zero or less becomes 1 ms, which keeps the division below defined.
        const F32 period = mItemData->lightTime > 0 ? F32(mItemData->lightTime) : 1.0f;
        const F32 elapsed = F32(getAccumulatedTimeMs() - mLightStartMs);
        // Swings between 0.15 and 1 over two periods: 0.575 at the start, 1 after half a period,
        // 0.15 after one and a half.
        intensity *= 0.15f + 0.85f * 0.5f * (1.0f + std::sin(Math::Pi * elapsed / period));
    } else if (mItemData->lightType != ItemData::ConstantLight) {
        return;
    }
    const ColorF& color = mItemData->lightColor;
    mLight.type = LightDescription::Point;
    mLight.position = getWorldBox().center();
    mLight.color = ColorF(unit(color.red * intensity), unit(color.green * intensity),
                          unit(color.blue * intensity), unit(color.alpha * intensity));
    mLight.radius = mItemData->lightRadius;
    manager->submitLight(&mLight);
}

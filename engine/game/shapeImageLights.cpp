// ShapeBase: the lights that mounted images give while their object is in "LightSet":
// constant, pulsing, or fading out after each fire, at the image's mount point.
#include "game/shapeBase.h"

#include "console/simEvent.h"
#include "math/mScalar.h"

#include <cmath>

namespace {

// On each pass over the slots, registerLights finds where an image is mounted and has the slot's
// MountedImage work out a brightness from the time since mLightTimeMs, a stamp that all slots
// share. The scaled colour goes into the slot's own light, whose address is submitted to the
// manager. PulseFloor is the lowest brightness of a pulsing light.
constexpr F32 PulseFloor = 0.15f;

F32 shapeImageLightsUnit(F32 value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

void ShapeBase::registerLights(LightManager* manager, bool lightingScene) {
    for (U32 slot = 0; slot < MaxMountedImages; ++slot) {
        MountedImage& image = mMountedImages[slot];
        // registerLight dereferences dataBlock without a check, so empty slots have to be dropped
        // here.
        if (!image.dataBlock || image.dataBlock->lightType == ShapeBaseImageData::NoLight) {
            continue;
        }
        Matrix44F mount;
        getRenderMountTransform(U32(image.dataBlock->mountPoint), &mount);
        Point3F position;
        mount.getColumn(3, position);
        image.registerLight(manager, lightingScene, position, mLightTimeMs);
    }
}

void ShapeBase::MountedImage::registerLight(LightManager* manager, bool lightingScene,
                                            const Point3F& position, U32 stampMs) {
    if (lightingScene) {
        return;
    }
    const ShapeBaseImageData& data = *dataBlock;
    // Subtracting before the conversion keeps the milliseconds exact, as F32 holds whole numbers
    // exactly only up to 16777216, under five hours.
    const F32 elapsed = F32(Sim::currentTime() - stampMs);
    // A light time of 0 or less pulses once a millisecond and gives no fire flash.
    const F32 period = data.lightTime > 0 ? F32(data.lightTime) : 1.0f;
    F32 intensity = 0.0f;
    switch (data.lightType) {
    case ShapeBaseImageData::ConstantLight:
        intensity = 1.0f;
        break;
    case ShapeBaseImageData::PulsingLight:
        // With a lightTime of 1000 this gives 0.575 at 0 ms, 1.0 at 500 and 0.15 at 1500, so a
        // full cycle takes twice the light time.
        intensity =
            PulseFloor + (1.0f - PulseFloor) * 0.5f * (1.0f + std::sin(Math::Pi * elapsed / period));
        break;
    case ShapeBaseImageData::WeaponFireLight:
        if (data.lightTime <= 0 || elapsed > period) {
            return;
        }
        // With a lightTime of 1000, 250 ms after the stamp leaves 0.75.
        intensity = 1.0f - elapsed / period;
        break;
    default:
        return;
    }
    const ColorF& color = data.lightColor;
    Point3F offset;
    data.mountTransform.getColumn(3, offset);
    light.type = LightDescription::Point;
    light.color = ColorF(shapeImageLightsUnit(color.red * intensity),
                         shapeImageLightsUnit(color.green * intensity),
                         shapeImageLightsUnit(color.blue * intensity),
                         shapeImageLightsUnit(color.alpha * intensity));
    light.radius = data.lightRadius;
    light.position = position + offset;
    manager->submitLight(&light);
}

// SceneObject::sampleSceneLighting: the light of the terrain or interior below the object,
// eased from frame to frame.
#include "sim/sceneObject.h"

#include "console/simEvent.h"

#include <cmath>

namespace {
// Straight down from the centre of the render box.
const F32 SampleDepth = 100.0f;
// Each colour channel moves at most this far per millisecond.
const F32 EasingPerMs = 0.01f * 0.2f;

// Moves from towards to by at most limit and keeps the result within 0 to 1. After 16 ms the limit
// is 0.032, so 0.2 heading for 0.8 gives 0.232.
F32 easeChannel(F32 from, F32 to, F32 limit) {
    const F32 step = std::fmax(-limit, std::fmin(limit, to - from));
    return std::fmax(0.0f, std::fmin(1.0f, from + step));
}
} // namespace

bool SceneObject::sampleSceneLighting(ColorF& out) {
    // The highlight colour bypasses the sample record, so easing later resumes from the colour
    // stored before the highlight.
    if (getHighlighted() != 0) {
        out = ColorF(0.4f, 0.8f, 0.9f, 1.0f);
        return true;
    }
    LightingSample& sample = mLightingSample;
    if (sample.dirty) {
        resampleSceneLighting();
    }
    if (!sample.valid) {
        // Forgetting the previous colour lets the next valid sample show at once instead of easing
        // in. The caller still gets the last stored colour along with false.
        sample.hasPrevious = false;
        out = sample.previousColor;
        return false;
    }
    // Chosen anew on each call, so a change of alarm state or of receiveLMLighting takes effect
    // without another ray cast.
    ColorF color = sampledColor();
    const U32 now = Sim::currentTime();
    if (sample.hasPrevious) {
        // A channel needs 500 ms to cross from 0 to 1. The unsigned subtraction stays right when
        // the millisecond clock wraps.
        const F32 limit = F32(now - sample.previousTimeMs) * EasingPerMs;
        color.red = easeChannel(sample.previousColor.red, color.red, limit);
        color.green = easeChannel(sample.previousColor.green, color.green, limit);
        color.blue = easeChannel(sample.previousColor.blue, color.blue, limit);
    }
    sample.previousColor = color;
    sample.previousTimeMs = now;
    sample.hasPrevious = true;
    out = color;
    return true;
}

void SceneObject::resampleSceneLighting() {
    LightingSample& sample = mLightingSample;
    const LightingHooks& hooks = lightingHooks();
    sample.dirty = false;
    // The ray starts inside this object's own render box, so its collision is off during the cast.
    // Any early return added below must still reach resumeCollision.
    suspendCollision();
    // Cleared first, so a miss, an absent hook or a hook that returns false leaves the sample
    // invalid.
    sample.valid = false;
    sample.sampledInterior = nullptr;
    const Point3F start = mRenderWorldBox.center();
    const Point3F end(start.x, start.y, start.z - SampleDepth);
    RayHitInfo hit;
    hit.clearForCast();
    if (Container::clientContainer().rayCast(start, end, TerrainObjectType | InteriorObjectType,
                                             &hit)) {
        if (!(hit.object->getTypeMask() & InteriorObjectType)) {
            if (hooks.sampleTerrainLightMap &&
                hooks.sampleTerrainLightMap(hit, sample.firstColor)) {
                sample.litByTerrain = true;
                sample.valid = true;
            }
        } else if (hit.surfaceIndex != -1 && hooks.sampleInteriorLightMaps &&
                   hooks.sampleInteriorLightMaps(hit, sample.firstColor, sample.secondColor)) {
            sample.sampledInterior = hit.object;
            sample.litByTerrain = false;
            sample.valid = true;
        }
    }
    resumeCollision();
}

ColorF SceneObject::sampledColor() const {
    if (!mLightingProperties.receiveLMLighting) {
        return ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    }
    SceneObject* interior = mLightingSample.sampledInterior;
    const LightingHooks& hooks = lightingHooks();
    // Only an interior sample can use the second colour; over terrain the pointer is null and the
    // first colour stands.
    if (interior && hooks.isInAlarm && hooks.isInAlarm(interior)) {
        return mLightingSample.secondColor;
    }
    return mLightingSample.firstColor;
}

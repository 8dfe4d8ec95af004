// An instance's animated lights: steps, the light-state entries they feed, switching by
// index and by name, and the compositing of intensity maps into light-map pixels.
#include "interior/interiorInstance.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "interior/interior.h"
#include "math/mRandom.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// The flicker lights' own generator, shared by every instance.
std::unique_ptr<MRandomLCG> gFlickerRandom;

// Alpha counts too, so a change in alpha alone makes updateLight apply the light again.
bool sameColor(const ColorI& a, const ColorI& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

} // namespace

InstanceLightSet* InteriorInstance::lightSet(U32 level) {
    return level < mLightSets.size() ? &mLightSets[level] : nullptr;
}

// Rebuilds the state of every level from the interior's data, dropping whatever the lights had
// reached. Within a level the entries and dirty bits must be sized before the light loop, because
// applyLightState writes into both.
void InteriorInstance::buildLightSets() {
    mLightSets.clear();
    mLightSets.setSize(U32(detailCount()));
    for (U32 level = 0; level < detailCount(); ++level) {
        const Interior& interior = *detailInterior(level);
        InstanceLightSet& set = mLightSets[level];
        set.dirtySurfaces.setSize(interior.surfaces.size());
        set.dirtySurfaces.clear();
        set.entries.clear();
        set.entries.setSize(U32(interior.lightStateEntryCount));
        set.lights.clear();
        set.lights.setSize(U32(interior.animatedLights.size()));
        for (U32 i = 0; i < interior.animatedLights.size(); ++i) {
            const Interior::AnimatedLight& info = interior.animatedLights[i];
            InstanceLight& light = set.lights[i];
            if (info.stateCount > 0) {
                const Interior::LightState& first = interior.lightStates[info.stateIndex];
                // Set before applyLightState, which copies the colour from the light's record and
                // not from the state. A light without states keeps its default colour.
                light.color = ColorI(first.red, first.green, first.blue, 255);
            }
            light.alarm = (info.flags & 0x8) ? 1 : 0;
            applyLightState(level, i);
        }
    }
}

void InteriorInstance::updateLights(U32 elapsedMs) {
    for (U32 level = 0; level < mLightSets.size(); ++level) {
        for (U32 i = 0; i < mLightSets[level].lights.size(); ++i) {
            const InstanceLight& light = mLightSets[level].lights[i];
            // In alarm mode the alarm lights run whether or not they are active, and all others
            // stand still. Otherwise only active lights that are not alarm lights run.
            const bool runs = mAlarmMode ? light.alarm == 1 : light.active == 1 && light.alarm == 0;
            if (runs) {
                updateLight(level, i, elapsedMs);
            }
        }
    }
}

void InteriorInstance::updateLight(U32 level, U32 light, U32 elapsedMs) {
    InstanceLight& record = mLightSets[level].lights[light];
    const U32 state = record.currentState;
    // State and colour are copied because record is a reference that the advance changes in place.
    // Comparing with the copies keeps an unchanged light from marking its surfaces for another
    // redraw.
    const ColorI color = record.color;
    advanceInteriorLight(*detailInterior(level), light, record, elapsedMs, gFlickerRandom);
    if (record.currentState != state || !sameColor(record.color, color)) {
        applyLightState(level, light);
    }
}

void InteriorInstance::applyLightState(U32 level, U32 light) {
    const Interior& interior = *detailInterior(level);
    InstanceLightSet& set = mLightSets[level];
    const Interior::AnimatedLight& info = interior.animatedLights[light];
    const InstanceLight& record = set.lights[light];
    // Also catches a light without states (0 >= 0), whose stateIndex must not be used.
    if (record.currentState >= info.stateCount) {
        return;
    }
    // A light's states lie in one run of the shared array: with stateIndex 10 and currentState 2
    // this reads element 12. The state's data records form a run in the same way, so dataIndex 40
    // and dataCount 3 visit 40, 41 and 42.
    const Interior::LightState& state = interior.lightStates[info.stateIndex + record.currentState];
    for (U32 d = state.dataIndex; d < U32(state.dataIndex) + state.dataCount; ++d) {
        const Interior::LightStateData& data = interior.lightStateData[d];
        LightStateEntry& entry = set.entries[data.lightStateIndex];
        entry.color = record.color;
        // The entry points into the interior's buffer and holds no copy, so it is valid only while
        // that buffer stays in place. Null stands for a state without an intensity map on this
        // surface.
        entry.intensityMap = data.mapIndex == Interior::NoIntensityMap
                                 ? nullptr
                                 : interior.stateDataBuffer.data() + data.mapIndex;
        entry.alarm = (info.flags & 0x8) ? 1 : 0;
        // Only marks the surface. Its light map is redrawn later by uploadDirtyLightMaps, so
        // several changes before that cost one redraw.
        set.dirtySurfaces.set(data.surfaceIndex);
    }
}

void InteriorInstance::activateLightByIndex(U32 level, U32 light) {
    InstanceLight& record = mLightSets[level].lights[light];
    // A light that is already on keeps its place in the animation, and nothing is sent.
    if (record.active == 1) {
        return;
    }
    record.active = 1;
    lightSwitched(level, light);
}

void InteriorInstance::deactivateLightByIndex(U32 level, U32 light) {
    InstanceLight& record = mLightSets[level].lights[light];
    if (record.active == 0) {
        return;
    }
    // lightSwitched still runs for a light going off, so it rests at its first state and not at
    // the colour it had reached.
    record.active = 0;
    lightSwitched(level, light);
}

// Back to the first state; the server sends a triggerable light's new state.
void InteriorInstance::lightSwitched(U32 level, U32 light) {
    const Interior& interior = *detailInterior(level);
    const Interior::AnimatedLight& info = interior.animatedLights[light];
    InstanceLight& record = mLightSets[level].lights[light];
    // Time, state and colour go back together, before applyLightState reads the last two.
    // Resetting the state alone would put the old colour into the first state's entries.
    record.time = 0;
    record.currentState = 0;
    if (info.stateCount > 0) {
        const Interior::LightState& first = interior.lightStates[info.stateIndex];
        record.color = ColorI(first.red, first.green, first.blue, 255);
    }
    applyLightState(level, light);
    // Ghosts never mark themselves dirty, and lights from triggerableLightCount upwards are
    // switched without being sent.
    if (!isGhost() && light < interior.triggerableLightCount && mLightMaskBits) {
        markDirty(mLightMaskBits->maskForKey(LightMaskAllocator::keyOf(level, light)));
    }
}

namespace {

// The first triggerable light of the level with that name, or -1.
S32 triggerableLightNamed(const Interior& interior, const char* name) {
    // Triggerable lights come first in animatedLights, so the index found is also the light's
    // index in the level's set. The second bound holds when the count exceeds the array.
    for (U32 i = 0; i < interior.triggerableLightCount && i < interior.animatedLights.size();
         ++i) {
        const U32 offset = interior.animatedLights[i].nameIndex;
        // A light whose name offset lies outside the buffer is passed over and the search goes on.
        if (offset < interior.nameBuffer.size() &&
            stringCompareNoCase(interior.nameBuffer.data() + offset, name) == 0) {
            return S32(i);
        }
    }
    return -1;
}

} // namespace

void InteriorInstance::activateLight(const char* name) {
    // The name is looked up in each level because the same light may have another index there.
    // Levels without it are skipped.
    for (U32 level = 0; level < mLightSets.size(); ++level) {
        const S32 light = triggerableLightNamed(*detailInterior(level), name);
        if (light >= 0) {
            activateLightByIndex(level, U32(light));
        }
    }
}

void InteriorInstance::deactivateLight(const char* name) {
    for (U32 level = 0; level < mLightSets.size(); ++level) {
        const S32 light = triggerableLightNamed(*detailInterior(level), name);
        if (light >= 0) {
            deactivateLightByIndex(level, U32(light));
        }
    }
}

// Pixels are three bytes each and the map one byte each, both in rows without padding, so the two
// buffers must hold width * height elements. The colour's alpha is not used.
void InteriorInstance::addLightIntensity(U8* pixels, U32 width, U32 height,
                                         const U8* intensityMap, const ColorI& color) {
    const U32 channels[3] = {color.red, color.green, color.blue};
    for (U32 p = 0; p < width * height; ++p) {
        const U32 intensity = intensityMap[p];
        for (U32 c = 0; c < 3; ++c) {
            U8& value = pixels[p * 3 + c];
            // Adding 128 before the shift rounds to the nearest step of 1/256. Channel 200 at
            // intensity 128 adds (25600 + 128) >> 8 = 100, so a value of 50 becomes 150, while 180
            // would reach 280 and is held at 255 instead of wrapping round to 24.
            value = U8(std::min(255u, value + ((channels[c] * intensity + 128) >> 8)));
        }
    }
}

ConsoleMethod(InteriorInstance, activateLight, void, 3, 3, "obj.activateLight(name)") {
    // Switching belongs to the server object, whose change lightSwitched marks for sending. A
    // ghost only logs the refusal and leaves its lights alone.
    if (object->isGhost()) {
        Con::logError("%s", InteriorInstance::ClientCommandRefusal);
        return;
    }
    object->activateLight(argv[2]);
}

ConsoleMethod(InteriorInstance, deactivateLight, void, 3, 3, "obj.deactivateLight(name)") {
    if (object->isGhost()) {
        Con::logError("%s", InteriorInstance::ClientCommandRefusal);
        return;
    }
    object->deactivateLight(argv[2]);
}

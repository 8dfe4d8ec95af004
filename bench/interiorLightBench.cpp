// Benchmark of a placed interior's light animation: one updateLights step of 66 ms over
// 200 lights (ramps, loops and flickers in turn), each state lighting four surfaces.
#include "console/sim.h"
#include "core/resManager.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorRes.h"
#include "support/objectModelStart.h"

#include <benchmark/benchmark.h>

namespace {

constexpr U32 LightCount = 200;
constexpr U32 StatesPerLight = 4;
constexpr U32 SurfacesPerState = 4;

// Fills the flat arrays so that each light's states, and each state's surface entries, lie next to
// one another. The index fields rely on this push order: 200 lights give 800 states and 3,200
// surface entries.
InteriorResource* litResource() {
    auto* resource = new InteriorResource;
    auto* level = new Interior;
    level->boundingBox = Box3F({-10, -10, -10}, {10, 10, 10});
    level->surfaces.setSize(LightCount * SurfacesPerState);
    level->lightStateEntryCount = LightCount;
    const U16 types[3] = {0, 3, 5}; // ramp, ambient loop, ambient flicker
    for (U32 i = 0; i < LightCount; ++i) {
        Interior::AnimatedLight light;
        // Matches the order of the pushes below: light 2 starts at state 8 and owns states 8 to
        // 11.
        light.stateIndex = i * StatesPerLight;
        light.stateCount = StatesPerLight;
        light.flags = types[i % 3];
        light.duration = 2000;
        level->animatedLights.pushBack(light);
        for (U32 s = 0; s < StatesPerLight; ++s) {
            Interior::LightState state;
            // The largest step, s = 3, gives 180, 75 and 120, so no channel wraps in a U8.
            state.red = U8(60 * s);
            state.green = U8(255 - 60 * s);
            state.blue = U8(40 * s);
            state.activeTime = 500 * s;
            // Read before this state's entries are pushed, so it names the first of them: light 1,
            // state 2 starts at (4 + 2) * 4 = 24.
            state.dataIndex = level->lightStateData.size();
            state.dataCount = SurfacesPerState;
            level->lightStates.pushBack(state);
            for (U32 k = 0; k < SurfacesPerState; ++k) {
                Interior::LightStateData data;
                // Each light has four surfaces of its own, shared by its four states. The last
                // index is 199 * 4 + 3 = 799, which just fits the 800 surfaces.
                data.surfaceIndex = i * SurfacesPerState + k;
                data.lightStateIndex = U16(i);
                level->lightStateData.pushBack(data);
            }
        }
    }
    resource->detailLevels.pushBack(std::unique_ptr<Interior>(level));
    return resource;
}

void BM_InteriorUpdateLights(benchmark::State& state) {
    // The library may call this function several times while it settles the iteration count, so
    // the object model is started only once, whereas the resource manager is made and destroyed in
    // each call.
    if (!Sim::idDictionary()) {
        startObjectModel();
    }
    ResManager::create(false);
    ResManager::get()->registerInstance("interiors/lit.dif", litResource(), false);
    auto* interior = new InteriorInstance;
    // The name must equal the one registered above and be set before addToSim, so that the
    // interior finds the prepared resource.
    interior->assignFieldByName("interiorFile", "interiors/lit.dif");
    if (!interior->addToSim()) {
        state.SkipWithError("the interior was not added");
        // An interior that was not added is deleted directly, while an added one goes through
        // deleteSelf. Either way it goes before the resource manager.
        delete interior;
        ResManager::destroy();
        return;
    }
    for (U32 i = 0; i < LightCount; ++i) {
        interior->activateLightByIndex(0, i);
    }
    for (auto _ : state) {
        // Time runs on between iterations: at 66 ms a step, a period of 2,000 ms takes about 30
        // steps, so the loop averages over different points of the animation.
        interior->updateLights(66);
        benchmark::DoNotOptimize(interior->lightSet(0)->lights.data());
    }
    state.SetItemsProcessed(S64(state.iterations()) * LightCount);
    interior->deleteSelf();
    ResManager::destroy();
}
BENCHMARK(BM_InteriorUpdateLights);

} // namespace

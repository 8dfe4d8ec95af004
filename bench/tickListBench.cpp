// Tick list speed over 10,000 objects: one tick of every object, and the re-ordering pass
// with every other object waiting on its predecessor.
#include "game/tickList.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr U32 ObjectCount = 10000;

struct TickWorld {
    TickList list;
    std::vector<std::unique_ptr<GameBase>> objects;

    explicit TickWorld(bool chained) {
        for (U32 i = 0; i < ObjectCount; ++i) {
            objects.emplace_back(new GameBase);
            list.append(objects.back().get());
            if (chained && i % 2 == 1) {
                objects.back()->tickAfter(objects[i - 1].get());
            }
        }
    }
};

void BM_TickAll(benchmark::State& state) {
    TickWorld world(false);
    for (auto _ : state) {
        world.list.tickAll();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_TickAll);

void BM_Reorder(benchmark::State& state) {
    TickWorld world(true);
    for (auto _ : state) {
        world.list.reorder();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_Reorder);

} // namespace

// Interior loading speed: a ".dif" file of one detail level with 200 BSP nodes and 2,000
// surfaces over a 256 x 256 light map, read from memory through the create function.
#include "core/memStream.h"
#include "interior/interiorRes.h"
#include "content/interiorFiles.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void loadInterior200Nodes2000Surfaces(benchmark::State& state) {
    std::string file =
        InteriorFiles::buildInteriorFile(InteriorFiles::largeBuilding(200, 2000)).bytes;
    for (auto _ : state) {
        MemStream stream(U32(file.size()), file.data(), true, false);
        std::unique_ptr<ResourceInstance> interior(constructInteriorDIF(stream));
        if (!interior) {
            state.SkipWithError("the interior did not load");
            break;
        }
        benchmark::DoNotOptimize(interior.get());
    }
    state.SetBytesProcessed(S64(state.iterations()) * S64(file.size()));
}

} // namespace

BENCHMARK(loadInterior200Nodes2000Surfaces)->Unit(benchmark::kMicrosecond);

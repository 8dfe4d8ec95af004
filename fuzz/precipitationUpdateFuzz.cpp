// Fuzz target: bytes as a precipitation object's ghost update (settings, percentage, storm
// fade) read into a fresh ghost bound to a PrecipitationData. Seeds: updates written by
// Precipitation::packUpdate for each block and all of them.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/precipitation.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

PrecipitationData* dataBlock() {
    return ghostDataBlock<PrecipitationData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Precipitation>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Precipitation object;
    object.numDrops = 300;
    object.useTurbulence = true;
    object.modifyStorm(0.5f, 2000);
    seeds.add("settings.bin", packedUpdate(object, Precipitation::DataMask));
    seeds.add("percentage.bin", packedUpdate(object, Precipitation::PercentageMask));
    seeds.add("storm.bin", packedUpdate(object, Precipitation::StormMask));
    seeds.add("all.bin",
              packedUpdate(object, Precipitation::DataMask | Precipitation::PercentageMask |
                                       Precipitation::StormMask));
}

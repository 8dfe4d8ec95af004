// Fuzz target: bytes as a light shaft's ghost update, read into a fresh ghost bound to a
// static light datablock: the static light's part, then the transform and the shaft fields.
// Seeds: updates written by volumeLight::packUpdate.
#include "fuzzSeeds.h"
#include "game/fx/volumeLight.h"
#include "game/kvUniversalStaticLightData.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

kvUniversalStaticLightData* lightData() {
    return ghostDataBlock<kvUniversalStaticLightData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<volumeLight>(lightData, data, size);
}

FUZZ_SEEDS(seeds) {
    volumeLight light;
    light.setDataBlock(lightData());
    light.subdivideU = 4;
    light.footColour = ColorF(1.0f, 0.5f, 0.25f, 0.5f);
    seeds.add("initial.bin",
              packedUpdate(light, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    seeds.add("later.bin", packedUpdate(light, 0));
}

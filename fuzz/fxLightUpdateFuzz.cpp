// Fuzz target: bytes as an animated light's ghost update, read into a fresh ghost bound to
// an fxLightData (id 3): GameBase's part, then the transform, the switch and the icon size.
// Seeds: updates written by fxLight::packUpdate.
#include "fuzzSeeds.h"
#include "game/fxLight.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

fxLightData* lightData() {
    return ghostDataBlock<fxLightData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<fxLight>(lightData, data, size);
}

FUZZ_SEEDS(seeds) {
    fxLight light;
    light.setDataBlock(lightData());
    light.setEnable(false);
    seeds.add("initial.bin",
              packedUpdate(light, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    seeds.add("state.bin", packedUpdate(light, fxLight::StateMask));
}

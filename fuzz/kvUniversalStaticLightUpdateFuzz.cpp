// Fuzz target: bytes as the add-on static light's ghost update, read into a fresh ghost
// bound to its datablock (id 3): the animated light's part, then the particle attenuation,
// the emitter index and the attachment. Seeds: updates written by
// kvUniversalStaticLight::packUpdate.
#include "fuzzSeeds.h"
#include "game/kvUniversalStaticLight.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

kvUniversalStaticLightData* lightData() {
    return ghostDataBlock<kvUniversalStaticLightData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<kvUniversalStaticLight>(lightData, data, size);
}

FUZZ_SEEDS(seeds) {
    kvUniversalStaticLight light;
    light.setDataBlock(lightData());
    light.particleColorAttenuation = 0.5f;
    seeds.add("initial.bin",
              packedUpdate(light, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    seeds.add("full.bin", packedUpdate(light, ~0u & ~U32(GameBase::InitialUpdateMask)));
}

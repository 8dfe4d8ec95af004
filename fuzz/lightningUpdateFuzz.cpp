// Fuzz target: bytes as a lightning object's ghost update (place, scale, bolt look) read
// into a fresh ghost bound to a LightningData. Seeds: updates written by
// Lightning::packUpdate with and without the settings.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/lightning.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

LightningData* dataBlock() {
    return ghostDataBlock<LightningData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Lightning>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Lightning object;
    object.setPosition(Point3F(10.0f, -20.0f, 150.0f));
    object.strikeWidth = 4.0f;
    object.useFog = false;
    seeds.add("initial.bin", packedUpdate(object, GameBase::InitialUpdateMask));
    seeds.add("settings.bin", packedUpdate(object, Lightning::SettingsMask));
    seeds.add("later.bin", packedUpdate(object, 0));
}

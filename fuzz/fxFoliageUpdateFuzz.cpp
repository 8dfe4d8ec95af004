// Fuzz target: bytes as a foliage replicator's ghost update (transform and every field) read
// into a fresh ghost.
// Seeds: updates written by fxFoliageReplicator::packUpdate with and without the fields.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/fxFoliageReplicator.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    fxFoliageReplicator ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    fxFoliageReplicator foliage;
    foliage.foliageFile = "foliage/grass";
    foliage.swayOn = true;
    foliage.cullResolution = 16;
    seeds.add("fields.bin", packedUpdate(foliage, fxFoliageReplicator::ReplicationMask));
    seeds.add("later.bin", packedUpdate(foliage, 0));
}

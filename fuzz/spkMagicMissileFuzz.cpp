// Fuzz target: bytes as an ordinary magic missile ghost's update (the initial state with the
// choreographer's ghost index, the done block, the resent position and velocity) on a fresh
// ghost bound to a missile datablock. Seeds: updates as the server copy writes them.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "spk/spkMagicMissile.h"

#include <cstddef>
#include <cstdint>

namespace {

spkMagicMissileData* dataBlock() {
    return ghostDataBlock<spkMagicMissileData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<spkMagicMissile, spkMagicMissileData>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    spkMagicMissile server;
    server.setDataBlock(dataBlock());
    seeds.add("initial.bin", packedUpdate(server, ~0u));
    seeds.add("done.bin", packedUpdate(server, spkMagicMissile::DoneMask));
    seeds.add("resync.bin", packedUpdate(server, spkMagicMissile::ResyncMask));
}

// Fuzz target: bytes as an effectron ghost's update (the choreographer's state, the time
// factor, the state block, constraint blocks and the late-join rule) on a fresh ghost bound
// to an effectron datablock. Seeds: updates as the server copy writes them.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "spk/spkEffectron.h"

#include <cstddef>
#include <cstdint>

namespace {

spkEffectronData* dataBlock() {
    spkEffectronData* data = ghostDataBlock<spkEffectronData>();
    data->execOnNewClients = true;
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<spkEffectron, spkEffectronData>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    spkEffectron server;
    server.setDataBlock(dataBlock());
    server.addPointConstraint(Point3F(1, 2, 3), "spot");
    server.setTimeFactor(2.0f);
    seeds.add("initial.bin", packedUpdate(server, ~0u));
    seeds.add("constraints.bin", packedUpdate(server, spkEffectron::ConstraintMask));
    seeds.add("state.bin", packedUpdate(server, spkEffectron::StateMask));
}

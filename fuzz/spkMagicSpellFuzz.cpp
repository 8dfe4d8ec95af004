// Fuzz target: bytes as a magic spell ghost's update (the choreographer's state, the initial
// block with the phase factors, the state, sync, launch and impact blocks, the caster and
// target references and the late start) on a fresh ghost bound to a spell datablock.
// Seeds: updates as the server copy writes them.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "spk/spkMagicSpell.h"

#include <cstddef>
#include <cstdint>

namespace {

spkMagicSpellData* dataBlock() {
    spkMagicSpellData* data = ghostDataBlock<spkMagicSpellData>();
    data->execOnNewClients = true;
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<spkMagicSpell, spkMagicSpellData>(dataBlock, data, size);
}

FUZZ_SEEDS(seeds) {
    spkMagicSpell server;
    server.setDataBlock(dataBlock());
    server.addPointConstraint(Point3F(1, 2, 3), "spot");
    server.setTimeFactor("casting", 2.0f);
    server.raise(spkMagicSpell::BeginCasting);
    seeds.add("initial.bin", packedUpdate(server, ~0u & ~spkMagicSpell::SyncMask));
    seeds.add("sync.bin", packedUpdate(server, spkMagicSpell::SyncMask));
    server.impactNotify(Point3F(4, 5, 6), Point3F(0, 0, 1), nullptr);
    seeds.add("impact.bin",
              packedUpdate(server, spkMagicSpell::StateMask | spkMagicSpell::ImpactMask));
}

// Fuzz target: bytes as a magic spell datablock read from a received datablock transfer, then
// preloaded on a client: the choreographer bytes, the phase lengths, loops and extra times,
// the movement interrupt, the missile id, the launch signal, the primary target types and
// the five effect lists' ids.
// Seeds: the defaults and a block with endless phases, the launch signal and listed
// effects, as packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkMagicSpell.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkMagicSpellData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkMagicSpellData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkMagicSpellData listed;
    listed.castingDur = 1.5f;
    listed.deliveryDur = -1.0f;
    listed.numLingerLoops = -1;
    listed.launchOnServerSignal = true;
    listed.lists[spkMagicSpellData::CastingPhase].add(nullptr);
    listed.lists[spkMagicSpellData::LingerPhase].add(nullptr);
    seeds.add("listed.bin", packedDataBlock(listed));
}

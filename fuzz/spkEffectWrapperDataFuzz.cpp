// Fuzz target: bytes as an effect wrapper datablock read from a received datablock transfer:
// the effect and modifier ids, the six definition texts, the conditions, the timing and the
// modifier count (which may exceed the list). Seeds: the defaults and a block with every
// field set, as packToStream writes them.
#include "dataBlockStreams.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "spk/spkEffectWrapperData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    spkEffectWrapperData block;
    readDataBlock(block, data, size);
    char error[256] = "";
    block.preloadResources(false, error, sizeof(error));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    spkEffectWrapperData standard;
    seeds.add("defaults.bin", packedDataBlock(standard));
    spkEffectWrapperData full;
    full.effectName = internString("Spark");
    full.constraintText = internString("#scene.Gate.mount0");
    full.lifeConstraintText = internString("caster.#history(0.5/20)");
    full.delay = 0.5f;
    full.lifetime = 3.0f;
    full.execConditions[1] = 12;
    full.execOffConditions[1] = 3;
    full.rankingRange.low = 5;
    full.isLooping = true;
    seeds.add("full.bin", packedDataBlock(full));
}

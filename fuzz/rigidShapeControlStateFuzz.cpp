// Fuzz target: bytes as a rigid shape's control state (ShapeBase's energy part, then the hit
// flags, the body state, the contacts flag and disableMove), read into a ghost without a
// connection. Seeds: control states a resting and a spinning shape write.
#include "controlStates.h"
#include "fuzzSeeds.h"
#include "game/rigidShape.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readGhostControlState<RigidShape>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    RigidShape resting;
    resting.body().setAtRest();
    seeds.add("resting.bin", packedControlState(resting));
    RigidShape spinning;
    spinning.body().linPosition.set(1, 2, 3);
    spinning.body().angMomentum.set(0, 0, 2);
    seeds.add("spinning.bin", packedControlState(spinning));
}

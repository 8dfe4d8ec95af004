// Fuzz target: bytes as a vehicle's control state (ShapeBase's part, then steering, the body
// state, the contacts flag and disableMove), read into a ghost without a connection.
// Seeds: control states a resting and a steering, spinning vehicle write.
#include "controlStates.h"
#include "fuzzSeeds.h"
#include "game/vehicles/vehicle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readGhostControlState<Vehicle>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Vehicle resting;
    resting.body().setAtRest();
    seeds.add("resting.bin", packedControlState(resting));
    Vehicle spinning;
    spinning.body().linPosition.set(1, 2, 3);
    spinning.body().angMomentum.set(0, 0, 2);
    seeds.add("spinning.bin", packedControlState(spinning));
}

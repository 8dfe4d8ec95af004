// Fuzz target: bytes as an avatar's control state, read into an avatar ghost without a
// connection (so any control object is a refused ghost). Seeds: control states a free,
// a recovering and a mounted avatar write.
#include "controlStates.h"
#include "fuzzSeeds.h"
#include "game/player.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readGhostControlState<Player>(data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Player free;
    free.setPosition(Point3F(1, 2, 3), Point3F(0, 0, 1));
    seeds.add("free.bin", packedControlState(free));
    Player recovering;
    recovering.setState(Player::RecoverState, 5);
    seeds.add("recovering.bin", packedControlState(recovering));
    Player mount;
    Player rider;
    mount.mountObject(&rider, 0);
    seeds.add("mounted.bin", packedControlState(rider));
    rider.unmount();
}

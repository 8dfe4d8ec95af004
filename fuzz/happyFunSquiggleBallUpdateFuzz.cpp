// Fuzz target: bytes as a squiggle ball's ghost update, read into a fresh ghost: SceneObject's
// part, then the transform and the scale. Seeds: updates written by
// HappyFunSquiggleBall::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/happyFunSquiggleBall.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    HappyFunSquiggleBall ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    HappyFunSquiggleBall ball;
    ball.setScale(Point3F(2.0f, 2.0f, 2.0f));
    seeds.add("scaled.bin", packedUpdate(ball, 0));
}

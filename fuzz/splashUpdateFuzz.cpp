// Fuzz target: bytes as a splash's ghost update (the initial position) read into a ghost.
// Seeds: updates written by Splash::packUpdate, with and without the initial state.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/splash.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    Splash ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Splash splash;
    splash.placeAt(Point3F(4.0f, -5.0f, 6.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f);
    seeds.add("initial.bin", packedUpdate(splash, GameBase::InitialUpdateMask));
    seeds.add("later.bin", packedUpdate(splash, 0));
}

// Fuzz target: bytes as a splash's ghost update (the initial position) read into a fresh
// ghost bound to a splash datablock (id 3). Seeds: updates written by Splash::packUpdate,
// the first update naming the datablock, and a later one.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/splash.h"
#include "game/splashData.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

namespace {

SplashData* splashData() {
    return ghostDataBlock<SplashData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<Splash>(splashData, data, size);
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Splash splash;
    splash.setDataBlock(splashData());
    splash.placeAt(Point3F(4.0f, -5.0f, 6.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f);
    seeds.add("initial.bin",
              packedUpdate(splash, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    seeds.add("later.bin", packedUpdate(splash, 0));
}

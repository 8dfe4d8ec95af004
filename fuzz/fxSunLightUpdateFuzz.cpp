// Fuzz target: bytes as a lens-flare sun's ghost update (transform, flares, orbit, colours,
// animation switches, extents, key strings and times) read into a fresh ghost.
// Seeds: updates written by fxSunLight::packUpdate with and without the state.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/fxSunLight.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    fxSunLight ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    fxSunLight sun;
    sun.animElevation = true;
    sun.keys[fxSunLight::ElevationKeys] = "AMZ";
    sun.times[fxSunLight::SizeChannel] = 0.0f;
    seeds.add("state.bin", packedUpdate(sun, fxSunLight::StateMask));
    seeds.add("later.bin", packedUpdate(sun, 0));
}

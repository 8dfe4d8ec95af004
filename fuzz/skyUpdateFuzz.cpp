// Fuzz target: bytes as a sky's ghost update, read into a ghost: the whole first state
// (fog volumes, clouds, wind, a running storm fog to catch up with) and every later block
// (clouds shown, storm fog on, distances, storm clouds, storm fog, real fog, wind); then
// one frame's storm-fog and real-fog steps. Seeds: updates written by Sky::packUpdate.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "sim/netConnection.h"
#include "terrain/sky.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    Sky ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    if (ghost.isStormFogOn()) {
        ghost.updateStormFog(12345);
        ghost.updateRealFog();
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Sky sky;
    sky.assignFieldByName("materialList", "sky/sky.dml");
    sky.assignFieldByName("fogVolume1", "50 0 100");
    sky.assignFieldByName("fogVolume2", "40 100 200");
    sky.assignFieldByName("fogStorm1", "1");
    sky.assignFieldByName("cloudText", "one two three");
    sky.inspectPostApply();
    sky.setStormFog(1.0f, 1000.0f);
    seeds.add("stormFog.bin", packedUpdate(sky, Sky::StormFogMask));
    seeds.add("initial.bin", packedUpdate(sky, Sky::InitMask | Sky::VisibilityMask));
    sky.setRealFog(1, 1.0f, 0.2f, 0.01f);
    sky.setStormClouds(true, 10.0f);
    seeds.add("weather.bin",
              packedUpdate(sky, Sky::StormCloudsMask | Sky::RealFogMask | Sky::WindMask |
                                    Sky::CloudsVisibleMask | Sky::StormFogOnMask));
}

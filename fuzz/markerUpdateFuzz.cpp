// Fuzz target: bytes as a path marker's ghost update, read into a fresh ghost: the scene
// object's part, then the transform as a quaternion and position. Seeds: updates written by
// packUpdate.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/simPath.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    Marker ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    Marker marker;
    seeds.add("identity.bin", packedUpdate(marker, SceneObject::SceneObjectMask));
    Matrix44F turned;
    turned.setColumn(0, Point3F(0.0f, 1.0f, 0.0f));
    turned.setColumn(1, Point3F(-1.0f, 0.0f, 0.0f));
    turned.setColumn(3, Point3F(10.0f, -20.0f, 5.5f));
    marker.setTransform(turned);
    seeds.add("turned.bin", packedUpdate(marker, ~0u));
}

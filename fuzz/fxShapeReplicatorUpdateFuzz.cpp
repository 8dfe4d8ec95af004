// Fuzz target: bytes as a shape replicator's ghost update (the lighting block, the
// transform and every field, the on flag) read into a fresh ghost.
// Seeds: updates written by fxShapeReplicator::packUpdate with and without the fields.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/fx/fxShapeReplicator.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    fxShapeReplicator ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    fxShapeReplicator shapes;
    shapes.shapeFile = "shapes/rock.dts";
    shapes.offsetZ = -2;
    shapes.alignToTerrain = true;
    seeds.add("fields.bin", packedUpdate(shapes, 0xFFFFFFFFu));
    seeds.add("later.bin", packedUpdate(shapes, 0));
}

// Fuzz target: bytes as a water block's ghost update, read into a ghost: the transform and
// scale, the eleven texture and effect names, the liquid, the surface and depth settings,
// the colours and the edited flag; the ghost then places its surface on the grid. Seeds:
// updates written by WaterBlock::packUpdate.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "sim/netConnection.h"
#include "terrain/waterBlock.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    WaterBlock ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    ghost.isPointUnderwater(Point3F(1.0f, 2.0f, 3.0f));
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    WaterBlock block;
    block.assignFieldByName("surfaceTexture", "water/surface");
    block.assignFieldByName("liquidType", "Lava");
    block.assignFieldByName("removeWetEdges", "1");
    block.assignFieldByName("specularColor", "1 0.5 0 1");
    Matrix44F place;
    place.setColumn(3, Point3F(100.0f, -20.0f, 5.0f));
    block.setTransform(place);
    block.setScale(Point3F(1100.0f, 200.0f, 8.0f));
    seeds.add("lava.bin", packedUpdate(block, WaterBlock::UpdateMask));
    block.inspectPostApply();
    seeds.add("edited.bin", packedUpdate(block, WaterBlock::UpdateMask));
}

// Fuzz target: bytes as a terrain block's ghost update, read into a ghost: the file name,
// checksum, textures, bump values, square size and the empty-square runs. Seeds: updates
// written by TerrainBlock::packUpdate, the first one and a later one carrying only runs.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "terrain/terrData.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    TerrainBlock ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    TerrainBlock block;
    block.assignFieldByName("terrainFile", "terrains/hills.ter");
    block.assignFieldByName("detailTexture", "terrains/detail");
    block.assignFieldByName("squareSize", "16");
    block.assignFieldByName("emptySquares", "65537 131585 70000");
    seeds.add("initial.bin", packedUpdate(block, TerrainBlock::InitMask));
    seeds.add("runs.bin", packedUpdate(block, TerrainBlock::EmptySquaresMask));
}

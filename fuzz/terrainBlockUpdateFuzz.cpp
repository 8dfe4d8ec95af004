// Fuzz target: bytes as a terrain block's ghost update, read into a ghost: the file name,
// checksum, textures, bump values, square size and the empty-square runs. Seeds: updates
// written by TerrainBlock::packUpdate, the first one and a later one carrying only runs.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "sim/netConnection.h"
#include "terrain/terrData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data, size);
    BitStream stream(packet, U32(size));
    TerrainBlock ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.unpackUpdate(nullptr, &stream);
    NetConnection::clearPacketError();
    return 0;
}

namespace {

std::string packedUpdate(TerrainBlock& block, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    block.packUpdate(nullptr, mask, &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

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

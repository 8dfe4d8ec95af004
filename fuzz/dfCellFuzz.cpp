// Fuzz target: bytes as the advert cell part of a ghost update (the engine object's name),
// read into a texture cell, which then tries to bind without an engine. Seeds: a cell name.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/net/dfManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    std::vector<U8> bytes(data, data + size);
    BitStream in(bytes.data(), U32(bytes.size()));
    DFTextureCell cell;
    cell.unpack(&in);
    cell.DFInit();
    cell.isReady();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    U8 bytes[300] = {};
    BitStream out(bytes, sizeof(bytes));
    DFTextureCell cell;
    cell.setObjectName("lobby_billboard_01");
    cell.pack(&out);
    seeds.add("name.bin", std::vector<U8>(bytes, bytes + (out.getBitPosition() + 7) / 8));
}

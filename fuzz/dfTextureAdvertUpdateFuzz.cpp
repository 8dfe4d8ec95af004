// Fuzz target: bytes as an advert screen's ghost update (the quad's part, the cell's name
// under its mask, the suppress flag and the engine cell's name), read into a fresh ghost.
// Seeds: updates with and without a cell name.
#include "fuzzSeeds.h"
#include "game/net/adverts/dfTextureAdvert.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    FuzzSandbox::start();
    DFTextureAdvert ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    DFTextureAdvert plain;
    seeds.add("plain.bin", packedUpdate(plain, DFTextureAdvert::SuppressMask));
    DFTextureAdvert named;
    named.cell().setObjectName("lobby_billboard");
    seeds.add("named.bin", packedUpdate(named, DFTextureAdvert::CellMask | DFTextureAdvert::DFCellMask |
                                                   QuadRenderer::PictureMask));
}

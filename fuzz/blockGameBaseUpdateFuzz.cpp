// Fuzz target: bytes as a game station's ghost update, read into a fresh ghost bound to a
// station datablock (id 3): StaticShape's part, then the configuration, the game
// state and the falling piece. Seeds: updates written by BlockGameBase::packUpdate.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/blockGamePlayField.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

BlockGameBaseData* stationData() {
    return ghostDataBlock<BlockGameBaseData>([] { BlockGameBase::setupPieceDictionary(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<BlockGameBase>(stationData, data, size);
}

FUZZ_SEEDS(seeds) {
    BlockGameBaseData* block = stationData();
    BlockGameBase plain;
    plain.setDataBlock(block);
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));

    BlockGameBase full;
    full.setDataBlock(block);
    full.playField().setExtent(10, 23);
    full.playField().setCell(4, 0, 0xFFF);
    full.gameStationId = 12;
    full.score = 3600;
    full.level = 3;
    full.newPiece();
    seeds.add("full.bin", packedUpdate(full, ~0u & ~U32(GameBase::InitialUpdateMask)));
    seeds.add("fullInitial.bin", packedUpdate(full, ~0u));
    seeds.add("piece.bin", packedUpdate(full, BlockGameBase::PieceMask));
}

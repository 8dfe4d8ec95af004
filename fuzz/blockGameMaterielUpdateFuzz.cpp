// Fuzz target: bytes as a colour-matching game station's ghost update, read into a fresh
// ghost that has no datablock: the update must name one (a station datablock exists at id
// 3), then the station's state and the play style. Seeds: updates written by
// BlockGameMateriel::packUpdate, the first naming the datablock.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "game/blockGameMateriel.h"
#include "game/blockGamePlayField.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

BlockGameBaseData* stationData() {
    return ghostDataBlock<BlockGameBaseData>([] { BlockGameBase::setupPieceDictionary(); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    stationData();
    BlockGameMateriel ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    BlockGameBaseData* block = stationData();
    BlockGameMateriel station;
    station.setDataBlock(block);
    station.playStyle = BlockGameMateriel::GroupCascades;
    station.playField().setExtent(6, 12);
    station.playField().setCell(2, 0, 0x3);
    station.score = 1200;
    station.newPiece();
    seeds.add("initial.bin", packedUpdate(station, ~0u));
    seeds.add("state.bin", packedUpdate(station, BlockGameBase::GameStateMask));
    seeds.add("piece.bin", packedUpdate(station, BlockGameBase::PieceMask));
}

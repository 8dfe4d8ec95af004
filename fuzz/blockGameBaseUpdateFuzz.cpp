// Fuzz target: bytes as a game station's ghost update, read into a fresh ghost bound to a
// station datablock (id 3): StaticShape's part, then the configuration, the game
// state and the falling piece. Seeds: updates written by BlockGameBase::packUpdate.
#include "console/sim.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/blockGamePlayField.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void start() {
    FuzzSandbox::start();
    static bool made = false;
    if (!made) {
        made = true;
        (new BlockGameBaseData)->addToSimWithId(SimDataBlock::FirstId);
        BlockGameBase::setupPieceDictionary();
    }
}

BlockGameBaseData* stationData() {
    return dynamic_cast<BlockGameBaseData*>(Sim::lookupObjectById(SimDataBlock::FirstId));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    start();
    BlockGameBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(stationData());
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    start();
    BlockGameBase plain;
    plain.setDataBlock(stationData());
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));

    BlockGameBase full;
    full.setDataBlock(stationData());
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

// Fuzz target: bytes as a game object's ghost update, read into a ghost: the scene object's
// part, then scale, datablock id, effect id and the timed effect channels. Two datablocks exist
// (ids 3 and 4098), so both known and unknown ids are met. Seeds: updates written by
// GameBase::packUpdate.
#include "console/sim.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/gameBase.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void start() {
    FuzzSandbox::start();
    static bool made = false;
    if (!made) {
        made = true;
        (new GameBaseData)->addToSimWithId(SimDataBlock::FirstId);
        (new GameBaseData)->addToSimWithId(SimDataBlock::LastId);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    start();
    GameBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    readUpdate(ghost, data, size);
    return 0;
}

FUZZ_SEEDS(seeds) {
    start();
    GameBase plain;
    seeds.add("initial.bin", packedUpdate(plain, GameBase::InitialUpdateMask));

    GameBase full;
    full.setDataBlock(asGameBaseData(Sim::lookupObjectById(SimDataBlock::LastId)));
    full.setScale(Point3F(2.0f, 3.0f, 900.0f));
    full.acquireEffectId();
    full.beginEffect(7, 500);
    full.beginEffect(200, 20000);
    full.effectChannel(1).floatParams[3] = 0.25f;
    full.effectChannel(1).intParams[6] = -32767;
    seeds.add("full.bin", packedUpdate(full, ~0u));
    full.releaseEffectId();
    seeds.add("dataBlock.bin", packedUpdate(full, GameBase::DataBlockMask));
}

// Fuzz target: bytes as a mooring ghost's update (GameBase's part, the constraint-source
// record, the transform or, for a position-only datablock, the position), then one frame, in
// which a pending source looks for its choreographer. The first byte picks the datablock
// (even: whole transforms at id 3, odd: positions only at id 4). Seeds: updates written by
// spkMooring::packUpdate.
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "spk/spkMooring.h"

#include "core/stringTable.h"
#include "math/mMatrix.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void makePositionOnly() {
    spkMooringData* block = new spkMooringData;
    block->trackPosOnly = true;
    block->addToSimWithId(SimDataBlock::FirstId + 1);
}

spkMooringData* dataBlock(bool positionOnly) {
    ghostDataBlock<spkMooringData>(makePositionOnly);
    return dynamic_cast<spkMooringData*>(
        Sim::lookupObjectById(SimDataBlock::FirstId + (positionOnly ? 1 : 0)));
}

std::string withChoice(bool positionOnly, const std::string& update) {
    return std::string(1, char(positionOnly ? 1 : 0)) + update;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size - 1 > BitStream::PacketSizeBytes) {
        return 0;
    }
    spkMooring ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(dataBlock((data[0] & 1) != 0));
    readUpdate(ghost, data + 1, size - 1);
    ghost.advanceFrame(0.032f);
    return 0;
}

FUZZ_SEEDS(seeds) {
    Matrix44F turned;
    turned.setColumn(3, Point3F(4.0f, -2.0f, 7.5f));
    for (bool positionOnly : {false, true}) {
        spkMooring server(spkEffectDefs::SCOPE_ALWAYS, 12, internString("anchor"));
        server.setDataBlock(dataBlock(positionOnly));
        server.setTransform(turned);
        const std::string side = positionOnly ? "position-" : "transform-";
        seeds.add(side + "initial.bin", withChoice(positionOnly, packedUpdate(server, ~0u)));
        seeds.add(side + "moved.bin",
                  withChoice(positionOnly, packedUpdate(server, spkMooring::TransformMask)));
    }
}

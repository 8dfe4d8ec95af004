// Fuzz target: bytes as a decal projector's ghost update, read into a fresh ghost bound to a
// decal datablock (id 3): the GameBase part, the transform, then the hit. Seeds: updates
// written by packUpdate (no surface below, so no hit) and one with a hit written the same way.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "game/decalData.h"
#include "game/kvDecalProjector.h"
#include "math/mMatrix.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

DecalData* decalData() {
    return ghostDataBlock<DecalData>();
}

// The GameBase part with the datablock, then a transform and a hit below it.
std::string updateWithHit() {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    GameBase base;
    base.setDataBlock(decalData());
    base.packUpdate(nullptr, GameBase::DataBlockMask, &stream);
    Matrix44F transform;
    transform.setColumn(3, Point3F(1.0f, 2.0f, 30.0f));
    writeMatrix(stream, transform);
    stream.writeBool(true);
    for (F32 value : {1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 1.0f}) {
        stream.write(value);
    }
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<kvDecalProjector>(decalData, data, size);
}

FUZZ_SEEDS(seeds) {
    kvDecalProjector projector;
    projector.setDataBlock(decalData());
    seeds.add("plain.bin", packedUpdate(projector, 0));
    seeds.add("everything.bin", packedUpdate(projector, 0xFFFFFFFFu));
    seeds.add("hit.bin", updateWithHit());
}

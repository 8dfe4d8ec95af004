// Fuzz target: bytes as a pathed interior's ghost update, read into a fresh ghost bound to a
// pathed interior datablock (id 3), with the client's path manager holding a 1000 ms path 0:
// GameBase's part, the initial block (file, sub-object index, base transform and scale,
// path id), then the path position and the target in the path's time bits.
// Seeds: an initial block written by PathedInterior::packUpdate, and updates carrying a
// position and each target form for path 0.
#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "game/pathManager.h"
#include "game/pathedInterior.h"
#include "ghostUpdates.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void makeClientPath() {
    PathManager::createManagers();
    PathManager::PathEntry entry;
    entry.totalTimeMs = 1000;
    PathManager::clientManager()->storePath(0, entry);
}

PathedInteriorData* pathedData() {
    return ghostDataBlock<PathedInteriorData>(makeClientPath);
}

// GameBase's part without sections, an initial block for path 0, a position and a target.
std::string crafted(bool withInitial, S32 target) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    GameBase plain;
    plain.packUpdate(nullptr, 0, &stream);
    if (stream.writeBool(withInitial)) {
        stream.writeSizedString("interiors/gate.dif");
        stream.write(S32(0));
        stream.writeTransformQuat(Matrix44F());
        stream.write(1.0f);
        stream.write(1.0f);
        stream.write(1.0f);
        stream.write(S32(0));
    }
    const U32 bits = PathManager::timeBitsFor(1000);
    stream.writeBool(true);
    stream.writeUnsigned(640, bits);
    stream.writeBool(true);
    if (stream.writeBool(target < 0)) {
        stream.writeBool(target == -1);
    } else {
        stream.writeUnsigned(U32(target), bits);
    }
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return readFreshGhostUpdate<PathedInterior>(pathedData, data, size);
}

FUZZ_SEEDS(seeds) {
    PathedInteriorData* block = pathedData();
    PathedInterior plain;
    plain.setDataBlock(block);
    plain.assignFieldByName("interiorResource", "interiors/gate.dif");
    plain.assignFieldByName("baseScale", "1 2 3");
    seeds.add("initial.bin",
              packedUpdate(plain, GameBase::InitialUpdateMask | GameBase::DataBlockMask));
    seeds.add("initialWithPositions.bin", crafted(true, 900));
    seeds.add("forward.bin", crafted(false, -1));
    seeds.add("backward.bin", crafted(false, -2));
}

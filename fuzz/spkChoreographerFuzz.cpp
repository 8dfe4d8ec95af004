// Fuzz target: bytes as a choreographer ghost's update, then the rest of the packet as its
// constraint sources (the block its derived classes carry): the initial state, the
// registration under the id received, the sources with their ghost indexes and scope ids,
// and the scene names. Seeds: updates and source blocks as the server copy writes them.
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "ghostUpdates.h"
#include "spk/spkChoreographer.h"
#include "spk/spkChoreographerData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

spkChoreographerData* dataBlock() {
    return ghostDataBlock<spkChoreographerData>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    spkChoreographerData* block = dataBlock();
    spkChoreographer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ghost.setDataBlock(block);
    U8 packet[BitStream::PacketSizeBytes];
    if (size > 0) {
        std::memcpy(packet, data, size);
    }
    BitStream stream(packet, U32(size));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &stream);
    if (!stream.hasError() && !NetConnection::getPacketError()[0]) {
        ghost.readConstraintInfo(nullptr, &stream);
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    spkChoreographerData* block = dataBlock();
    spkChoreographer server;
    server.setDataBlock(block);
    server.setRanking(5);
    server.setExecConditions(0x123456);
    server.addPointConstraint(Point3F(1, 2, 3), "spot");
    Matrix44F transform;
    transform.setColumn(3, Point3F(4, 5, 6));
    server.addTransformConstraint(transform, "frame");
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    server.packUpdate(nullptr, ~0u, &stream);
    server.packConstraintInfo(nullptr, &stream);
    seeds.add("initial.bin", std::string(reinterpret_cast<const char*>(packet),
                                         (stream.getBitPosition() + 7) / 8));
    seeds.add("later.bin", packedUpdate(server, 0));
}

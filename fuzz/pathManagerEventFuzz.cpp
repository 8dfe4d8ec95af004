// Fuzz target: bytes as a path manager event (index, clear flag, total time, point count,
// then per point position, rotation, msToNext and smoothing type), read and, when it reads
// without error, stored into the client's path manager.
// Seeds: events written by PathManagerEvent::write for an empty and a two-point path.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/gameConnection.h"
#include "game/pathManager.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

GameConnection* connection() {
    FuzzSandbox::start();
    static GameConnection* made = [] {
        PathManager::createManagers();
        return new GameConnection;
    }();
    return made;
}

std::string written(PathManagerEvent& event) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    event.write(connection(), &stream);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    GameConnection* owner = connection();
    PathManager::clientManager()->clearPaths(); // each input starts from an empty list
    U8 packet[BitStream::PacketSizeBytes];
    if (size > 0) {
        std::memcpy(packet, data, size);
    }
    BitStream stream(packet, U32(size));
    PathManagerEvent event;
    NetConnection::clearPacketError();
    event.unpack(owner, &stream);
    if (!stream.hasError() && !NetConnection::getPacketError()[0]) {
        event.process(owner);
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    PathManager::PathEntry empty;
    PathManagerEvent first(0, true, empty);
    seeds.add("emptyPath.bin", written(first));
    PathManager::PathEntry twoPoints;
    twoPoints.totalTimeMs = 700;
    twoPoints.positions.pushBack(Point3F(1, 2, 3));
    twoPoints.positions.pushBack(Point3F(4, 5, 6));
    twoPoints.rotations.pushBack(Quat4F());
    twoPoints.rotations.pushBack(Quat4F(0, 0, 0.7071f, 0.7071f));
    twoPoints.msToNext.pushBack(300);
    twoPoints.msToNext.pushBack(400);
    twoPoints.smoothingTypes.pushBack(1);
    twoPoints.smoothingTypes.pushBack(0);
    PathManagerEvent second(1, false, twoPoints);
    seeds.add("twoPoints.bin", written(second));
}

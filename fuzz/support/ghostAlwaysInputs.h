// The two halves of the ghost-always targets: bytes as a GhostAlwaysObjectEvent, read and,
// when sound, processed by one half of a fresh local pair as its event section would (with
// the packet's empty string history); and
// the seeds, events as a server writes them for a projectile without its datablock, one
// with it (the projectile datablock at id 3, which the fuzzer may also name), an object of
// a class without datablocks, and an object the server no longer has.
#pragma once

#include "core/bitStream.h"
#include "fuzzSeeds.h"
#include "game/missionArea.h"
#include "game/projectile.h"
#include "ghostUpdates.h"
#include "localPair.h"
#include "sim/ghostAlwaysObjectEvent.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

inline ProjectileData* ghostAlwaysDataBlock() {
    return ghostDataBlock<ProjectileData>();
}

// Inputs longer than a packet are refused.
inline int readGhostAlwaysEvent(bool serverHalf, const uint8_t* data, size_t size) {
    if (size > BitStream::PacketSizeBytes) {
        return 0;
    }
    ghostAlwaysDataBlock();
    FuzzLocalPair pair;
    GameConnection* half = pair.half(serverHalf);
    if (!half) {
        return 0;
    }
    U8 bytes[BitStream::PacketSizeBytes];
    if (size > 0) {
        std::memcpy(bytes, data, size);
    }
    char history[BitStream::StringHistorySize] = "";
    BitStream stream(bytes, U32(size));
    stream.setStringHistory(history);
    NetConnection::clearPacketError();
    GhostAlwaysObjectEvent* event = new GhostAlwaysObjectEvent;
    event->setSourceConnection(half->getId());
    event->incRef();
    event->unpack(half, &stream);
    if (!NetConnection::getPacketError()[0] && !stream.hasError()) {
        event->process(half);
    }
    event->decRef();
    return 0;
}

inline void addGhostAlwaysSeeds(FuzzSeeds& seeds) {
    ProjectileData* data = ghostAlwaysDataBlock();
    FuzzLocalPair pair;
    GameConnection* server = pair.half(true);
    auto add = [&](const char* name, NetObject* object, U32 ghostIndex) {
        GhostAlwaysObjectEvent event(object, ghostIndex);
        seeds.add(name, writtenBytes([&](BitStream& stream) { event.write(server, &stream); }));
    };
    Projectile bare;
    bare.setInitialState(Point3F(1, 2, 3), Point3F(0, 10, 0));
    add("projectileWithoutDataBlock.bin", &bare, 7);
    Projectile shot;
    shot.setDataBlock(data);
    shot.setInitialState(Point3F(10, -20, 5), Point3F(30, 40, -2));
    add("projectile.bin", &shot, 8);
    MissionArea area;
    area.setArea(RectI(-512, -512, 1024, 1024));
    add("missionArea.bin", &area, NetConnection::MaxGhostCount - 1);
    add("absent.bin", nullptr, 5);
}

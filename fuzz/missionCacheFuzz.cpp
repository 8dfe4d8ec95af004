// Fuzz target: bytes as a mission cache file, replayed as a client does: phase 1 step by
// step until its datablocks end, then phase 2 until the ghost-always objects end. A broken
// file ends the replay (and would end the program) without harm.
// Seeds: a cache of a sound description and profile with no ghost-always record, and one
// with a record of 2048 bytes.
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/gameConnection.h"
#include "game/simDataBlockEvent.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const MissionPath = "missions/fuzz.mis";
const char* const CachePath = "missions/fuzz.mis.dbf";
constexpr U32 MaxSteps = 4000;

void stepWhile(NetConnection* client, U32 phase) {
    for (U32 i = 0; i < MaxSteps && client->missionCacheState() == phase; ++i) {
        client->advanceCacheLoad();
    }
}

std::string u32Bytes(U32 value) {
    return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// One datablock record as a client caching the event would write it.
std::string recordOf(SimDataBlock* block, NetConnection* connection) {
    SimDataBlockEvent event(block, 0, 2, 1);
    U8 buffer[NetConnection::MaxCacheRecordBytes] = {};
    char history[BitStream::StringHistorySize] = {};
    BitStream stream(buffer, sizeof(buffer));
    stream.setStringHistory(history);
    event.write(connection, &stream);
    const U32 length = stream.getBitPosition() / 8 + 1;
    return u32Bytes(length) + std::string(reinterpret_cast<const char*>(buffer), length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size > 64 * 1024) {
        return 0;
    }
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile(CachePath, data, size);
    NetConnection::clearPacketError();
    GameConnection* client = new GameConnection;
    client->addToSim();
    client->setConnectionFlag(NetConnection::ConnectionToServer, true);
    client->allocLocalGhosts(true);
    client->setAcceptsEvents(false);
    client->loadCachePhase1(1, MissionPath);
    stepWhile(client, NetConnection::CacheReplayingDataBlocks);
    if (client->missionCacheState() == NetConnection::CacheDataBlocksDone) {
        client->loadCachePhase2();
        stepWhile(client, NetConnection::CacheReplayingGhosts);
    }
    NetConnection::clearPacketError();
    client->deleteSelf();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    GameConnection server;
    AudioDescription* description = new AudioDescription;
    description->assignDataBlockId();
    description->addToSim();
    AudioProfile* profile = new AudioProfile;
    profile->mDescription = description;
    profile->assignDataBlockId();
    profile->addToSim();
    const std::string header(8, '\0');
    const std::string records = recordOf(description, &server) + recordOf(profile, &server);
    seeds.add("datablocks.dbf",
              header + records + u32Bytes(NetConnection::CacheStreamMark) + u32Bytes(0));
    seeds.add("oversized.dbf", header + u32Bytes(2048) + std::string(2048, 'x'));
    profile->deleteSelf();
    description->deleteSelf();
}

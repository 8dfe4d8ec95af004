// Fuzz target: bytes as a demo file played back by a fresh game connection: the start block
// (datablocks, move queue, "demo" fields, strings, notify records, waiting events, ghosts,
// control state), then every block through the client's ticks, up to a bounded count.
// Seeds: files recorded by a client connection holding queued moves, a "demo" field and
// recorded move, send-tick and packet blocks.
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr U32 MaxBlocks = 4000;

std::string recording(U32 moves, bool withPacket) {
    SimObjectPtr<GameConnection> client(new GameConnection);
    client->addToSim();
    client->onConnectionEstablished(true);
    client->setFieldByName(internString("demoLevel"), nullptr, "two");
    client->pushMove(MoveCommand());
    if (!client->startDemoRecord("seeds/recorded.dem")) {
        client->deleteSelf();
        return std::string();
    }
    for (U32 i = 0; i < moves; ++i) {
        MoveManager::smForwardAction = F32(i % 3) * 0.5f;
        client->collectMove();
        client->recordBlock(NetConnection::DemoSendTickBlock, 0, nullptr);
    }
    if (withPacket) {
        const U8 packet[] = {0x81, 0x00, 0x02, 0x00, 0x00};
        client->recordBlock(NetConnection::DemoPacketBlock, sizeof(packet), packet);
    }
    client->stopDemoRecord();
    client->deleteSelf();
    return FuzzSandbox::readFile("seeds/recorded.dem");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    FuzzSandbox::writeFile("demos/input.dem", data, size);
    SimObjectPtr<GameConnection> playback(new GameConnection);
    playback->addToSim();
    if (playback->playDemo("demos/input.dem")) {
        for (U32 i = 0; i < MaxBlocks && playback && playback->readNextBlock(); ++i) {
        }
    }
    if (playback) {
        playback->deleteSelf();
    }
    NetConnection::clearPacketError();
    FuzzSandbox::clearFiles();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("moves.dem", recording(3, false));
    seeds.add("packet.dem", recording(1, true));
}

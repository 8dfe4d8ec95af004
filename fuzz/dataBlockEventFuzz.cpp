// Fuzz target: bytes as the datablock and sound events a server sends a client. The first
// byte picks the event (SimDataBlockEvent, Sim2DAudioEvent, Sim3DAudioEvent); the rest is
// read as its packet bits and, when read without error, processed on a fresh client
// connection, which registers, updates and preloads what arrives.
// Seeds: datablock events of a sound description and a sound profile, and both sound events.
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/gameConnection.h"
#include "game/gameConnectionEvents.h"
#include "game/simDataBlockEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

enum Kind : U8 { DataBlock = 0, Sound2D = 1, Sound3D = 2, KindCount = 3 };

GameConnection* makeClient() {
    GameConnection* connection = new GameConnection;
    connection->addToSim();
    connection->setConnectionFlag(NetConnection::ConnectionToServer, true);
    connection->setAcceptsEvents(false);
    return connection;
}

std::unique_ptr<NetEvent> makeEvent(U8 kind) {
    if (kind == DataBlock) {
        return std::make_unique<SimDataBlockEvent>();
    }
    if (kind == Sound2D) {
        return std::make_unique<Sim2DAudioEvent>();
    }
    return std::make_unique<Sim3DAudioEvent>();
}

std::string seedOf(Kind kind, NetEvent& event, NetConnection* connection) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    event.write(connection, &stream);
    return std::string(1, char(kind)) +
           std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size < 1 || size > BitStream::PacketSizeBytes + 1) {
        return 0;
    }
    GameConnection* client = makeClient();
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    BitStream stream(bytes.data(), U32(bytes.size()));
    NetConnection::clearPacketError();
    std::unique_ptr<NetEvent> event = makeEvent(U8(data[0] % KindCount));
    event->unpack(client, &stream);
    if (!stream.hasError() && !NetConnection::getPacketError()[0]) {
        event->process(client);
    }
    NetConnection::clearPacketError();
    event.reset();
    client->deleteSelf();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    GameConnection server;
    AudioDescription* description = new AudioDescription;
    description->mSettings.coneInsideAngle = 90;
    description->assignDataBlockId();
    description->addToSim();
    AudioProfile* profile = new AudioProfile;
    profile->mDescription = description;
    profile->assignDataBlockId();
    profile->addToSim();
    SimDataBlockEvent descriptionEvent(description, 0, 2, 1);
    seeds.add("description.bin", seedOf(DataBlock, descriptionEvent, &server));
    SimDataBlockEvent profileEvent(profile, 1, 2, 1);
    seeds.add("profile.bin", seedOf(DataBlock, profileEvent, &server));
    Sim2DAudioEvent flat(profile);
    seeds.add("sound2d.bin", seedOf(Sound2D, flat, &server));
    Matrix44F transform;
    transform.setColumn(3, Point3F(4.0f, 5.0f, 6.0f));
    Sim3DAudioEvent placed(profile, transform);
    seeds.add("sound3d.bin", seedOf(Sound3D, placed, &server));
    profile->deleteSelf();
    description->deleteSelf();
}

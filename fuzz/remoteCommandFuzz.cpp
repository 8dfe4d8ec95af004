// Fuzz target: bytes as a remote command or a cache-slot text arriving on a connection: the
// argument count and the four argument encodings, the expansion of tagged arguments and the
// refusal of bad command names; or the slot and text of a NetStringEvent.
// Seeds: events written by RemoteCommandEvent and NetStringEvent.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "sim/netConnection.h"
#include "sim/netStringEvent.h"
#include "sim/remoteCommandEvent.h"
#include "sim/taggedStringTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The receiving connection, made once; bit 0 of the first byte says whether it is a
// connection to a server.
NetConnection* receiver() {
    FuzzSandbox::start();
    TaggedStringTable::create();
    static NetConnection* connection = nullptr;
    if (!connection) {
        connection = new NetConnection;
        connection->addToSim();
        // Nothing is sent from here: the slot texts the seeds' commands post are dropped.
        connection->setAcceptsEvents(false);
    }
    return connection;
}

enum Kind : U8 { ServerCommand = 0, ClientCommand = 1, StringSlot = 2 };

std::string seed(Kind kind, NetEvent& event) {
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    event.write(receiver(), &stream);
    return std::string(1, char(kind)) +
           std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

std::string commandSeed(Kind kind, const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    RemoteCommandEvent event(receiver(), S32(argv.size()), argv.data());
    return seed(kind, event);
}

std::string tagOf(const char* text) {
    char tag[TaggedStringTable::TagTextSize];
    TaggedStringTable::formatTag(TaggedStringTable::get()->intern(text), tag);
    return tag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > BitStream::PacketSizeBytes + 1) {
        return 0;
    }
    NetConnection* connection = receiver();
    connection->setConnectionFlag(NetConnection::ConnectionToServer, data[0] == ClientCommand);
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data + 1, size - 1);
    BitStream stream(packet, U32(size - 1));
    NetConnection::clearPacketError();
    if (data[0] == StringSlot) {
        NetStringEvent event;
        event.unpack(connection, &stream);
        if (!stream.hasError()) {
            event.process(connection);
        }
        return 0;
    }
    RemoteCommandEvent event;
    event.unpack(connection, &stream);
    if (!stream.hasError() && !NetConnection::getPacketError()[0]) {
        event.process(connection);
    }
    NetConnection::clearPacketError();
    return 0;
}

FUZZ_SEEDS(seeds) {
    receiver();
    seeds.add("server.bin", commandSeed(ServerCommand, {tagOf("Foo"), "7", "-300", "07", "", "1e3",
                                                        "-2147483648", "2147483647"}));
    seeds.add("client.bin",
              commandSeed(ClientCommand, {tagOf("Show"), tagOf("hi %1 %2%%"), "x", "y"}));
    std::vector<std::string> many = {tagOf("Many")};
    for (U32 i = 1; i < RemoteCommandEvent::MaxArguments; ++i) {
        many.push_back(std::to_string(i * 1000));
    }
    seeds.add("many.bin", commandSeed(ServerCommand, many));
    NetStringEvent slot(7, TaggedStringTable::get()->intern("slot text"));
    seeds.add("slot.bin", seed(StringSlot, slot));
}

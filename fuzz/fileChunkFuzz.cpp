// Fuzz target: the download data a server sends a client, as a run of events: each a 2-bit
// kind, then a FileChunkEvent, a file-size message (32 bits), a no-file message, or a
// FileDownloadRequestEvent arriving at a server. The client has two files to fetch; a
// packet error ends the run, as it ends the connection.
// Seeds: a whole 70-byte download, and a request for a served and an unserved file.
#include "core/bitStream.h"
#include "core/resManager.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "sim/fileDownloadEvents.h"
#include "sim/netConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

enum Kind : U32 { Chunk = 0, SizeMessage = 1, NoFileMessage = 2, Request = 3 };
constexpr U32 KindBits = 2;
constexpr U32 MaxEvents = 200;

// A fresh connection each run, so that no download state outlives its input; nothing it
// posts leaves.
NetConnection* makeConnection(bool toServer) {
    NetConnection* connection = new NetConnection;
    connection->addToSim();
    connection->setConnectionFlag(NetConnection::ConnectionToServer, toServer);
    if (toServer) {
        connection->allocLocalGhosts(true);
    }
    connection->setAcceptsEvents(false);
    return connection;
}

void startRound(NetConnection* client) {
    ResManager* resources = ResManager::get();
    resources->setMissingFileTracking(true);
    resources->findEntry("art/first.png");
    resources->findEntry("art/second.dts");
    client->downloadMissingFiles(true);
}

void runEvent(NetConnection* client, NetConnection* server, U32 kind, BitStream& stream) {
    if (kind == Chunk) {
        FileChunkEvent event;
        event.unpack(client, &stream);
        if (!stream.hasError()) {
            event.process(client);
        }
    } else if (kind == SizeMessage) {
        const U32 size = stream.readUnsigned(32);
        client->handleConnectionMessage(NetConnection::FileDownloadSizeMessage, size, 0);
    } else if (kind == NoFileMessage) {
        client->handleConnectionMessage(NetConnection::SendNextDownloadRequest, 0, 0);
    } else {
        FileDownloadRequestEvent event;
        event.unpack(server, &stream);
        if (!stream.hasError()) {
            event.process(server);
        }
    }
}

void writeChunk(BitStream& stream, U32 length) {
    U8 bytes[NetConnection::MaxChunkBytes];
    for (U32 i = 0; i < length; ++i) {
        bytes[i] = U8(i);
    }
    stream.writeUnsigned(Chunk, KindBits);
    FileChunkEvent(bytes, length).write(nullptr, &stream);
}

std::string bytesOf(const BitStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSandbox::start();
    if (size > BitStream::PacketSizeBytes * 4) {
        return 0;
    }
    FuzzSandbox::clearFiles();
    FuzzSandbox::writeFile("art/served.png", "png", 3);
    NetConnection::clearPacketError();
    NetConnection* client = makeConnection(true);
    NetConnection* server = makeConnection(false);
    startRound(client);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    BitStream stream(bytes.data(), U32(bytes.size()));
    for (U32 i = 0; i < MaxEvents && !NetConnection::getPacketError()[0]; ++i) {
        const U32 kind = stream.readUnsigned(KindBits);
        if (stream.hasError()) {
            break;
        }
        runEvent(client, server, kind, stream);
    }
    NetConnection::clearPacketError();
    client->deleteSelf();
    server->deleteSelf();
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream whole(buffer, sizeof(buffer));
    whole.writeUnsigned(SizeMessage, KindBits);
    whole.writeUnsigned(70, 32);
    writeChunk(whole, 63);
    writeChunk(whole, 7);
    writeChunk(whole, 0);
    whole.writeUnsigned(NoFileMessage, KindBits);
    seeds.add("download.bin", bytesOf(whole));

    U8 requestBuffer[BitStream::PacketSizeBytes] = {};
    BitStream request(requestBuffer, sizeof(requestBuffer));
    request.writeUnsigned(Request, KindBits);
    Vector<char*> paths;
    char served[] = "art/served.png";
    char script[] = "scripts/main.cs";
    paths.pushBack(script);
    paths.pushBack(served);
    FileDownloadRequestEvent(paths).write(nullptr, &request);
    seeds.add("request.bin", bytesOf(request));
}

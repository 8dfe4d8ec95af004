// Fuzz target: bytes as the move block of a client's packet reaching the server's queue,
// then consumed with a credit, as the server's ticks would; or as the acknowledgement of a
// server's packet reaching a client with queued moves (first byte 1); or as a whole packet's
// data after its header: from a server reaching a client (first byte 2: screen effects,
// control, player and camera ghosts, field of view) or from a client reaching a server
// with a control object (first byte 3: checksum, moves, field of view).
// Seeds: blocks written by GameConnection::writeMoveBlock, an acknowledgement, and packet
// data written by each side.
#include "core/bitStream.h"
#include "fuzzSandbox.h"
#include "fuzzSeeds.h"
#include "game/shapeBase.h"
#include "game/gameConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::string block(U32 moves, U32 lostSends) {
    GameConnection client;
    client.setConnectionFlag(NetConnection::ConnectionToServer, true);
    for (U32 i = 0; i < moves; ++i) {
        MoveManager::smForwardAction = F32(i % 3) * 0.5f;
        MoveManager::smYaw = F32(i) * 0.1f;
        MoveManager::smTriggerCount[i % MoveCommand::TriggerCount] = S32(i);
        client.collectMove();
    }
    U8 buffer[BitStream::PacketSizeBytes] = {};
    for (U32 i = 0; i <= lostSends; ++i) {
        BitStream stream(buffer, sizeof(buffer));
        client.writeMoveBlock(stream);
        if (i == lostSends) {
            return std::string(1, '\0') +
                   std::string(reinterpret_cast<const char*>(buffer), stream.tell());
        }
    }
    return std::string();
}

// A packet's data as one side writes it, after the mode byte: 2 for the server's, 3 for the
// client's.
std::string packetData(bool fromClient) {
    GameConnection writer;
    writer.setConnectionFlag(NetConnection::ConnectionToServer, fromClient);
    ShapeBase control;
    control.setDamageFlash(0.5f);
    control.setWhiteOut(1.2f);
    writer.setControlObject(&control);
    writer.setControlCameraFov(200.0f);
    writer.pushMove(MoveCommand());
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream stream(buffer, sizeof(buffer));
    GameConnection::GamePacketNotify notify;
    writer.writePacket(stream, &notify);
    return std::string(1, fromClient ? '\3' : '\2') +
           std::string(reinterpret_cast<const char*>(buffer), stream.tell());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > BitStream::PacketSizeBytes + 1) {
        return 0;
    }
    FuzzSandbox::start();
    U8 packet[BitStream::PacketSizeBytes];
    memcpy(packet, data + 1, size - 1);
    GameConnection connection;
    if (data[0] == 1) {
        connection.setConnectionFlag(NetConnection::ConnectionToServer, true);
        for (U32 i = 0; i < 8; ++i) {
            connection.collectMove();
        }
        U8 scratch[BitStream::PacketSizeBytes];
        BitStream out(scratch, sizeof(scratch));
        connection.writeMoveBlock(out);
        BitStream stream(packet, U32(size - 1));
        connection.readMoveAck(stream);
        MoveCommand* moves = nullptr;
        U32 count = 0;
        connection.getMoveList(&moves, &count);
        connection.clearMoves(count);
        return 0;
    }
    ShapeBase control;
    if (data[0] == 2 || data[0] == 3) {
        connection.setConnectionFlag(NetConnection::ConnectionToServer, data[0] == 2);
        connection.allocLocalGhosts(data[0] == 2);
        if (data[0] == 3) {
            connection.setControlObject(&control);
        }
        BitStream stream(packet, U32(size - 1));
        connection.readPacket(stream);
        NetConnection::clearPacketError();
        return 0;
    }
    connection.setControlObject(&control);
    for (U32 round = 0; round < 3; ++round) {
        BitStream stream(packet, U32(size - 1));
        connection.readMoveBlock(stream);
        MoveCommand* moves = nullptr;
        U32 count = 0;
        connection.getMoveList(&moves, &count);
        connection.clearMoves(count / 2);
        connection.addMoveCredit(1);
    }
    return 0;
}

FUZZ_SEEDS(seeds) {
    FuzzSandbox::start();
    seeds.add("one.bin", block(1, 0));
    seeds.add("thirty.bin", block(40, 0));
    seeds.add("resent.bin", block(5, 4));
    seeds.add("ack.bin", std::string("\x01\x05\x00\x00\x00", 5));
    seeds.add("toClient.bin", packetData(false));
    seeds.add("toServer.bin", packetData(true));
}

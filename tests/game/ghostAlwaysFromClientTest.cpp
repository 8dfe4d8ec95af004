// A client that completes the handshake and then sends the server a ghost-always object (a
// projectile ghost without a datablock, one small packet), over UDP on 127.0.0.1 between
// two processes: the server drops that client for a packet error, builds nothing, and keeps
// running and serving its good client. The good client reports a datablock checksum, which
// the server, having none of its own, compares with nothing and never takes for its own.
//
// The server is the test GhostAlwaysFromClientServer.Serve run in a child process with the
// folder it serves from in ENV_GHOST_ALWAYS_SERVER_FOLDER. Without that variable it is
// skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/resManager.h"
#include "game/gameBase.h"
#include "game/gameConnection.h"
#include "support/capturedLog.h"
#include "support/gamePackets.h"
#include "support/workingFolder.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const GhostServerFolderVariable = "ENV_GHOST_ALWAYS_SERVER_FOLDER";

const char* const GhostServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
function GameConnection::onGhostAlwaysObjectReceived(%this) { $builtOnServer = 1; }
function GameConnection::onDrop(%this, %reason) { $drops = $drops @ "[" @ %reason @ "]"; }
function serverCmdPing(%client, %text) { commandToClient(%client, 'Pong', %text); }
)";

const char* const GhostClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function GameConnection::onGhostAlwaysDone(%this) { $ghostAlwaysDone = 1; }
function clientCmdPong(%text) { $pong = %text; }
)";

// A projectile's update that names no datablock: the scene object's and the game object's
// flags clear, then an explosion at the origin facing up, and no resend.
void writeProjectileWithoutDataBlock(BitStream& stream) {
    for (U32 flag = 0; flag < 6; ++flag) {
        stream.writeBool(false);
    }
    stream.writeBool(false);
    stream.writeBool(true);
    stream.writePoint3F(Point3F(0, 0, 0));
    stream.writePoint3F(Point3F(0, 0, 1));
    stream.write(U32(0));
    stream.writeBool(false);
}

// The events of the packet: none unordered, the ghost-always object as the first ordered.
void writeAttack(BitStream& stream) {
    stream.writeBool(false);
    GamePackets::writeOrderedEventStart(stream, 0, "GhostAlwaysObjectEvent");
    GamePackets::writeGhostAlwaysObjectStart(stream, 7, "Projectile");
    writeProjectileWithoutDataBlock(stream);
    stream.writeBool(false);
}

bool pingedBack(GameInterface* application, const char* text) {
    Con::setVariableValue("$pong", "");
    Con::evaluateFormatted("commandToServer('Ping', \"%s\");", text);
    return pumpPackets(application, [&] { return variable("$pong") == text; });
}

} // namespace

TEST(GhostAlwaysFromClientServer, Serve) {
    const char* folder = std::getenv(GhostServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of GhostAlwaysFromClient";
    }
    startServer(folder, GhostServerScripts);
    Con::setVariableValue("$builtOnServer", "");
    Con::setVariableValue("$drops", "");
    CapturedLog log;
    EXPECT_TRUE(serveOneClient(folder, [] { advanceServerTick(); }));
    EXPECT_EQ(log.containing("packet error: invalid packet - netEvent:").size(), 1u);
    EXPECT_EQ(variable("$builtOnServer"), "");
    EXPECT_NE(variable("$drops").find("[Packet Error.]"), std::string::npos) << variable("$drops");
    EXPECT_EQ(log.containing("Ghost Always objects received.").size(), 1u);
    EXPECT_EQ(variable("$Server::DatablockCRC"), "");
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
}

TEST(GhostAlwaysFromClient, TheServerDropsTheSenderAndKeepsItsGoodClient) {
    WorkingFolder client;
    TempDir serverFolder;
    ServerProcess server(serverFolder.path(), GhostServerFolderVariable,
                         "GhostAlwaysFromClientServer.Serve");
    ResManager::create(false);
    NetInterface::installEventHandler();
    Con::evaluateScript(GhostClientScripts, false, nullptr);
    Con::setVariableValue("$connectionError", "");
    Con::setVariableValue("$ghostAlwaysDone", "");
    Con::setVariableValue("$Client::DatablockCRC", "1234");
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> good(connectToServer(application, serverFolder, "Good"));
        ASSERT_FALSE(good.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpPackets(
            application, [&] { return !good.isNull() && variable("$ghostAlwaysDone") == "1"; }))
            << serverLog(serverFolder) << variable("$connectionError");
        ASSERT_TRUE(pingedBack(application, "before"));

        RawGamePeer attacker;
        ASSERT_TRUE(attacker.bound());
        const U16 port = U16(std::stoul(TempDir::read(serverFolder.file("port.txt"))));
        ASSERT_TRUE(attacker.connect(application, port, 0x2b)) << serverLog(serverFolder);
        ASSERT_TRUE(attacker.sendData(writeAttack));
        std::string reason;
        ASSERT_TRUE(attacker.awaitDisconnect(application, reason)) << serverLog(serverFolder);
        EXPECT_EQ(reason, "Packet Error.");

        EXPECT_TRUE(pingedBack(application, "after")) << serverLog(serverFolder);
        EXPECT_FALSE(good.isNull());
        EXPECT_EQ(variable("$connectionError"), "");

        good->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    Con::setVariableValue("$Client::DatablockCRC", "");
    ResManager::destroy();
}

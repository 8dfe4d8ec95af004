// A client joins a world served by a second copy of this test program over UDP on
// 127.0.0.1: the datablocks arrive, the files they name download into "dc/cache" (63- and
// 64-byte files, then 40 files asked for 31 and 9 at a time) and loading resumes, the
// mission objects arrive as ghosts, a script and a path outside the roots get empty chunks,
// and a forged chunk ends the connection.
//
// The server is the test WorldJoinServer.Serve run in a child process with the folder it
// serves from in ENV_WORLD_SERVER_FOLDER; it writes its port into "port.txt" there and ends
// once its client is gone. Without that variable it is skipped.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/resManager.h"
#include "gameTestConnections.h"
#include "platform/platformTime.h"
#include "sim/fileDownloadEvents.h"
#include "sim/netInterface.h"
#include "sim/netObject.h"
#include "support/udpLoopback.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A mission object: scope-always, its value travelling with it.
class WorldTestObject : public NetObject {
public:
    DECLARE_CONOBJECT(WorldTestObject, NetObject);

    WorldTestObject() { setNetFlags(Ghostable); }

    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override {
        stream->write(value);
        return 0;
    }
    void unpackUpdate(NetConnection* connection, BitStream* stream) override {
        stream->read(&value);
    }

    U32 value = 0;
};
IMPLEMENT_CO_NETOBJECT(WorldTestObject);

namespace {

const char* const WorldServerFolderVariable = "ENV_WORLD_SERVER_FOLDER";
constexpr U32 ManyFiles = 40;

std::string manyFileName(U32 i) {
    return "art/t" + std::to_string(i) + ".png";
}

std::string bytesOfSize(U32 size, char seed) {
    std::string bytes(size, '\0');
    for (U32 i = 0; i < size; ++i) {
        bytes[i] = char(seed + i * 13);
    }
    return bytes;
}

// The files the server holds; the client has none of them.
struct ServedFile {
    std::string path;
    std::string bytes;
};
std::vector<ServedFile> servedFiles() {
    std::vector<ServedFile> files = {
        {"shapes/small.dts", bytesOfSize(63, 'a')},
        {"shapes/pair.dts", bytesOfSize(64, 'b')},
        {"scripts/secret.cs", "echo(\"never sent\");"},
    };
    for (U32 i = 0; i < ManyFiles; ++i) {
        files.push_back({manyFileName(i), bytesOfSize(5 + i, char('c' + i))});
    }
    return files;
}

// After the datablocks a client gets the mission objects; "forge" makes the server send a
// chunk nobody asked for.
const char* const WorldServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
function serverCmdForge(%client) { forgeChunk(%client); }
)";

ConsoleFunction(forgeChunk, void, 2, 2, "(client)") {
    const U8 bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    if (NetConnection* client = dynamic_cast<NetConnection*>(Sim::lookupObject(argv[1]))) {
        client->postNetEvent(new FileChunkEvent(bytes, sizeof(bytes)));
    }
}

const char* const WorldClientScripts = R"(
function onDataBlockObjectReceived(%index, %total) { $received = $received + 1; }
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
)";

std::string readAll(const std::string& path) {
    return TempDir::read(path);
}

} // namespace

TEST(WorldJoinServer, Serve) {
    const char* folder = std::getenv(WorldServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of WorldJoin";
    }
    startServer(folder, WorldServerScripts);
    for (const ServedFile& file : servedFiles()) {
        ResManager::get()->addFile(file.path.c_str());
    }
    // Datablocks naming the files: one each for the 63- and 64-byte files, one for 40.
    std::string many;
    for (U32 i = 0; i < ManyFiles; ++i) {
        many += (i ? " " : "") + manyFileName(i);
    }
    for (const char* files : {"shapes/small.dts", "shapes/pair.dts", many.c_str(), ""}) {
        TestFileDataBlock* block = new TestFileDataBlock;
        block->payload = "data";
        block->file = files;
        ASSERT_TRUE(block->assignDataBlockId() && block->addToSim());
    }
    std::vector<SimObjectPtr<WorldTestObject>> objects;
    for (U32 value : {11u, 12u, 13u}) {
        WorldTestObject* object = new WorldTestObject;
        object->value = value;
        object->setNetFlags(NetObject::ScopeAlways);
        ASSERT_TRUE(object->addToSim());
        objects.emplace_back(object);
    }
    EXPECT_TRUE(serveOneClient(folder));
    for (SimObjectPtr<WorldTestObject>& object : objects) {
        if (!object.isNull()) {
            object->deleteSelf();
        }
    }
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
}

TEST(WorldJoin, AClientJoinsAWorldServedByAnotherProcess) {
    WorkingFolder client;
    TempDir serverFolder;
    for (const ServedFile& file : servedFiles()) {
        serverFolder.write(file.path, file.bytes);
    }
    ServerProcess server(serverFolder.path(), WorldServerFolderVariable, "WorldJoinServer.Serve");
    ResManager::create(false);
    NetInterface::installEventHandler();
    Con::evaluateScript(WorldClientScripts, false, nullptr);
    Con::setVariableValue("$received", "0");
    Con::setVariableValue("$connectionError", "");
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "WorldConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);

        // Datablocks, downloads and the mission objects.
        ASSERT_TRUE(pumpPackets(application, [&] {
            return !connection.isNull() && connection->ghostsActive() == 3;
        })) << serverLog(serverFolder);
        EXPECT_EQ(Con::getVariableInt("$received", 0), 4);
        for (const ServedFile& file : servedFiles()) {
            const bool script = file.path.rfind("scripts/", 0) == 0;
            EXPECT_EQ(readAll(client.folder().file("dc/cache/" + file.path)),
                      script ? "" : file.bytes)
                << file.path;
        }
        std::vector<U32> values;
        for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
            if (auto* ghost = dynamic_cast<WorldTestObject*>(connection->clientGhostAt(S32(i)))) {
                values.push_back(ghost->value);
            }
        }
        std::sort(values.begin(), values.end());
        EXPECT_EQ(values, (std::vector<U32>{11, 12, 13}));

        // Paths the server may not send are answered with empty chunks.
        ResManager::get()->setMissingFileTracking(true);
        ResManager::get()->findEntry("scripts/secret.cs");
        ResManager::get()->findEntry("art/../scripts/secret.cs");
        ASSERT_TRUE(connection->downloadMissingFiles(true));
        ASSERT_TRUE(
            pumpPackets(application, [&] { return connection->missingFileList().empty(); }));
        EXPECT_EQ(readAll(client.folder().file("dc/cache/scripts/secret.cs")), "");
        EXPECT_EQ(connection->filesDownloaded(), 0u);

        // A chunk nobody asked for ends the connection.
        Con::evaluateScript("commandToServer('Forge');", false, nullptr);
        ASSERT_TRUE(pumpPackets(application, [&] { return connection.isNull(); }));
        EXPECT_EQ(Con::getVariableValue("$connectionError"),
                  std::string("Invalid file chunk from server."));
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    ResManager::destroy();
}

// A client joins a world whose terrain is served by a second copy of this test program over
// UDP on 127.0.0.1. The client holds the terrain file but not its material's texture, which
// neither side has: the terrain is refused and the connection ends telling the member which
// file is missing.
//
// The server is the test TerrainJoinServer.Serve run in a child process with the folder it
// serves from in ENV_TERRAIN_SERVER_FOLDER. Without that variable it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"
#include "terrain/terrData.h"
#include "terrain/terrainTestFiles.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const TerrainServerFolderVariable = "ENV_TERRAIN_SERVER_FOLDER";
const char* const TerrainPath = "terrains/flat.ter";

const char* const TerrainServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
)";

const char* const TerrainClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
)";

// A flat terrain of the one material "grass" (its texture lies nowhere).
std::string terrainBytes() {
    std::unique_ptr<TerrainFile> file =
        TestTerrains::makeTerrain([](U32, U32) { return U16(10 * 32); });
    return TestTerrains::writtenBytes(*file);
}

} // namespace

TEST(TerrainJoinServer, Serve) {
    const char* folder = std::getenv(TerrainServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of TerrainJoin";
    }
    startServer(folder, TerrainServerScripts);
    ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
    ResManager::get()->addFile(TerrainPath);
    TerrainBlock* terrain = new TerrainBlock;
    terrain->assignFieldByName("terrainFile", TerrainPath);
    ASSERT_TRUE(terrain->addToSim());
    EXPECT_TRUE(serveOneClient(folder));
    terrain->deleteSelf();
    ResManager::destroy();
}

TEST(TerrainJoin, AMissingTerrainTextureIsNamedToTheMember) {
    WorkingFolder client;
    TempDir serverFolder;
    const std::string bytes = terrainBytes();
    serverFolder.write(TerrainPath, bytes);
    ServerProcess server(serverFolder.path(), TerrainServerFolderVariable,
                         "TerrainJoinServer.Serve");
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
    client.folder().write(TerrainPath, bytes);
    ResManager::get()->addFile(TerrainPath);
    NetInterface::installEventHandler();
    Con::evaluateScript(TerrainClientScripts, false, nullptr);
    Con::setVariableValue("$connectionError", "");
    {
        CapturedLog log;
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "TerrainConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpPackets(application, [&] { return connection.isNull(); }))
            << serverLog(serverFolder);
        EXPECT_EQ(Con::getVariableValue("$connectionError"),
                  std::string("You are missing a file needed to play this mission: "
                              "terrains/grass"));
        EXPECT_FALSE(log.containing("Missing terrain texture: terrains/grass").empty());
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    ResManager::destroy();
}

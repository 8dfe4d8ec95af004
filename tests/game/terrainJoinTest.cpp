// A client joins a world whose terrain is served by a second copy of this test program over
// UDP on 127.0.0.1. A client with none of the files gets the terrain and then its material's
// texture, named without an extension in the terrain's folder, from the server. A client
// holding the terrain file but not the texture, which neither side has, refuses the terrain
// and the connection ends telling the member which file is missing.
//
// The server is the test TerrainJoinServer.Serve run in a child process with the folder it
// serves from in ENV_TERRAIN_SERVER_FOLDER (and the texture when ENV_TERRAIN_SERVER_TEXTURE
// is set). Without the folder it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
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
const char* const TerrainServerTextureVariable = "ENV_TERRAIN_SERVER_TEXTURE";
const char* const TerrainPath = "terrains/flat.ter";
const char* const TerrainTexturePath = "terrains/grass.png";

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

// The material's texture: a green picture of the blender's size.
void writeTerrainTexture(const char* path) {
    GBitmap picture(256, 256, false, GBitmap::RGB);
    for (U32 y = 0; y < 256; ++y) {
        for (U32 x = 0; x < 256; ++x) {
            picture.writePixel(x, y, ColorI(40, 160, 60));
        }
    }
    FileStream stream;
    ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, path, File::Write));
    ASSERT_TRUE(picture.savePng(stream));
    stream.close();
}

void startTerrainClient() {
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    NetInterface::installEventHandler();
    Con::evaluateScript(TerrainClientScripts, false, nullptr);
    Con::setVariableValue("$connectionError", "");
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
    if (std::getenv(TerrainServerTextureVariable)) {
        writeTerrainTexture(TerrainTexturePath);
    }
    TerrainBlock* terrain = new TerrainBlock;
    terrain->assignFieldByName("terrainFile", TerrainPath);
    ASSERT_TRUE(terrain->addToSim());
    EXPECT_TRUE(serveOneClient(folder));
    terrain->deleteSelf();
    ResManager::destroy();
}

TEST(TerrainJoin, ANewMemberGetsTheTerrainAndItsTextureFromTheServer) {
    WorkingFolder client;
    TempDir serverFolder;
    const std::string bytes = terrainBytes();
    serverFolder.write(TerrainPath, bytes);
    setenv(TerrainServerTextureVariable, "1", 1);
    ServerProcess server(serverFolder.path(), TerrainServerFolderVariable,
                         "TerrainJoinServer.Serve");
    unsetenv(TerrainServerTextureVariable);
    startTerrainClient();
    {
        CapturedLog log;
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "TerrainConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpPackets(application, [&] {
            return connection.isNull() || findGhost<TerrainBlock>(connection) != nullptr;
        })) << serverLog(serverFolder);
        ASSERT_FALSE(connection.isNull()) << Con::getVariableValue("$connectionError");
        EXPECT_EQ(TempDir::read(client.folder().file(std::string("dc/cache/") + TerrainPath)),
                  bytes);
        const std::string texture = TempDir::read(serverFolder.file(TerrainTexturePath));
        ASSERT_FALSE(texture.empty());
        EXPECT_EQ(
            TempDir::read(client.folder().file(std::string("dc/cache/") + TerrainTexturePath)),
            texture);
        // The texture came in a round of its own, once the terrain had been read. It is asked
        // for as each kind the server may hold it as, in one request; once it came as the
        // first, the other is not asked for again (the server would refuse it).
        EXPECT_EQ(connection->filesDownloaded(), 1u);
        EXPECT_EQ(log.containing("Sending request for file terrains/grass.png").size(), 1u);
        EXPECT_EQ(log.containing("Sending request for file terrains/grass.jpg").size(), 1u);
        connection->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    ResManager::destroy();
}

TEST(TerrainJoin, AMissingTerrainTextureIsNamedToTheMember) {
    WorkingFolder client;
    TempDir serverFolder;
    const std::string bytes = terrainBytes();
    serverFolder.write(TerrainPath, bytes);
    ServerProcess server(serverFolder.path(), TerrainServerFolderVariable,
                         "TerrainJoinServer.Serve");
    startTerrainClient();
    client.folder().write(TerrainPath, bytes);
    ResManager::get()->addFile(TerrainPath);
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

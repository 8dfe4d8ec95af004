// An idle falling-block station between two processes over UDP on 127.0.0.1: the server
// plays its station by itself in steps the client asks for, and after each step the
// client's ghost holds the server's field, pieces, state, score and level; the ghost loads
// the cell textures the client's folder holds under the station's texture path.
//
// The server is the test BlockGameJoinServer.Serve run in a child process with the folder
// it serves from in ENV_BLOCK_SERVER_FOLDER. Without that variable it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "dgl/textureManager.h"
#include "game/blockGamePlayField.h"
#include "game/blockGameTheGrind.h"
#include "game/gameConnection.h"
#include "support/offscreenGL.h"
#include "support/workingFolder.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

const char* const ServerFolderVariable = "ENV_BLOCK_SERVER_FOLDER";
const char* const TexturesPath = "textures/cell";

// "Step" asks the server to tick its station that many times, or until a game over, and then
// report it.
const char* const ServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
function serverCmdStep(%client, %ticks) { $stepTicks = %ticks; $report = 1; }
)";

const char* const ClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function clientCmdStation(%description) { $serverStation = %description; }
)";

// What the ghost update carries of the game, in its own wire form, as hex text behind the
// score, so both sides describe their station the same way.
std::string describe(BlockGameBase& station) {
    U8 buffer[1024] = {};
    BitStream stream(buffer, sizeof(buffer));
    station.playField().pack(&stream);
    BlockGameBase::ActivePiece falling = station.fallingPiece();
    BlockGameBase::ActivePiece next = station.nextPiece();
    falling.pack(&stream);
    next.pack(&stream);
    U64 hash = 14695981039346656037ull; // FNV-1a of the packed bytes
    for (U32 i = 0; i < (stream.getBitPosition() + 7) / 8; ++i) {
        hash = (hash ^ buffer[i]) * 1099511628211ull;
    }
    char text[128];
    std::snprintf(text, sizeof(text), "state %u score %u level %u piece %d at %d %d game %016llx",
                  unsigned(station.gameState()), unsigned(station.score),
                  unsigned(station.level), falling.indexInDictionary, falling.x, falling.y,
                  static_cast<unsigned long long>(hash));
    return text;
}

// A small solid picture as "<TexturesPath><index>.png" in the working folder, known to the
// resource manager.
bool writeCellTexture(U32 index) {
    GBitmap picture(4, 4);
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            U8* pixel = picture.pixelAddress(x, y);
            pixel[0] = U8(30 * index);
            pixel[1] = 200;
            pixel[2] = U8(255 - 30 * index);
        }
    }
    std::filesystem::create_directories("textures");
    FileStream file;
    const std::string name = std::string(TexturesPath) + std::to_string(index) + ".png";
    if (!file.open(name.c_str(), File::Write) || !picture.savePng(file) || !file.close()) {
        return false;
    }
    ResManager::get()->addFile(name.c_str());
    return true;
}

} // namespace

TEST(BlockGameJoinServer, Serve) {
    const char* folder = std::getenv(ServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of BlockGameJoin";
    }
    startServer(folder, ServerScripts);
    Con::setVariableValue("$stepTicks", "0");
    Con::setVariableValue("$report", "0");
    BlockGameBaseData* data = new BlockGameBaseData;
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSimNamed("StationData"));
    BlockGameTheGrind* station = new BlockGameTheGrind;
    ASSERT_TRUE(station->setDataBlock(data));
    ASSERT_TRUE(station->addToSimNamed("Station"));
    station->setTexturesPath(TexturesPath);
    // The station plays only in the steps the client asks for.
    station->setProcessTick(false);
    station->onEditorEnable();
    station->setScopeAlways();
    EXPECT_TRUE(serveOneClient(folder, [&] {
        advanceServerTick();
            // A step runs up to 64 ticks a round and ends early at a game over.
            S32 ticks = Con::getVariableInt("$stepTicks", 0);
            for (S32 i = 0; i < 64 && ticks > 0; ++i) {
                const bool wasOver = station->isGameOver();
                station->tick(nullptr);
                ticks = !wasOver && station->isGameOver() ? 0 : ticks - 1;
            }
            Con::setVariableInt("$stepTicks", ticks);
            if (ticks == 0 && Con::getVariableInt("$report", 0)) {
                Con::setVariableInt("$report", 0);
                Con::evaluateFormatted("commandToClient($served, 'Station', \"%s\");",
                                       describe(*station).c_str());
            }
    }));
    station->deleteSelf();
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
}

TEST(BlockGameJoin, IdleStationGhostFollowsTheServerAndLoadsItsTextures) {
    WorkingFolder client;
    TempDir serverFolder;
    ServerProcess server(serverFolder.path(), ServerFolderVariable, "BlockGameJoinServer.Serve");
    ASSERT_TRUE(openOffscreenGL(64, 64));
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
    TextureManager::init();
    TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
    for (U32 i = 0; i < BlockGameBaseData::ColorCount; ++i) {
        ASSERT_TRUE(writeCellTexture(i));
    }
    NetInterface::installEventHandler();
    Con::evaluateScript(ClientScripts, false, nullptr);
    Con::setVariableValue("$serverStation", "");
    Con::setVariableValue("$connectionError", "");
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "StationConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        BlockGameTheGrind* ghost = nullptr;
        ASSERT_TRUE(pumpClientTicks(application, [&] {
            ghost = connection.isNull() ? nullptr : findGhost<BlockGameTheGrind>(connection);
            return ghost != nullptr;
        })) << serverLog(serverFolder) << variable("$connectionError");

        // Steps of a few ticks and of whole drop intervals, up to the first game over (the
        // long step ends there), through its 160 ticks and the restart; after each the ghost
        // shows the server's station.
        const U32 steps[] = {0, 1, 16, 16, 5, 48, 160, 300, 400, 200, 100000, 159, 1, 40};
        std::string previous;
        std::string states;
        U32 changes = 0;
        for (U32 ticks : steps) {
            Con::setVariableValue("$serverStation", "");
            Con::evaluateFormatted("commandToServer('Step', %u);", ticks);
            std::string expected;
            const bool matched = pumpClientTicks(application, [&] {
                expected = variable("$serverStation");
                return !expected.empty() && describe(*ghost) == expected;
            });
            ASSERT_TRUE(matched) << "after " << ticks << " ticks the server has " << expected
                                 << ", the ghost " << describe(*ghost);
            changes += expected != previous;
            previous = expected;
            states += expected.substr(0, expected.find(" score")) + ";";
        }
        EXPECT_GE(changes, 9u);
        EXPECT_EQ(states, "state 0;state 0;state 0;state 0;state 0;state 0;state 0;state 0;"
                          "state 0;state 0;state 2;state 2;state 0;state 0;");

        for (U32 i = 0; i < BlockGameBaseData::ColorCount; ++i) {
            SCOPED_TRACE(testing::Message() << "texture " << i << " of \"" << ghost->texturesPath << "\"");
            const TextureHandle& texture = ghost->cellTexture(i);
            ASSERT_FALSE(texture.isNull());
            EXPECT_NE(texture.glName(), 0u);
        }

        connection->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    TextureManager::shutdown();
    ResManager::destroy();
}

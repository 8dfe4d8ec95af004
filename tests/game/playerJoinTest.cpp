// Avatars between two processes over UDP on 127.0.0.1, both with the same catalogue: the
// client's member stands 3 units from one avatar and 10 from another. The near one's chat
// line, preview, roles, genre, worn items and look-at and point-at objects reach its ghost
// and its callbacks; from the far one a regular line arrives empty and is dropped, a yell
// whole.
//
// The server is the test PlayerJoinServer.Serve run in a child process with the folder it
// serves from in ENV_PLAYER_SERVER_FOLDER. Without that variable it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/roles.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "content/shapeFiles.h"
#include "support/workingFolder.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

const char* const PlayerServerFolderVariable = "ENV_PLAYER_SERVER_FOLDER";
const char* const ShapePath = "shapes/avatar.dts";

const char* const PlayerServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.setPlayerObject(Member);
    %this.setControlObject(Member);
    %this.activateGhosting(0);
}
function serverCmdTalk(%client) {
    Near.setChatPreview("near preview");
    Near.setRolesMask("0x14204");
    Near.setGenre("b");
    Near.setActiveSKUs("100 500");
    Near.setLookAtObject(Member);
    Near.setPointAtObject(Far, "Bip01 Spine");
    Near.PChatSayReally("near line");
    Far.PChatSayReally("far regular");
}
function serverCmdYell(%client) {
    Far.PChatSayReally("far yell", "yell");
}
)";

const char* const PlayerClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function Player::PChatProcessIncomingLine(%this, %text, %type, %extra) {
    $lines[%this] = $lines[%this] @ %text @ "/" @ %type @ ";";
    return %text;
}
function Player::onGotRoles(%this, %mask) { $heard[%this] = $heard[%this] @ "roles" @ %mask @ " "; }
function Player::onGotChatPreview(%this, %text) { $heard[%this] = $heard[%this] @ "preview:" @ %text @ " "; }
function Player::onGotSKUs(%this) { $heard[%this] = $heard[%this] @ "skus "; }
function Player::onGotStyleMask(%this) { $heard[%this] = $heard[%this] @ "style "; }
)";

// The same catalogue on both sides, in the same order, so worn items travel by index.
void fillCatalogue() {
    SkuManager::create();
    for (S32 sku : {500, 300, 100}) {
        SkuItem* item = new SkuItem;
        item->mSkuNumber = sku;
        item->addToSim();
        SkuManager::instance()->addObject(static_cast<SimObject*>(item));
    }
}

void writeShape() {
    std::filesystem::create_directories("shapes");
    std::ofstream(ShapePath, std::ios::binary)
        << ShapeFiles::buildShapeFile(ShapeFiles::skeletonShape());
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
    ResManager::get()->addFile(ShapePath);
}

Player* addAvatar(const char* name, F32 x) {
    Player* avatar = new Player;
    avatar->setDataBlock(static_cast<GameBaseData*>(Sim::lookupObject("AvatarData")));
    if (!avatar->addToSimNamed(name)) {
        return nullptr;
    }
    Matrix44F transform(true);
    transform.setColumn(3, Point3F(x, 0.0f, 0.0f));
    avatar->setTransform(transform);
    avatar->setScopeAlways();
    // Nothing to stand on: without gravity they stay where they are put.
    avatar->setGravityMod(0.0f);
    return avatar;
}

template <typename T> T* findGhostNamedBy(GameConnection* connection, F32 x) {
    for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
        T* ghost = dynamic_cast<T*>(connection->clientGhostAt(S32(i)));
        if (ghost && std::abs(ghost->getPosition().x - x) < 0.1f) {
            return ghost;
        }
    }
    return nullptr;
}

} // namespace

TEST(PlayerJoinServer, Serve) {
    const char* folder = std::getenv(PlayerServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of PlayerJoin";
    }
    startServer(folder, PlayerServerScripts);
    writeShape();
    Roles::addBuiltinPermissions();
    fillCatalogue();
    PlayerData* data = new PlayerData;
    data->shapeFile = internString(ShapePath);
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSimNamed("AvatarData"));
    char error[256] = {};
    ASSERT_TRUE(data->preloadResources(true, error, sizeof(error))) << error;
    Player* member = addAvatar("Member", 10.0f);
    Player* nearby = addAvatar("Near", 7.0f);
    Player* far = addAvatar("Far", 0.0f);
    ASSERT_TRUE(member && nearby && far);
    EXPECT_TRUE(serveOneClient(folder, advanceServerTick));
    far->deleteSelf();
    nearby->deleteSelf();
    member->deleteSelf();
    SkuManager::destroyInstance();
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
}

TEST(PlayerJoin, ChatRolesStyleAndWornItemsReachTheNearGhostOnly) {
    WorkingFolder client;
    TempDir serverFolder;
    ServerProcess server(serverFolder.path(), PlayerServerFolderVariable, "PlayerJoinServer.Serve");
    ResManager::create(false);
    writeShape();
    NetInterface::installEventHandler();
    Roles::addBuiltinPermissions();
    fillCatalogue();
    Con::evaluateScript(PlayerClientScripts, false, nullptr);
    Con::setVariableValue("$connectionError", "");
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "PlayerConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpClientTicks(
            application, [&] { return !connection.isNull() && connection->ghostsActive() == 3; }))
            << serverLog(serverFolder) << variable("$connectionError");
        Player* nearby = findGhostNamedBy<Player>(connection, 7.0f);
        Player* far = findGhostNamedBy<Player>(connection, 0.0f);
        Player* member = findGhostNamedBy<Player>(connection, 10.0f);
        ASSERT_TRUE(nearby && far && member);
        const std::string nearHeard = "$heard" + std::to_string(nearby->getId());
        const std::string nearLines = "$lines" + std::to_string(nearby->getId());
        const std::string farLines = "$lines" + std::to_string(far->getId());
        // As the client's ticks do: received lines go through the script.
        auto listen = [&](const std::function<bool()>& done) {
            return pumpClientTicks(application, [&] {
                nearby->processIncomingChat();
                far->processIncomingChat();
                return done();
            });
        };

        // The first updates' callbacks are behind; the talk's come in one update.
        S32 rounds = 0;
        pumpClientTicks(application, [&] { return ++rounds >= 50; });
        Con::setVariableValue(nearHeard.c_str(), "");
        Con::evaluateScript("commandToServer('Talk');", false, nullptr);
        ASSERT_TRUE(listen([&] {
            return !variable(nearLines).empty() &&
                   variable(nearHeard).find("skus") != std::string::npos;
        })) << variable(nearHeard);
        EXPECT_EQ(variable(nearLines), "near line/regular;");
        EXPECT_EQ(std::string(nearby->social().receivedPreview), "near preview");
        // The member holds no "seeRoles": press, snooped and media stay hidden.
        EXPECT_EQ(nearby->social().rolesMask, 0x200u);
        EXPECT_EQ(std::string(nearby->getGenreLetter()), "b");
        // Look-at and point-at references arrive as the client's own ghosts.
        EXPECT_EQ(nearby->lookAtObject(), member);
        EXPECT_EQ(nearby->pointAtObject(), far);
        EXPECT_EQ(nearby->pointAtNode(), 1);
        ASSERT_EQ(nearby->activeSKUs().size(), 2u);
        EXPECT_EQ(nearby->activeSKUs()[0], 100);
        EXPECT_EQ(nearby->activeSKUs()[1], 500);
        EXPECT_EQ(variable(nearHeard), "roles512 preview:near preview skus style ");

        Con::evaluateScript("commandToServer('Yell');", false, nullptr);
        ASSERT_TRUE(listen([&] { return !variable(farLines).empty(); }));
        // The regular line said before it came from 10 units: empty, so never stored.
        EXPECT_EQ(variable(farLines), "far yell/yell;");

        connection->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    SkuManager::destroyInstance();
    ResManager::destroy();
}

// A trigger between two processes over UDP on 127.0.0.1: its ghost reaches the client, with
// its hull, place and datablock colour, only once the server's editors wake, and goes away
// again when they sleep.
//
// The server is the test TriggerJoinServer.Serve run in a child process with the folder it
// serves from in ENV_TRIGGER_SERVER_FOLDER. Without that variable it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "game/trigger.h"
#include "sim/netObject.h"
#include "support/workingFolder.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char* const TriggerServerFolderVariable = "ENV_TRIGGER_SERVER_FOLDER";

// "Editors" asks the server to wake (1) or put to sleep (0) its editors.
const char* const TriggerServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
function serverCmdEditors(%client, %awake) { $editorsAwake = %awake; }
datablock TriggerData(JoinTriggerData) { tickPeriodMS = 64; bboxColor = "0 0.5 1 1"; };
new Trigger(JoinTrigger) {
    dataBlock = JoinTriggerData;
    polyhedron = "0 0 0 2 0 0 0 -3 0 0 0 4";
    position = "5 6 7";
};
)";

const char* const TriggerClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function GameConnection::onGhostAlwaysDone(%this) { $ghostAlwaysDone = 1; }
)";

// What the editor manager does on waking and on going to sleep, for the one trigger.
void followEditors(Trigger* trigger, bool& awake) {
    const bool wanted = variable("$editorsAwake") == "1";
    if (wanted == awake) {
        return;
    }
    awake = wanted;
    if (awake) {
        trigger->onEditorEnable();
    } else {
        trigger->onEditorDisable();
    }
    NetObject::setEditorActive(awake);
}

} // namespace

TEST(TriggerJoinServer, Serve) {
    const char* folder = std::getenv(TriggerServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of TriggerJoin";
    }
    startServer(folder, TriggerServerScripts);
    auto* trigger = dynamic_cast<Trigger*>(Sim::lookupObject("JoinTrigger"));
    ASSERT_NE(trigger, nullptr);
    bool awake = false;
    EXPECT_TRUE(serveOneClient(folder, [&] {
        followEditors(trigger, awake);
        advanceServerTick();
    }));
    NetObject::setEditorActive(false);
    trigger->deleteSelf();
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
}

TEST(TriggerJoin, TheGhostComesWithTheServersEditorsAndGoesWithThem) {
    WorkingFolder client;
    TempDir serverFolder;
    ServerProcess server(serverFolder.path(), TriggerServerFolderVariable,
                         "TriggerJoinServer.Serve");
    ResManager::create(false);
    NetInterface::installEventHandler();
    Con::evaluateScript(TriggerClientScripts, false, nullptr);
    Con::setVariableValue("$connectionError", "");
    Con::setVariableValue("$ghostAlwaysDone", "");
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "TriggerConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpPackets(
            application,
            [&] { return !connection.isNull() && variable("$ghostAlwaysDone") == "1"; }))
            << serverLog(serverFolder) << variable("$connectionError");
        // Some rounds with ghosting on bring no trigger while the editors sleep.
        U32 rounds = 0;
        pumpPackets(application, [&] { return ++rounds == 20; });
        EXPECT_EQ(findGhost<Trigger>(connection), nullptr);

        Con::evaluateScript("commandToServer('Editors', 1);", false, nullptr);
        Trigger* ghost = nullptr;
        ASSERT_TRUE(pumpPackets(application, [&] {
            ghost = findGhost<Trigger>(connection);
            return ghost != nullptr;
        })) << serverLog(serverFolder);
        ASSERT_EQ(ghost->hull().points.size(), 8u);
        EXPECT_EQ(ghost->hull().points[7], Point3F(2, -3, 4));
        EXPECT_NEAR((ghost->getPosition() - Point3F(5, 6, 7)).length(), 0.0f, 1e-4f);
        auto* data = dynamic_cast<TriggerData*>(ghost->getDataBlock());
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->tickPeriodMS, 64);
        EXPECT_NEAR(data->bboxColor.green, 0.5f, 0.01f);
        EXPECT_EQ(data->bboxColor.blue, 1.0f);

        Con::evaluateScript("commandToServer('Editors', 0);", false, nullptr);
        ASSERT_TRUE(pumpPackets(application, [&] {
            return findGhost<Trigger>(connection) == nullptr;
        })) << serverLog(serverFolder);

        connection->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    ResManager::destroy();
}

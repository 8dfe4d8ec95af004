// A client joins a world whose sky and sun are served by a second copy of this test
// program over UDP on 127.0.0.1: the fog and wind arrive with the sky's ghost, the sun joins
// the client's lights, "setWindVelocity" on the ghost changes nothing, and storm clouds and
// wind set on the server reach the client.
//
// The server is the test SkyJoinServer.Serve run in a child process with the folder it
// serves from in ENV_SKY_SERVER_FOLDER. Without that variable it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "sceneGraph/sceneGraph.h"
#include "support/workingFolder.h"
#include "terrain/sky.h"
#include "terrain/sun.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const char* const SkyServerFolderVariable = "ENV_SKY_SERVER_FOLDER";
const char* const SkyListPath = "sky/test.dml";

const char* const SkyServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
function serverCmdStorm(%client) {
    Sky.stormClouds(1, 10);
    Sky.setWindVelocity(0, 5, 0);
}
)";

void writeMaterialList(const TempDir& folder) {
    folder.write(SkyListPath, "front\nright\nback\nleft\ntop\nbottom\nenv\ncloud\n");
    ResManager::get()->addFile(SkyListPath);
}

} // namespace

TEST(SkyJoinServer, Serve) {
    const char* folder = std::getenv(SkyServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of SkyJoin";
    }
    startServer(folder, SkyServerScripts);
    Sky* sky = new Sky;
    sky->assignFieldByName("materialList", SkyListPath);
    sky->assignFieldByName("visibleDistance", "600");
    sky->assignFieldByName("fogColor", "0.5 0.25 1 1");
    sky->assignFieldByName("fogVolume1", "60 0 40");
    sky->assignFieldByName("windVelocity", "1 2 0");
    ASSERT_TRUE(sky->addToSim());
    Sun* sun = new Sun;
    sun->assignFieldByName("azimuth", "90");
    sun->assignFieldByName("elevation", "45");
    sun->assignFieldByName("color", "0.9 0.8 0.7 1");
    ASSERT_TRUE(sun->addToSim());
    EXPECT_TRUE(serveOneClient(folder));
    sky->deleteSelf();
    sun->deleteSelf();
    ResManager::destroy();
}

TEST(SkyJoin, SkyAndSunReachAClientOfAnotherProcess) {
    WorkingFolder client;
    TempDir serverFolder;
    ServerProcess server(serverFolder.path(), SkyServerFolderVariable, "SkyJoinServer.Serve");
    ResManager::create(false);
    writeMaterialList(client.folder());
    NetInterface::installEventHandler();
    SceneGraph graph(true);
    gClientSceneGraph = &graph;
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "SkyConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpPackets(application, [&] {
            return !connection.isNull() && connection->ghostsActive() == 2;
        })) << serverLog(serverFolder);

        Sky* sky = findGhost<Sky>(connection);
        Sun* sun = findGhost<Sun>(connection);
        ASSERT_TRUE(sky && sun);
        ASSERT_EQ(sky->fogVolumeCount(), 1u);
        EXPECT_EQ(sky->fogVolume(0).visibleDistance, 60.0f);
        EXPECT_EQ(sky->fogVolume(0).maxHeight, 40.0f);
        // The ghost hands the fog to the client's scene graph.
        EXPECT_EQ(sky->fogColorBytes()[1], 64);
        EXPECT_FLOAT_EQ(graph.getFogColor().green, 0.25f);
        EXPECT_EQ(graph.getVisibleDistance(), 600.0f);
        EXPECT_EQ(graph.getFogVolumeCount(), 1u);
        EXPECT_EQ(sky->getWindVelocity().y, 2.0f);
        EXPECT_EQ(sky->cloudLayerCount(), 1u);

        EXPECT_TRUE(Sim::lightSet()->isMember(sun));
        const Point3F expected = Sun::directionFrom(90, 45);
        EXPECT_NEAR(sun->light().direction.x, expected.x, 1e-5f);
        EXPECT_NEAR(sun->light().direction.z, expected.z, 1e-5f);
        EXPECT_FLOAT_EQ(sun->light().color.green, 0.8f);

        Con::evaluateFormatted("%u.setWindVelocity(9, 9, 9);", sky->getId());
        EXPECT_EQ(sky->getWindVelocity().x, 1.0f);

        Con::evaluateScript("commandToServer('Storm');", false, nullptr);
        ASSERT_TRUE(pumpPackets(application, [&] {
            return sky->stormCloudsState() == 1 && sky->getWindVelocity().y == 5.0f;
        }));
        EXPECT_TRUE(sky->cloudsVisible());
        EXPECT_EQ(Sky::currentWindVelocity().y, 5.0f);

        connection->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    gClientSceneGraph = nullptr;
    ResManager::destroy();
}

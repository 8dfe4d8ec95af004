// The cameras between two processes over UDP on 127.0.0.1, the server's editors awake so
// they are ghosted: the client flies its observer camera by moves, a path camera's ghost
// runs along the knots it received while "onNode" is called on the server only, and a
// scripted camera's controlling client receives its settings.
//
// The server is the test CameraJoinServer.Serve run in a child process with the folder it
// serves from in ENV_CAMERA_SERVER_FOLDER. Without that variable it is skipped.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "game/advancedCamera.h"
#include "game/camera.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/pathCamera.h"
#include "support/workingFolder.h"
#include "worldServerProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

const char* const CameraServerFolderVariable = "ENV_CAMERA_SERVER_FOLDER";
constexpr S32 PathKnots = 5;

// The server hands its client the observer camera on "Observe", runs the path on "Run" and gives the
// client the scripted camera on "Advanced"; "Where" answers the observer's position.
const char* const CameraServerScripts = R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.activateGhosting(0);
}
function PathData::onNode(%this, %camera, %node) {
    commandToClient($served, 'Node', %node);
}
function serverCmdObserve(%client) { %client.setControlObject(ObserverCamera); }
function serverCmdWhere(%client) {
    commandToClient(%client, 'Where', ObserverCamera.getPosition());
}
function serverCmdRun(%client) { RunningPath.setState("forward"); }
function serverCmdAdvanced(%client) { %client.setControlObject(ScriptedCamera); }
)";

const char* const CameraClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function clientCmdNode(%node) { $serverNodes = $serverNodes @ %node @ " "; }
function clientCmdWhere(%position) { $serverWhere = %position; }
function PathData::onNode(%this, %camera, %node) { $clientNodes = $clientNodes @ %node; }
)";

template <typename T> T* addShape(const char* name, const char* dataBlock, T* object) {
    if (!object->setDataBlock(dynamic_cast<GameBaseData*>(Sim::lookupObject(dataBlock))) ||
        !object->addToSimNamed(name)) {
        return nullptr;
    }
    // The awake editors make it ghostable; only then can it join the always-ghosted set.
    object->onEditorEnable();
    object->setScopeAlways();
    return object;
}

bool addDataBlock(const char* name, SimDataBlock* block) {
    return block->assignDataBlockId() && block->addToSimNamed(name);
}

} // namespace

TEST(CameraJoinServer, Serve) {
    const char* folder = std::getenv(CameraServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of CameraJoin";
    }
    startServer(folder, CameraServerScripts);
    ASSERT_TRUE(addDataBlock("ObserverData", new CameraData));
    ASSERT_TRUE(addDataBlock("PathData", new PathCameraData));
    ASSERT_TRUE(addDataBlock("ScriptedData", new AdvancedCameraData));
    Camera* observer = addShape("ObserverCamera", "ObserverData", new Camera);
    ASSERT_NE(observer, nullptr);
    PathCamera* path = new PathCamera;
    for (S32 i = 0; i < PathKnots; ++i) {
        path->pushBack(new CameraSpline::Knot(Point3F(F32(i), 0, 50), Quat4F(), 10.0f,
                                              CameraSpline::Knot::Normal,
                                              CameraSpline::Knot::Linear));
    }
    path->setState(PathCamera::Stop);
    ASSERT_EQ(addShape("RunningPath", "PathData", path), path);
    AdvancedCamera* scripted = addShape("ScriptedCamera", "ScriptedData", new AdvancedCamera);
    ASSERT_NE(scripted, nullptr);
    scripted->setPlayerObject(path);
    scripted->setThirdPersonOffset(Point3F(0, -3, 4));
    scripted->setGodViewOffset(Point3F(1, -12, 9));
    scripted->setStaticPosition(Point3F(7, 8, 9));
    scripted->setFollowTerrain(true);
    ASSERT_TRUE(scripted->setMode(AdvancedCamera::GodViewMode));
    EXPECT_TRUE(serveOneClient(folder, advanceServerTick));
    scripted->deleteSelf();
    path->deleteSelf();
    observer->deleteSelf();
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
}

TEST(CameraJoin, CamerasServedByAnotherProcessReachTheirClient) {
    WorkingFolder client;
    TempDir serverFolder;
    ServerProcess server(serverFolder.path(), CameraServerFolderVariable, "CameraJoinServer.Serve");
    ResManager::create(false);
    NetInterface::installEventHandler();
    Con::evaluateScript(CameraClientScripts, false, nullptr);
    for (const char* name : {"$serverNodes", "$clientNodes", "$serverWhere", "$connectionError"}) {
        Con::setVariableValue(name, "");
    }
    {
        ProgramSocket socket;
        ASSERT_TRUE(socket.isOpen());
        GameInterface* application = socket.application();
        SimObjectPtr<GameConnection> connection(
            connectToServer(application, serverFolder, "CameraConnection"));
        ASSERT_FALSE(connection.isNull()) << serverLog(serverFolder);
        ASSERT_TRUE(pumpClientTicks(
            application, [&] { return !connection.isNull() && connection->ghostsActive() == 3; }))
            << serverLog(serverFolder) << variable("$connectionError") << " ghosts "
            << (connection.isNull() ? -1 : connection->ghostsActive()) << " control "
            << (connection.isNull() ? nullptr : connection->getControlObject());

        // Control is asked for once the ghosts exist: the server may name a ghost-always
        // object in the control state before the client has made its ghost.
        Con::evaluateScript("commandToServer('Observe');", false, nullptr);
        ASSERT_TRUE(pumpClientTicks(application, [&] {
            return !connection.isNull() && dynamic_cast<Camera*>(connection->getControlObject());
        })) << variable("$connectionError");

        // Flying forward by moves: the server's camera goes along +y at its height.
        MoveManager::smForwardAction = 1.0f;
        const bool flew = pumpClientTicks(application, [&] {
            if (variable("$serverWhere").empty()) {
                Con::evaluateScript("commandToServer('Where');", false, nullptr);
                Con::setVariableValue("$serverWhere", "asked");
                return false;
            }
            if (variable("$serverWhere") == "asked") {
                return false;
            }
            F32 x = 0, y = 0, z = 0;
            if (std::sscanf(variable("$serverWhere").c_str(), "%f %f %f", &x, &y, &z) != 3 ||
                y < 10.0f) {
                Con::setVariableValue("$serverWhere", "");
                return false;
            }
            return true;
        });
        MoveManager::smForwardAction = 0.0f;
        ASSERT_TRUE(flew) << variable("$serverWhere");
        F32 x = 1, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(variable("$serverWhere").c_str(), "%f %f %f", &x, &y, &z), 3);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(z, 100.0f);

        // The path's ghost holds the server's knots and runs along them by itself.
        PathCamera* path = findGhost<PathCamera>(connection);
        ASSERT_NE(path, nullptr);
        ASSERT_EQ(path->knotCount(), PathKnots);
        EXPECT_EQ(path->spline().first()->position, Point3F(0, 0, 50));
        Con::evaluateScript("commandToServer('Run');", false, nullptr);
        const std::string last = std::to_string(PathKnots - 1) + " ";
        ASSERT_TRUE(pumpClientTicks(application, [&] {
            return variable("$serverNodes").find(last) != std::string::npos &&
                   path->position() == F32(PathKnots - 1);
        })) << variable("$serverNodes") << " ghost at " << path->position();
        Matrix44F transform;
        path->getCameraTransform(nullptr, &transform);
        Point3F place;
        transform.getColumn(3, place);
        EXPECT_NEAR(place.x, F32(PathKnots - 1), 1e-4f);
        EXPECT_EQ(variable("$clientNodes"), "");

        // The scripted camera's settings arrive with control of it.
        Con::evaluateScript("commandToServer('Advanced');", false, nullptr);
        AdvancedCamera* scripted = nullptr;
        ASSERT_TRUE(pumpClientTicks(application, [&] {
            scripted = dynamic_cast<AdvancedCamera*>(connection->getControlObject());
            return scripted != nullptr;
        }));
        EXPECT_EQ(scripted->mode(), AdvancedCamera::GodViewMode);
        EXPECT_EQ(scripted->thirdPersonOffset(), Point3F(0, -3, 4));
        EXPECT_EQ(scripted->godViewOffset(), Point3F(1, -12, 9));
        EXPECT_EQ(scripted->staticPosition(), Point3F(7, 8, 9));
        EXPECT_TRUE(scripted->followsTerrain());
        EXPECT_EQ(scripted->playerObject(), path);

        connection->deleteSelf();
        EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(serverFolder);
    }
    ResManager::destroy();
}

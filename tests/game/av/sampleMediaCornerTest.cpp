// The sample world's media corner between two processes over UDP on 127.0.0.1, with the
// sample's own scripts, the media section of its mission and its generated art: the shapes
// face the house and stop rays at their fronts; on a member's machine without sound the
// radio stays silent while the client's script finds the media screen's ghost and plays its
// video, whose frames change the screen's texture in the offscreen GL window, and again from
// its start once it has ended; a member who stands at the game station and uses it plays a
// game there, moves its piece and leaves it; one standing far away is refused.
//
// The server is the test SampleMediaCornerServer.Serve run in a child process with the
// folder it serves from in ENV_MEDIA_CORNER_FOLDER. Without that variable it is skipped.
#include "game/worldServerProcess.h"
#include "screenDrawSupport.h"

#include "audio/fmodRadio.h"
#include "console/consoleVariables.h"
#include "console/simDatablock.h"
#include "console/simEvent.h"
#include "core/resManager.h"
#include "game/av/avProducer.h"
#include "game/av/videoRenderer.h"
#include "game/av/videoTexture.h"
#include "game/blockGamePlayField.h"
#include "game/blockGameTheGrind.h"
#include "platform/glEntryTable.h"
#include "sim/objectTypes.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"
#include "support/sampleWorldFiles.h"
#include "support/scriptRun.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

const char* const ServerFolderVariable = "ENV_MEDIA_CORNER_FOLDER";
const char* const SectionTitle = "Media screen, radio speaker and game station";

// The member's avatar is a camera the client places with "Stand" (the world's own spawning
// is not part of the corner).
const char* const ServerScripts = R"(
datablock CameraData(CornerCameraData) { category = "Cameras"; };
function GameConnection::onDataBlocksDone(%this, %sequence) {
    %this.camera = new Camera() { dataBlock = CornerCameraData; };
    %this.camera.setTransform("0 0 2 1 0 0 0");
    %this.setControlObject(%this.camera);
    %this.activateGhosting(0);
}
function serverCmdStand(%client, %position) {
    %client.camera.setTransform(%position SPC "1 0 0 0");
    commandToClient(%client, 'Stood', %position);
}
)";

const char* const ClientScripts = R"(
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function clientCmdStood(%position) { $stood = %position; }
)";

// The sample's mod, its shapes, and the type bit its scripts search with, as the program's
// start-up sets them.
void useSampleMods() {
    const char* const mods[] = {"common"};
    ResManager::get()->setModPaths(1, mods);
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
    Con::setVariableInt("$TypeMasks::StaticShapeObjectType", S32(StaticShapeObjectType));
}

// The mission's media section alone, as a mission group of its own.
std::string missionSection() {
    const std::string section = SampleWorldFiles::missionSection(SectionTitle);
    return section.empty() ? section : "new SimGroup(MissionGroup) {\n" + section + "};\n";
}

std::string logText(const CapturedLog& log) {
    std::string text;
    for (const CapturedLog::Line& line : log.lines()) {
        text += line.text + "\n";
    }
    return text;
}

std::string ghostNames(GameConnection* connection) {
    std::string names = "ghosts:";
    for (U32 i = 0; connection && i < NetConnection::MaxGhostCount; ++i) {
        if (NetObject* ghost = connection->clientGhostAt(S32(i))) {
            names += std::string(" ") + ghost->getClassRep()->className();
        }
    }
    return names + "\n";
}

// The video texture's picture, as its bytes.
std::string texturePicture(VideoRenderer& screen) {
    VideoTexture* video = screen.texture();
    const U32 name = screen.getTextureHandle();
    if (!video || !video->ready.load() || name == 0) {
        return std::string();
    }
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    std::string pixels(size_t(width) * size_t(height) * 3, '\0');
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

class SampleMediaCorner : public ScreenDrawTest {
protected:
    void SetUp() override {
        ScreenDrawTest::SetUp();
        // A member without sound: SDL finds no output.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        TaggedStringTable::create();
        SampleWorldFiles::layOut(std::filesystem::current_path().string());
        useSampleMods();
        SampleWorldFiles::layOut(mServerFolder.path());
        NetInterface::installEventHandler();
        run(ClientScripts);
        Con::setVariableValue("$connectionError", "");
        Con::setVariableValue("$stood", "");
        ASSERT_EQ(run("return exec(\"common/client/media.cs\");"), "1");
    }
    void TearDown() override {
        run("if (isObject(ServerConnection)) ServerConnection.delete();");
        AVProducer::shutdown();
        fmodShutdown();
        run("if (isObject(SampleMediaMap)) SampleMediaMap.delete();"
            "if (isObject(SampleStationMap)) SampleStationMap.delete();"
            "cancel($Sample::screenSearch);"
            "function TheoraRenderer::onLoad(%this) {}"
            "function TheoraRenderer::onError(%this) {}");
        // The shapes the datablocks loaded hold textures: they go before the texture table.
        SimDataBlock::deleteAllDataBlocks();
        ResManager::get()->purgeAll();
        ScreenDrawTest::TearDown();
        TaggedStringTable::destroy();
        unsetenv("SDL_AUDIODRIVER");
    }

    // Client frames: ticks, packets, the simulation's scheduled calls and the media frame.
    bool pumpWorld(GameInterface* application, const std::function<bool()>& done) {
        return pumpClientTicks(application, [&] {
            Sim::advanceBy(TickList::TickMs);
            AVProducer::processFrame();
            return done();
        });
    }
    bool stand(GameInterface* application, const char* position) {
        Con::setVariableValue("$stood", "");
        Con::evaluateFormatted("commandToServer('Stand', \"%s\");", position);
        return pumpWorld(application, [&] { return variable("$stood") == position; });
    }

    TempDir mServerFolder;
};

} // namespace

TEST(SampleMediaCornerServer, Serve) {
    const char* folder = std::getenv(ServerFolderVariable);
    if (!folder) {
        GTEST_SKIP() << "runs only as the server of SampleMediaCorner";
    }
    CapturedLog log;
    TaggedStringTable::create();
    startServer(folder, ServerScripts);
    useSampleMods();
    ASSERT_EQ(run("return exec(\"common/server/media.cs\");"), "1");
    const std::string section =
        missionSection();
    ASSERT_FALSE(section.empty());
    run(section);
    // The screen shows its picture on its +y side, the shapes have their fronts at -y: all
    // face west, towards the house at the origin.
    const std::pair<const char*, const char*> facings[] = {{"SampleMediaScreen", "0 1 0"},
                                                           {"SampleMediaScreenPanel", "0 -1 0"},
                                                           {"SampleRadioSpeaker", "0 -1 0"},
                                                           {"SampleGameStation", "0 -1 0"}};
    for (const auto& facing : facings) {
        SCOPED_TRACE(facing.first);
        ASSERT_NE(Sim::lookupObject(facing.first), nullptr) << logText(log);
        const std::string front = run(std::string("return MatrixMulVector(") + facing.first +
                                      ".getTransform(), \"" + facing.second + "\");");
        EXPECT_EQ(run("return VectorDist(\"" + front + "\", \"-1 0 0\") < 0.001;"), "1") << front;
    }
    // A ray from the house stops at each shape's front: their collision meshes load.
    const std::pair<const char*, F32> fronts[] = {{"SampleMediaScreenPanel", 16.02f},
                                                  {"SampleRadioSpeaker", 15.7f},
                                                  {"SampleGameStation", 15.6f}};
    for (const auto& front : fronts) {
        SCOPED_TRACE(front.first);
        const std::string y =
            run(std::string("return getWord(") + front.first + ".getPosition(), 1);");
        const std::string hit =
            run("return containerRayCast(\"10 " + y + " 0.5\", \"20 " + y + " 0.5\", -1);");
        EXPECT_EQ(run("return getWord(\"" + hit + "\", 0) == " + front.first + ".getId();"), "1")
            << hit;
        EXPECT_NEAR(std::atof(run("return getWord(\"" + hit + "\", 1);").c_str()), front.second,
                    0.01);
    }
    run("mediaServerMissionLoaded();");
    EXPECT_TRUE(serveOneClient(folder, [] { advanceServerTick(); }));
    // Every ghost update and event the corner sends fits the room saved for it.
    EXPECT_TRUE(log.containing("too large").empty()) << logText(log);
    run("MissionGroup.delete();");
    SimDataBlock::deleteAllDataBlocks();
    ResManager::destroy();
    TaggedStringTable::destroy();
}

TEST_F(SampleMediaCorner, TheScreenPlaysItsVideoAndAMemberAtTheStationPlaysAGame) {
    CapturedLog log;
    ServerProcess server(mServerFolder.path(), ServerFolderVariable,
                         "SampleMediaCornerServer.Serve");
    ProgramSocket socket;
    ASSERT_TRUE(socket.isOpen());
    GameInterface* application = socket.application();
    SimObjectPtr<GameConnection> connection(
        connectToServer(application, mServerFolder, "ServerConnection"));
    ASSERT_FALSE(connection.isNull()) << serverLog(mServerFolder);
    TheoraRenderer* screen = nullptr;
    BlockGameTheGrind* station = nullptr;
    ASSERT_TRUE(pumpWorld(
        application,
        [&] {
            screen = connection.isNull() ? nullptr : findGhost<TheoraRenderer>(connection);
            station = connection.isNull() ? nullptr : findGhost<BlockGameTheGrind>(connection);
            return screen && station;
        }))
        << ghostNames(connection) << logText(log) << serverLog(mServerFolder)
        << variable("$connectionError") << logText(log);
    run("mediaClientStart(); mediaClientEnteredWorld();");
    EXPECT_EQ(log.containing("sample: no sound output for the radio; it stays silent").size(), 1u);

    // The client's script loads the screen and plays it once loaded; its frames come.
    ASSERT_TRUE(pumpWorld(application, [&] { return !texturePicture(*screen).empty(); }))
        << serverLog(mServerFolder);
    EXPECT_EQ(screen->texture()->width(), 192);
    EXPECT_EQ(screen->texture()->height(), 144);
    EXPECT_EQ(
        log.containing("sample: the media screen plays common/art/media/sampleVideo.ogv").size(),
        1u);
    std::set<std::string> pictures;
    EXPECT_TRUE(pumpWorld(application,
                          [&] {
                              pictures.insert(texturePicture(*screen));
                              return pictures.size() >= 4;
                          }))
        << "distinct pictures seen: " << pictures.size();

    // Far from the station nothing starts; at its front the member's game does.
    ASSERT_TRUE(stand(application, "0 0 2")) << serverLog(mServerFolder) << logText(log);
    run("sampleUseStation();");
    ASSERT_TRUE(pumpWorld(application, [&] {
        return !log.containing("sample: No game station within reach.").empty();
    }));
    EXPECT_FALSE(station->gameState() == BlockGameBase::Playing);
    ASSERT_TRUE(stand(application, "14.8 -8 1.7"));
    run("sampleUseStation();");
    ASSERT_TRUE(pumpWorld(application, [&] {
        return station->gameState() == BlockGameBase::Playing &&
               Con::getVariableInt("$Sample::playingStation", 0) == 1;
    })) << serverLog(mServerFolder);
    EXPECT_EQ(run("return SampleStationMap.isActive();"), "1");

    // The piece that spawns goes one column left when the member moves it.
    ASSERT_TRUE(
        pumpWorld(application, [&] { return station->fallingPiece().indexInDictionary >= 0; }));
    const S32 spawnX = station->fallingPiece().x;
    run("sampleStationMove(\"left\");");
    EXPECT_TRUE(pumpWorld(application, [&] { return station->fallingPiece().x == spawnX - 1; }));

    run("sampleLeaveStation();");
    ASSERT_TRUE(pumpWorld(application, [&] {
        return station->gameState() == BlockGameBase::GameOverAfterGame &&
               Con::getVariableInt("$Sample::playingStation", 1) == 0;
    }));
    EXPECT_EQ(run("return SampleStationMap.isActive();"), "0");

    // At its end the video starts again, and plays on.
    const char* const opened = "Ogg logical stream 1 is Theora 192x144 15.00 fps video";
    EXPECT_TRUE(pumpWorld(application, [&] { return log.containing(opened).size() >= 2; }));
    pictures.clear();
    EXPECT_TRUE(pumpWorld(application,
                          [&] {
                              pictures.insert(texturePicture(*screen));
                              return pictures.size() >= 4;
                          }))
        << "distinct pictures seen after the restart: " << pictures.size();

    connection->deleteSelf();
    EXPECT_TRUE(server.exitedCleanly(application)) << serverLog(mServerFolder);
}

// The sample world's avatars as its scripts and generated art make them, over a local
// connection in this process as ./run.sh plays: the member joins through the avatars' hook
// and gets an avatar assembled from the part shapes with every sequence of its list; it
// walks a floor at its run speed playing its run, and not through the mission's bench; the
// hat and the shirt it puts on and takes off through the member's actions show and go in a
// Mesa frame; chat lines of near avatars reach the member and those of far ones do not; and
// it sits on the bench, playing "Sitting" until it stands up again.
#include "sampleWorldFolder.h"

#include "clientSceneFrame.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "dgl/textureManager.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/player.h"
#include "game/playerData.h"
#include "game/skuManager.h"
#include "game/tickList.h"
#include "gui/guiTextCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformTime.h"
#include "localGameTicks.h"
#include "playerTestWorld.h"
#include "rolesTestSupport.h"
#include "sceneGraph/renderQualityManager.h"
#include "sim/actionMap.h"
#include "sim/netInterface.h"
#include "sim/objectTypes.h"
#include "support/scriptRun.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The floor lies below the frame's camera by about an avatar's height: a member standing
// 2 units ahead of it shows its head and shoulders in the middle of the view.
constexpr F32 FloorTop = -1.9f;

// What the backbone does for a member: the avatars' hook when the member comes in, the
// chat HUD's line store.
const char* const BackboneScripts = R"(
function GameConnection::onConnectRequest(%this, %address, %user, %token) { return ""; }
function GameConnection::onConnect(%this, %user, %token, %skus) {
   %this.memberName = "Ann";
   avatarsClientEntered(%this);
   %this.activateGhosting(0);
}
function chatHudAddLine(%text) { $testChat = $testChat @ %text @ "\n"; }
)";

struct TypeMaskName {
    const char* name;
    U32 mask;
};
// The names the program's start gives the object types the scripts use.
const TypeMaskName TypeMaskNames[] = {
    {"$TypeMasks::TerrainObjectType", TerrainObjectType},
    {"$TypeMasks::InteriorObjectType", InteriorObjectType},
    {"$TypeMasks::StaticShapeObjectType", StaticShapeObjectType},
};

// The server's scene graph for the time of a test, so that avatars scope each other.
class ServerSceneGraph {
public:
    ServerSceneGraph() : mGraph(std::make_unique<SceneGraph>(false)) {
        gServerSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
    }
    ~ServerSceneGraph() {
        mGraph->detachObject(&mRoot);
        gServerSceneGraph = nullptr;
    }

private:
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
};

class SampleAvatars : public testing::Test {
protected:
    // As the program's start: the roles whose permissions the avatars' updates ask for.
    static void SetUpTestSuite() { addBuiltinRolesOnce(); }
    void SetUp() override {
        mFolder = std::make_unique<SampleWorldFolder>();
        ASSERT_TRUE(mFolder->copied());
        ASSERT_TRUE(openOffscreenGL(ClientSceneFrame::ViewSize, ClientSceneFrame::ViewSize));
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false;
        RenderQualityManager::create();
        mFrame = std::make_unique<ClientSceneFrame>();
        mServerGraph = std::make_unique<ServerSceneGraph>();
        SkuManager::create();
        NetInterface::installEventHandler();
        for (const TypeMaskName& type : TypeMaskNames) {
            Con::setVariableInt(type.name, S32(type.mask));
        }
        run(BackboneScripts);
        for (bool ghost : {false, true}) {
            mFloors.push_back(std::make_unique<PlayerTestWorld::SolidBox>(
                PlayerTestWorld::FloorBox, Point3F(0, 0, FloorTop), 0.0f, ghost));
            ASSERT_TRUE(mFloors.back()->addToSim());
        }
        ASSERT_EQ(run("return exec(\"common/server/avatars.cs\");"), "1");
        ASSERT_EQ(run("return exec(\"common/client/avatars.cs\");"), "1");
        run("avatarsServerDatablocks(); new SimGroup(MissionCleanup);");
        mData = dynamic_cast<PlayerData*>(Sim::lookupObject("SampleAvatarData"));
        ASSERT_NE(mData, nullptr);
        run(SampleWorldFolder::missionSection("Avatars' places"));
        run("avatarsServerMissionLoaded();");
        ASSERT_EQ(
            run("new GameConnection(ServerConnection); return ServerConnection.connectLocal();"),
            "");
        mClient = GameConnection::getConnectionToServer();
        mServerSide = dynamic_cast<GameConnection*>(Sim::lookupObject("LocalClientConnection"));
        ASSERT_TRUE(mClient && mServerSide);
        ASSERT_TRUE(tickUntil([&] { return ownAvatar() != nullptr; }));
        mMember = dynamic_cast<Player*>(mServerSide->getControlObject());
        ASSERT_NE(mMember, nullptr);
    }
    void TearDown() override {
        GameConnection::smFirstPerson = 1;
        for (const char* name : {"ServerConnection", "LocalClientConnection", "MissionCleanup",
                                 "MissionGroup", "AvatarSeatSet", "animationMapmh", "PlayGui",
                                 "AvatarsMap", "GlobalActionMap", "AvatarsHintProfile"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
        for (auto& floor : mFloors) {
            floor->removeFromSim();
        }
        mFloors.clear();
        SkuManager::destroyInstance();
        SimDataBlock::deleteAllDataBlocks();
        run("deleteVariables(\"$Avatars*\"); deleteVariables(\"$test*\");");
        mServerGraph.reset();
        mFrame.reset();
        // The shapes hold their textures.
        mFolder.reset();
        RenderQualityManager::destroy();
        TSShapeInstance::releaseFogTexture();
        TextureManager::shutdown();
    }

    void tick(F32 forward = 0.0f) {
        MoveCommand move;
        move.y = forward;
        tickLocalGame(move);
    }
    void ticks(U32 count, F32 forward = 0.0f) {
        for (U32 i = 0; i < count; ++i) {
            tick(forward);
        }
    }
    bool tickUntil(const std::function<bool()>& done, U32 limit = 60) {
        for (U32 i = 0; i < limit && !done(); ++i) {
            tick();
        }
        return done();
    }
    // The member's avatar as this client has it.
    Player* ownAvatar() const { return dynamic_cast<Player*>(mClient->getControlObject()); }
    static std::string actionName(Player* avatar) { return avatar->currentActionName(); }
    std::string member() const { return std::to_string(mMember->getId()); }
    void place(Player* avatar, const Point3F& position) {
        Matrix44F transform(true);
        transform.setColumn(3, position);
        avatar->setTransform(transform);
    }

    std::unique_ptr<SampleWorldFolder> mFolder;
    std::unique_ptr<ClientSceneFrame> mFrame;
    std::unique_ptr<ServerSceneGraph> mServerGraph;
    std::vector<std::unique_ptr<PlayerTestWorld::SolidBox>> mFloors;
    PlayerData* mData = nullptr;
    GameConnection* mClient = nullptr;
    GameConnection* mServerSide = nullptr;
    Player* mMember = nullptr;
};

} // namespace

TEST_F(SampleAvatars, TheAssembledAvatarHasEveryMoveAndActionItsScriptsPlay) {
    const TSShape& shape = *mData->shape();
    std::set<std::string> objects;
    std::set<std::string> catalogueMeshes;
    for (U32 i = 0; i < shape.objects.size(); ++i) {
        const std::string name = shape.names[U32(shape.objects[i].nameIndex)];
        objects.insert(name);
        if (shape.objectHasSKU[i]) {
            catalogueMeshes.insert(name);
        }
    }
    EXPECT_EQ(objects, (std::set<std::string>{"head", "torso", "arms", "legs", "hat", "shirt"}));
    EXPECT_EQ(catalogueMeshes, (std::set<std::string>{"hat", "shirt"}));

    // The move table through the animation map, on the server and on the client.
    for (Player* avatar : {mMember, ownAvatar()}) {
        for (U32 k = 0; k < PlayerData::TableActionCount; ++k) {
            SCOPED_TRACE(PlayerData::tableActionName(k));
            const S32 action = avatar->getMappedMoveAnimation(S32(k));
            ASSERT_LT(U32(action), mData->actionCount);
            EXPECT_EQ(std::string(mData->actionList[action].name),
                      std::string("mh") + PlayerData::tableActionName(k));
        }
    }
    // Moves found through the map play at their own pace: their ground speeds are the
    // datablock's, so that the feet keep to the ground.
    const struct {
        U32 move;
        F32 speed;
        Point3F dir;
    } moving[] = {{1, 4.0f, {0, 1, 0}}, {2, 3.0f, {0, -1, 0}}, {3, 3.0f, {-1, 0, 0}}};
    for (const auto& m : moving) {
        SCOPED_TRACE(PlayerData::tableActionName(m.move));
        const PlayerData::ActionAnimation& action =
            mData->actionList[mMember->getMappedMoveAnimation(S32(m.move))];
        EXPECT_NEAR(action.speed, m.speed, 0.01f);
        EXPECT_NEAR((action.dir - m.dir).length(), 0.0f, 0.01f);
    }
    EXPECT_EQ(mData->maxForwardSpeed, 4.0f);
    EXPECT_EQ(mData->maxBackwardSpeed, 3.0f);
    EXPECT_EQ(mData->maxSideSpeed, 3.0f);

    // Actions played by name as the scripts and the idle cycle do.
    std::vector<std::pair<std::string, std::string>> named = {
        {"Sitting", "Sitting"}, {"stand", "stand"}, {"wave", "mwave"}};
    for (char row = '1'; row <= '3'; ++row) {
        for (char letter = 'a'; letter <= 'd'; ++letter) {
            const std::string idle = std::string("idl") + row + letter;
            named.push_back({idle, idle});
        }
    }
    for (const auto& [asked, played] : named) {
        SCOPED_TRACE(asked);
        EXPECT_EQ(run("return " + member() + ".setActionThread(\"" + asked + "\");"), "1");
        EXPECT_EQ(actionName(mMember), played);
    }
}

TEST_F(SampleAvatars, TheMemberWalksAtItsRunSpeedPlayingItsRun) {
    Player* own = ownAvatar();
    // Clear of the bench ahead of the spawn point.
    place(mMember, Point3F(0, 2, FloorTop));
    ticks(5);
    ticks(20, 1.0f);
    const Point3F from = mMember->getPosition();
    const F32 ownThreadFrom =
        own->getShapeInstance()->threadPosition(own->actionAnimation().thread);
    ticks(10, 1.0f);
    const Point3F to = mMember->getPosition();
    // 4 units a second, over the floor.
    EXPECT_NEAR(to.y - from.y, 4.0f * 10 * 0.032f, 0.02f);
    EXPECT_NEAR(to.x, from.x, 0.001f);
    EXPECT_NEAR(to.z, FloorTop, 0.01f);
    EXPECT_EQ(actionName(mMember), "mhrun");
    EXPECT_EQ(actionName(own), "mhrun");
    // The client plays it at the pace of the ground it covers.
    TSShapeInstance* instance = own->getShapeInstance();
    EXPECT_NE(instance->threadPosition(own->actionAnimation().thread), ownThreadFrom);
    EXPECT_NEAR(instance->threadRate(own->actionAnimation().thread), 1.0f, 0.05f);

    ticks(10);
    EXPECT_EQ(actionName(mMember), "mhroot");
    EXPECT_EQ(actionName(own), "mhroot");
}

TEST_F(SampleAvatars, TheBenchStopsTheMemberWalkingIntoIt) {
    // Spawned facing the bench's front, whose seat (0.5 high) reaches 0.2 towards it from
    // its centre at y -8.4; the avatar is 0.6 across.
    EXPECT_NEAR(mMember->getPosition().y, -10.0f, 0.01f);
    ticks(40, 1.0f);
    const Point3F at = mMember->getPosition();
    EXPECT_NEAR(at.y, -8.6f - 0.3f, 0.06f);
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    EXPECT_NEAR(at.z, FloorTop, 0.01f);
    // Stopped there, and the client agrees.
    ticks(10, 1.0f);
    EXPECT_NEAR(mMember->getPosition().y, at.y, 0.01f);
    EXPECT_NEAR((ownAvatar()->getPosition() - mMember->getPosition()).length(), 0.0f, 0.05f);
}

TEST_F(SampleAvatars, WornItemsShowOnTheMembersAvatarUntilTakenOff) {
    GameConnection::smFirstPerson = 0;
    place(mMember, Point3F(0, 2, FloorTop));
    ticks(5);
    auto countPixels = [&](const std::function<bool(const ColorI&)>& kind) {
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        // Depth-tested, as the game's frame draws the world: the shirt lies over the body.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        mFrame->draw();
        glDisable(GL_DEPTH_TEST);
        const GLfloat standard[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, standard);
        U32 count = 0;
        for (S32 y = 0; y < ClientSceneFrame::ViewSize; ++y) {
            for (S32 x = 0; x < ClientSceneFrame::ViewSize; ++x) {
                count += kind(mFrame->pixel(x, y)) ? 1 : 0;
            }
        }
        return count;
    };
    // The green felt and the red shirt; nothing else of the avatar has those hues. Told by
    // hue, as the lights the process's earlier drawing left on make every colour brighter.
    auto hatGreen = [](const ColorI& c) {
        return c.green > 100 && c.green * 2 > c.red * 3 && c.green * 2 > c.blue * 3;
    };
    auto shirtRed = [](const ColorI& c) {
        return c.red > 120 && c.red > c.green * 2 && c.red > c.blue * 2;
    };
    ASSERT_GT(countPixels([](const ColorI& c) { return c.red + c.green + c.blue > 60; }), 40u);

    struct Step {
        const char* action;
        bool hat;
        bool shirt;
    };
    const Step steps[] = {
        {"", false, false},
        {"sampleWear(\"hat\");", true, false},
        {"sampleWear(\"shirt\");", true, true},
        {"sampleTakeOff(\"hat\");", false, true},
        {"sampleWear(\"scarf\");", false, true},
        {"sampleTakeOff(\"shirt\");", false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        run(step.action);
        ticks(6);
        // From behind: the hat's crown and brim, the shirt's back and sleeves.
        EXPECT_EQ(countPixels(hatGreen) > 8, step.hat);
        EXPECT_EQ(countPixels(shirtRed) > 40, step.shirt);
        EXPECT_EQ(ownAvatar()->activeSKUs().size(), (step.hat ? 1u : 0u) + (step.shirt ? 1u : 0u));
    }
}

TEST_F(SampleAvatars, ChatOfNearAvatarsReachesTheMemberAndOfFarOnesDoesNot) {
    run("$testNear = avatarsSpawn(new ScriptObject() { memberName = \"Bo\"; });"
        "$testFar = avatarsSpawn(new ScriptObject() { memberName = \"Cy\"; });");
    Player* nearby = dynamic_cast<Player*>(Sim::lookupObject(Con::getVariableValue("$testNear")));
    Player* far = dynamic_cast<Player*>(Sim::lookupObject(Con::getVariableValue("$testFar")));
    ASSERT_TRUE(nearby && far);
    const Point3F at = mMember->getPosition();
    place(nearby, at + Point3F(2, 0, 0));
    place(far, at + Point3F(8, 0, 0));
    ticks(10);
    Con::setVariableValue("$testChat", "");
    run("avatarsSay($testNear, \"hello from near\");");
    run("avatarsSay($testFar, \"hello from far\");");
    run("sampleChatSend(\"  hi all  \");");
    run("sampleChatSend(\"   \");");
    ticks(10);
    // Each avatar's lines arrive with its own updates, in no order between avatars.
    std::multiset<std::string> lines;
    std::istringstream chat(Con::getVariableValue("$testChat"));
    for (std::string line; std::getline(chat, line);) {
        lines.insert(line);
    }
    EXPECT_EQ(lines, (std::multiset<std::string>{"Bo: hello from near", "Ann: hi all"}));
}

TEST_F(SampleAvatars, TheMemberSitsOnTheBenchUntilItStands) {
    SimObject* seat = Sim::lookupObject("AvatarBenchSeat");
    ASSERT_NE(seat, nullptr);
    const std::string seatId = std::to_string(seat->getId());
    Player* own = ownAvatar();
    // Set down on the floor, 1.05 from where the member spawned: the client shows it.
    EXPECT_NEAR(mMember->getPosition().z, FloorTop, 0.01f);
    ASSERT_TRUE(tickUntil(
        [&] { return std::string(Con::getVariableValue("$AvatarsShownSeat")) == seatId; }));

    run("sampleSit();");
    ticks(30);
    EXPECT_TRUE(mMember->isSitting());
    EXPECT_EQ(run("return AvatarBenchSeat.isSeatTaken();"), "1");
    EXPECT_EQ(actionName(mMember), "Sitting");
    EXPECT_EQ(actionName(own), "Sitting");
    EXPECT_TRUE(own->isSitting());
    // The client holds a sitting action a while even when it could be replaced.
    EXPECT_GT(own->sittingHoldTicks(), 0);
    EXPECT_NEAR((mMember->getPosition() - static_cast<SceneObject*>(seat)->getPosition()).length(),
                0.0f, 0.01f);
    // Taken, the seat is no longer shown.
    EXPECT_EQ(std::string(Con::getVariableValue("$AvatarsShownSeat")), std::string(""));
    // Seated: the pelvis on the bench's top (0.5 high) and the knees ahead of it.
    TSShapeInstance* instance = own->getShapeInstance();
    instance->updateDirtyTransforms(true);
    Point3F pelvis;
    Point3F knee;
    instance->nodeTransforms[U32(mData->boneNode[0])].getColumn(3, pelvis);
    const S32 calf =
        mData->shape()->indexOfNode(mData->shape()->indexOfName(internString("Bip01 L Calf")));
    ASSERT_GE(calf, 0);
    instance->nodeTransforms[U32(calf)].getColumn(3, knee);
    EXPECT_NEAR(pelvis.z, 0.55f, 0.05f);
    EXPECT_NEAR(knee.z, 0.5f, 0.05f);
    EXPECT_GT(knee.y - pelvis.y, 0.35f);

    // Nobody else sits on a taken seat.
    run("$testOther = avatarsSpawn(new ScriptObject() { memberName = \"Di\"; });");
    EXPECT_EQ(run("$testOther.setTransform(AvatarBenchSeat.getTransform());"
                  "return avatarsSit($testOther);"),
              "0");

    run("sampleStand();");
    ticks(40);
    EXPECT_FALSE(mMember->isSitting());
    EXPECT_EQ(run("return AvatarBenchSeat.isSeatTaken();"), "0");
    EXPECT_EQ(actionName(mMember), "mhroot");
    EXPECT_EQ(actionName(own), "mhroot");
    EXPECT_TRUE(tickUntil(
        [&] { return std::string(Con::getVariableValue("$AvatarsShownSeat")) == seatId; }));

    // Far from every seat, sitting finds none.
    place(mMember, Point3F(20, 20, FloorTop));
    ticks(5);
    run("sampleSit();");
    ticks(5);
    EXPECT_FALSE(mMember->isSitting());
}

TEST_F(SampleAvatars, TheMembersKeysSitAndDressAsTheHintLineTells) {
    // The hint line's class is linked in with the program's interface.
    ASSERT_NE(GuiTextCtrl::getStaticClassRep(), nullptr);
    // As the program's start: the global map first of the active maps, then the backbone's
    // play screen.
    run("ActiveActionMapSet.add(new ActionMap(GlobalActionMap));"
        "new GuiControl(PlayGui) { extent = \"640 480\"; }; avatarsClientStart();");
    ASSERT_TRUE(
        tickUntil([&] { return std::string(Con::getVariableValue("$AvatarsShownSeat")) != ""; }));
    EXPECT_EQ(run("return AvatarsHint.text;"),
              "A free seat is here.   X: sit or stand   H: hat   J: shirt");
    EXPECT_EQ(run("return PlayGui.isMember(AvatarsHint);"), "1");

    const struct {
        char key;
        bool hat;
        bool shirt;
        bool sitting;
    } presses[] = {
        {'h', true, false, false}, {'j', true, true, false},  {'h', false, true, false},
        {'x', false, true, true},  {'j', false, false, true}, {'x', false, false, false},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.key);
        const U16 key = U16(InputEvent::KeyA + (press.key - 'a'));
        // Offered as the program offers input with no canvas: the global map, then the rest.
        for (U8 action : {U8(InputEvent::Make), U8(InputEvent::Break)}) {
            const InputEvent event = makeKeyEvent(key, action, 0, 0);
            if (!ActionMap::handleEventGlobal(event)) {
                ActionMap::handleEvent(event);
            }
        }
        ticks(30);
        // As this client has the avatar.
        const std::string own = std::to_string(ownAvatar()->getId());
        auto wears = [&](const char* item) {
            return run("return " + own + ".hasActiveSKU($AvatarsItemSku[\"" + item + "\"]);") ==
                   "1";
        };
        EXPECT_EQ(wears("hat"), press.hat);
        EXPECT_EQ(wears("shirt"), press.shirt);
        EXPECT_EQ(mMember->isSitting(), press.sitting);
    }
    EXPECT_EQ(run("return AvatarsHint.text;"),
              "A free seat is here.   X: sit or stand   H: hat   J: shirt");
}

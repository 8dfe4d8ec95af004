// The control data at the head of each packet on an in-memory pair: the control object's
// state when the client's checksum differs, its position as the packet's pack origin when
// it matches, prediction restarted from the acknowledged move, the camera ghost, the field
// of view and its resend after a drop, the client's view (blend, chase camera), the
// blackout and the lag icon.
#include "game/gameConnection.h"

#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simGroup.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/cameraZoom.h"
#include "game/gameVariables.h"
#include "game/moveManager.h"
#include "game/pathManager.h"
#include "game/tickList.h"
#include "gameTestConnections.h"
#include "platform/platformTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A ghosted shape with one value of control state (also its checksum) and its position,
// packed as a point, in every update.
class ControlTestShape : public ShapeBase {
public:
    DECLARE_CONOBJECT(ControlTestShape, ShapeBase);

    ControlTestShape() { setNetFlags(Ghostable); }

    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override {
        const U32 remaining = Parent::packUpdate(connection, mask, stream);
        stream->writePackedPoint(getPosition(), 0.01f);
        return remaining;
    }
    void unpackUpdate(NetConnection* connection, BitStream* stream) override {
        Parent::unpackUpdate(connection, stream);
        const U32 start = stream->getBitPosition();
        Point3F position;
        stream->readPackedPoint(position, 0.01f);
        pointBits = stream->getBitPosition() - start;
        setPosition(position);
    }
    void writeControlState(GameConnection*, BitStream* stream) override { stream->write(state); }
    void readControlState(GameConnection*, BitStream* stream) override {
        stream->read(&state);
        ++controlReads;
    }
    U32 getControlStateChecksum(GameConnection*) override { return state; }

    U32 state = 0;
    U32 pointBits = 0;
    U32 controlReads = 0;
};
IMPLEMENT_CO_NETOBJECT(ControlTestShape);

class ControlDataTest : public GamePairTest {
protected:
    void SetUp() override {
        GamePairTest::SetUp();
        CameraZoom::reset();
        // The widest field-of-view range the connection allows.
        ShapeBaseData* shapeData = new ShapeBaseData;
        shapeData->cameraMinFov = 1.0f;
        shapeData->cameraMaxFov = 179.0f;
        mDataBlock = shapeData;
        ASSERT_TRUE(mDataBlock->addToSimWithId(700));
        Con::evaluateScript("function GameConnection::initialControlSet(%this) {"
                            "  $initial = $initial + 1; }",
                            false, nullptr);
        Con::setVariableValue("$initial", "0");
    }
    void TearDown() override {
        for (SimObjectPtr<ControlTestShape>& shape : mShapes) {
            if (shape) {
                shape->deleteSelf();
            }
        }
        GamePairTest::TearDown(); // deletes the datablocks
        GameConnection::setChaseCamSize(0);
        GameConnection::smFirstPerson = 1;
    }

    ControlTestShape* addShape(const Point3F& position) {
        ControlTestShape* shape = new ControlTestShape;
        shape->setDataBlock(mDataBlock);
        shape->setPosition(position);
        EXPECT_TRUE(shape->addToSim());
        Sim::rootGroup()->addObject(shape); // in the default scope
        mShapes.emplace_back(shape);
        return shape;
    }
    // Rounds with the clock moved past the scope query's period before each.
    void exchangeAfter(U32 rounds) {
        for (U32 i = 0; i < rounds; ++i) {
            advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
            exchange(1);
        }
    }
    ControlTestShape* ghostOf(ControlTestShape* shape) {
        return dynamic_cast<ControlTestShape*>(
            mClient->clientGhostAt(mServer->getGhostIndex(shape)));
    }
    // The server ghosts its shapes; the first given is the client's control object.
    void startGhosting(ControlTestShape* control) {
        control->state = control->state ? control->state : 1; // a checksum the client lacks
        mServer->setControlObject(control);
        mServer->activateGhosting(false);
        exchangeAfter(6);
        ASSERT_TRUE(mClient->errors.empty()) << mClient->errors.front();
        EXPECT_TRUE(mServer->errors.empty()) << mServer->errors.front();
    }

    GameBaseData* mDataBlock = nullptr;
    std::vector<SimObjectPtr<ControlTestShape>> mShapes;
};

} // namespace

TEST_F(ControlDataTest, ADifferingChecksumSendsTheStateAMatchOnlyThePosition) {
    ControlTestShape* control = addShape(Point3F(100.0f, 200.0f, 10.0f));
    ControlTestShape* other = addShape(Point3F(101.0f, 201.0f, 10.5f));
    control->state = 7;
    startGhosting(control);
    ControlTestShape* ghost = ghostOf(control);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(mClient->getControlObject(), ghost);
    EXPECT_EQ(ghost->state, 7u);
    EXPECT_EQ(variable("$initial"), "1");

    // Predicted moves not yet acknowledged are predicted again after a full state.
    for (U32 i = 0; i < 3; ++i) {
        mClient->pushMove(MoveCommand());
    }
    mClient->clearMoves(3);
    EXPECT_FALSE(mClient->areMovesPending());
    control->state = 8;
    mServer->maybeSendPacket(true, true);
    std::string bytes = mServer->outbox.back();
    mServer->outbox.clear();
    BitStream stream(bytes.data(), U32(bytes.size()));
    mClient->processRawPacket(stream);
    EXPECT_EQ(ghost->state, 8u);
    EXPECT_TRUE(mClient->areMovesPending());
    EXPECT_EQ(variable("$initial"), "1");

    // Matching checksums: the other shape's position is packed relative to the control's.
    exchange(2);
    other->setPosition(Point3F(101.5f, 201.0f, 10.5f));
    other->markDirty(GameBase::ScaleMask);
    NetObject::flushDirtyObjects();
    exchangeAfter(3);
    ControlTestShape* otherGhost = ghostOf(other);
    ASSERT_NE(otherGhost, nullptr);
    EXPECT_TRUE(mClient->errors.empty()) << mClient->errors.front();
    EXPECT_TRUE(mServer->errors.empty()) << mServer->errors.front();
    EXPECT_NEAR(otherGhost->getPosition().x, 101.5f, 0.01f) << otherGhost->pointBits;
    EXPECT_LT(otherGhost->pointBits, 2u + 3u * 32u);
}

// The server names an always-ghosted shape as the control object in the very packets that
// carry the shape's ghost-always event; the control set waits until the client has loaded it.
TEST_F(ControlDataTest, AnAlwaysGhostedControlObjectWaitsForItsGhost) {
    ControlTestShape* control = new ControlTestShape;
    control->setNetFlags(NetObject::ScopeAlways);
    control->setDataBlock(mDataBlock);
    control->state = 5;
    ASSERT_TRUE(control->addToSim());
    mShapes.emplace_back(control);
    mServer->setControlObject(control);
    mServer->setCameraObject(control);
    mServer->activateGhosting(false);
    for (U32 round = 0; round < 8; ++round) {
        exchangeAfter(1);
        ASSERT_TRUE(mClient->errors.empty()) << "round " << round << ": " << mClient->errors.front();
        if (!mClient->getControlObject()) {
            EXPECT_EQ(variable("$initial"), "0") << round;
        }
    }
    ControlTestShape* ghost = ghostOf(control);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(mClient->getControlObject(), ghost);
    EXPECT_EQ(ghost->state, 5u);
    EXPECT_EQ(variable("$initial"), "1");
}

// A control object whose checksum is 0, what a client without one reports, still reaches
// the client whole, also when the first packets carrying it are lost; once it is there only
// its position follows.
TEST_F(ControlDataTest, AControlObjectWithAZeroChecksumStillReachesTheClient) {
    ControlTestShape* control = addShape(Point3F(3.0f, 4.0f, 5.0f));
    mServer->setControlObject(control);
    mServer->activateGhosting(false);
    for (U32 round = 0; round < 6; ++round) {
        advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
        exchange(1, round < 3 ? 2 : 0);
    }
    exchangeAfter(4);
    ASSERT_TRUE(mClient->errors.empty()) << mClient->errors.front();
    ControlTestShape* ghost = ghostOf(control);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(mClient->getControlObject(), ghost);
    EXPECT_EQ(variable("$initial"), "1");
    const U32 reads = ghost->controlReads;
    exchange(3);
    EXPECT_EQ(ghost->controlReads, reads);
}

TEST_F(ControlDataTest, TheFieldOfViewTravelsClampedAndIsResentAfterADrop) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    startGhosting(control);
    ControlTestShape* ghost = ghostOf(control);
    ASSERT_NE(ghost, nullptr);

    EXPECT_TRUE(mServer->setControlCameraFov(200.0f));
    EXPECT_EQ(control->getCameraFov(), 179.0f);
    exchange(2);
    EXPECT_EQ(ghost->getCameraFov(), 179.0f);
    EXPECT_EQ(CameraZoom::currentFov(), 179.0f);

    // The packet carrying 60 is lost; a later one carries it again.
    mServer->setControlCameraFov(60.0f);
    mServer->maybeSendPacket(true, true);
    mServer->outbox.clear();
    exchange(3);
    EXPECT_EQ(ghost->getCameraFov(), 60.0f);

    // The client's own change reaches the server and is not echoed back.
    mClient->setControlCameraFov(0.0f);
    exchange(3);
    EXPECT_EQ(control->getCameraFov(), 1.0f);
    EXPECT_EQ(ghost->getCameraFov(), 1.0f);
}

TEST_F(ControlDataTest, TheCameraGhostAndTheViewObject) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    ControlTestShape* camera = addShape(Point3F(5.0f, 0.0f, 0.0f));
    camera->setCameraFov(30.0f);
    startGhosting(control);
    mServer->setCameraObject(camera);
    exchange(2);
    ASSERT_NE(ghostOf(camera), nullptr);
    EXPECT_EQ(mClient->getCameraObject(), ghostOf(camera));
    EXPECT_EQ(CameraZoom::currentFov(), 90.0f); // the camera ghost's default view
    EXPECT_EQ(mClient->viewObject(), ghostOf(control));
    GameConnection::smFirstPerson = 0;
    EXPECT_EQ(mClient->viewObject(), ghostOf(camera));

    mServer->setCameraObject(nullptr);
    exchange(2);
    EXPECT_EQ(mClient->getCameraObject(), nullptr);
}

TEST_F(ControlDataTest, TheChaseCameraLagsThreeUpdatesWithARingOfFour) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    mServer->setControlObject(control);
    GameConnection::smFirstPerson = 0;
    struct Case {
        S32 size;
        bool changed;
    };
    const Case sizes[] = {{4, true}, {4, false}, {-1, false}, {257, false}, {0, false}};
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(GameConnection::setChaseCamSize(c.size), c.changed);
    }
    const auto shownAt = [&](F32 x) {
        Matrix44F at;
        at.setColumn(3, Point3F(x, 0.0f, 0.0f));
        control->applyRenderTransform(at);
        Matrix44F view;
        EXPECT_TRUE(mServer->getControlCameraTransform(0.032f, &view));
        return view(0, 3);
    };
    EXPECT_EQ(shownAt(1.0f), 1.0f); // off: the current view
    GameConnection::setChaseCamSize(4);
    // The first view is shown until the ring has filled, then the view of three updates
    // earlier.
    for (F32 x : {1.0f, 2.0f, 3.0f, 4.0f}) {
        EXPECT_EQ(shownAt(x), 1.0f);
    }
    EXPECT_EQ(shownAt(5.0f), 2.0f);
    GameConnection::setChaseCamSize(-3);
    EXPECT_EQ(shownAt(6.0f), 3.0f); // the refused size kept the ring
}

TEST_F(ControlDataTest, TheCameraBlendMovesTowardThirdPersonAtItsSpeed) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    mServer->setControlObject(control);
    Matrix44F view;
    GameConnection::smFirstPerson = 0;
    mServer->getControlCameraTransform(0.05f, &view);
    EXPECT_NEAR(mServer->cameraPos(), 0.5f, 1e-6f);
    mServer->getControlCameraTransform(0.0f, &view);
    EXPECT_NEAR(mServer->cameraPos(), 0.5f, 1e-6f);
    mServer->getControlCameraTransform(1.0f, &view);
    EXPECT_EQ(mServer->cameraPos(), 1.0f);
    GameConnection::smFirstPerson = 1;
    mServer->getControlCameraTransform(1.0f, &view);
    EXPECT_EQ(mServer->cameraPos(), 0.0f);
}

TEST_F(ControlDataTest, BlackoutFadesOverSimulationTime) {
    struct Case {
        bool toBlack;
        S32 ms;
        U32 afterMs;
        F32 value;
    };
    const Case cases[] = {
        {true, 0, 0, 1.0f},     {false, 0, 0, 0.0f},    {true, 1000, 250, 0.25f},
        {false, 1000, 250, 0.75f}, {true, 1000, 1000, 1.0f}, {false, -5, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toBlack << " " << c.ms << " " << c.afterMs);
        mClient->setBlackOut(c.toBlack, c.ms);
        Sim::advanceBy(c.afterMs);
        EXPECT_NEAR(mClient->getBlackOut(), c.value, 1e-6f);
    }
}

TEST_F(ControlDataTest, TheLagIconFollowsTheTimeSinceTheLastPacket) {
    Con::evaluateScript("function GameConnection::setLagIcon(%this, %on) {"
                        "  $lag = $lag @ %on @ \" \"; }",
                        false, nullptr);
    Con::setVariableValue("$lag", "");
    GameConnection::smLagThresholdMs = 100;
    exchange(1);
    mClient->detectLag();
    Sim::advanceBy(150);
    mClient->detectLag();
    mClient->detectLag();
    exchange(1);
    mClient->detectLag();
    EXPECT_EQ(variable("$lag"), "true false ");
    GameConnection::smLagThresholdMs = 0;
}

TEST_F(ControlDataTest, ScriptMethodsOverControlCameraAndSounds) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    SimObject* notShape = new SimObject;
    ASSERT_TRUE(notShape->addToSim());
    const auto call = [&](const std::string& method) {
        return std::string(Con::evaluateFormatted("return %d.%s;", S32(mServer->getId()),
                                                  method.c_str()));
    };
    const std::string controlId = std::to_string(control->getId());
    const std::string otherId = std::to_string(notShape->getId());
    struct Case {
        std::string call;
        const char* result;
    };
    const Case cases[] = {
        {"setControlObject(" + otherId + ")", "0"},
        {"getControlObject()", "0"},
        {"setControlObject(" + controlId + ")", "1"},
        {"getControlObject()", controlId.c_str()},
        {"setPlayerObject(" + controlId + ")", "0"},
        {"getPlayerObject()", "0"},
        {"setControlCameraFov(\"200.7\")", ""},
        {"getControlCameraFov()", "179"},
        {"getCameraPosition()", "  0.000   0.000   0.000"},
        {"chaseCam(4)", "1"},
        {"chaseCam(4)", "0"},
        {"chaseCam(-1)", "0"},
        {"chaseCam(0)", "0"},
        {"setBlackOut(1, 0)", ""},
        {"play2D(" + otherId + ")", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(call(c.call), c.result);
    }
    EXPECT_EQ(mServer->getBlackOut(), 1.0f);
    notShape->deleteSelf();
}

TEST_F(ControlDataTest, PositionedSoundsGoOnlyWithinReachOfTheControlObject) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    AudioProfile* profile = new AudioProfile;
    ASSERT_TRUE(profile->addToSim());
    const S32 before = serverEventsInFlight();
    Matrix44F near;
    near.setColumn(3, Point3F(50.0f, 0.0f, 0.0f));
    Matrix44F far;
    far.setColumn(3, Point3F(150.0f, 0.0f, 0.0f));
    mServer->play3D(profile, &far); // no control object: always sent
    mServer->setControlObject(control);
    mServer->play3D(profile, &near);
    mServer->play3D(profile, &far);
    mServer->play3D(profile, nullptr);
    EXPECT_EQ(serverEventsInFlight() - before, 3);
    profile->deleteSelf();
}

namespace {

// An advert board, or a wall that stops every ray through its box.
class ImpressionTarget : public SceneObject {
public:
    DECLARE_CONOBJECT(ImpressionTarget, SceneObject);
    bool testRay(const Point3F&, const Point3F&, RayHitInfo* info) override {
        info->t = 0.5f;
        return isWall;
    }
    void placeBox(const Box3F& box) { setObjBox(box); }
    bool isWall = false;
};
IMPLEMENT_CONOBJECT(ImpressionTarget);

} // namespace

TEST_F(ControlDataTest, ImpressionsCountAdvertsTheCameraSees) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    mServer->setControlObject(control); // looks along +y with 90 degrees
    struct Case {
        const char* name;
        Point3F at;
        bool selected;
        bool seen;
    };
    const Case cases[] = {
        {"ahead", {0, 5, 0}, false, true},        {"behind", {0, -5, 0}, false, false},
        {"beyond 15", {0, 20, 0}, false, false},  {"selected beyond", {0, 20, 0}, true, true},
        {"outside the cone", {10, 5, 0}, false, false},
        {"behind the wall", {3, 10, 0}, false, false},
    };
    std::vector<ImpressionTarget*> created;
    ImpressionTarget* wall = new ImpressionTarget;
    wall->isWall = true;
    wall->setTypeMask(InteriorObjectType);
    wall->placeBox(Box3F({-1.0f, -0.5f, -1.0f}, {1.0f, 0.5f, 1.0f}));
    wall->setPosition(Point3F(2.5f, 8.0f, 0.0f));
    ASSERT_TRUE(wall->addToSim());
    Container::clientContainer().linkObject(wall);
    created.push_back(wall);
    S32 expected = 0;
    for (const Case& c : cases) {
        ImpressionTarget* advert = new ImpressionTarget;
        advert->setTypeMask(AdvertObjectType);
        advert->setPosition(c.at);
        advert->applyRenderTransform(advert->getTransform());
        advert->setSelected(c.selected ? 1 : 0);
        ASSERT_TRUE(advert->addToSim());
        mServer->addObject(advert);
        created.push_back(advert);
        const S32 count = mServer->takeImpressions(AdvertObjectType);
        SCOPED_TRACE(c.name);
        expected += c.seen ? 1 : 0;
        EXPECT_EQ(count, expected);
    }
    EXPECT_EQ(Con::evaluateFormatted("return %d.takeImpressions();", S32(mServer->getId())),
              std::to_string(expected));
    EXPECT_EQ(mServer->takeImpressions(ShapeBaseObjectType), 0);
    Container::clientContainer().unlinkObject(wall);
    for (ImpressionTarget* object : created) {
        object->deleteSelf();
    }
}

// ---- Demo recording -----------------------------------------------------------------------

// The client records a session; a connection without a peer plays it back: the start block
// gives it the ghosts, the control object's state, the queued moves and the "demo" fields,
// and the recorded packets then move the other ghost as they moved it live.
TEST_F(ControlDataTest, ARecordedSessionPlaysBackWithoutAPeer) {
    ControlTestShape* control = addShape(Point3F(10.0f, 20.0f, 1.0f));
    ControlTestShape* other = addShape(Point3F(11.0f, 21.0f, 1.0f));
    control->state = 7;
    startGhosting(control);
    ASSERT_NE(ghostOf(control), nullptr);
    mClient->setFieldByName(internString("demoTag"), nullptr, "kept");
    MoveManager::smForwardAction = 1.0f;
    mClient->collectMove(); // queued before the recording: in its start block
    ASSERT_TRUE(mClient->startDemoRecord("demos/session.dem"));
    EXPECT_TRUE(mClient->isRecording());
    for (F32 x : {12.0f, 13.0f, 14.0f}) {
        mClient->collectMove();
        other->setPosition(Point3F(x, 21.0f, 1.0f));
        other->markDirty(GameBase::ScaleMask);
        NetObject::flushDirtyObjects();
        // The client sends at its rate, as the main loop has it: each send is recorded.
        for (U32 round = 0; round < 2; ++round) {
            advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
            mClient->maybeSendPacket(false, true);
            mServer->maybeSendPacket(true, true);
            for (ChannelGameConnection* half : {mClient, mServer}) {
                for (std::string& bytes : half->outbox) {
                    BitStream stream(&bytes[0], U32(bytes.size()));
                    half->peer->processRawPacket(stream);
                }
                half->outbox.clear();
            }
        }
    }
    MoveManager::smForwardAction = 0.0f;
    mClient->stopDemoRecord();
    EXPECT_FALSE(mClient->isRecording());
    ASSERT_NEAR(ghostOf(other)->getPosition().x, 14.0f, 0.01f);

    Con::evaluateScript("function demoPlaybackComplete() { $demoDone = $demoDone + 1; }", false,
                        nullptr);
    Con::setVariableValue("$demoDone", "0");
    SimObjectPtr<GameConnection> playback(new GameConnection);
    ASSERT_TRUE(playback->addToSim());
    ASSERT_TRUE(playback->playDemo("demos/session.dem"));
    EXPECT_TRUE(playback->isPlayingBack());
    EXPECT_EQ(GameConnection::getConnectionToServer(), playback.getObject());
    const S32 otherIndex = mServer->getGhostIndex(other);
    ControlTestShape* shown = dynamic_cast<ControlTestShape*>(playback->clientGhostAt(otherIndex));
    ASSERT_NE(shown, nullptr);
    EXPECT_NEAR(shown->getPosition().x, 11.0f, 0.01f);
    auto* controlled = dynamic_cast<ControlTestShape*>(playback->getControlObject());
    ASSERT_NE(controlled, nullptr);
    EXPECT_EQ(controlled->state, 7u);
    EXPECT_EQ(playback->moveCount(), 1u);
    EXPECT_STREQ(playback->getFieldByName(internString("demoTag"), nullptr), "kept");

    // Each client tick replays blocks up to its recorded move; the end deletes the
    // connection and reports a tick.
    SimObjectPtr<ControlTestShape> shownAlive(shown);
    U32 ticks = 0;
    F32 lastShownX = 0.0f;
    while (playback && ticks < 100) {
        EXPECT_TRUE(TickList::client().advanceClientTime(TickList::TickMs, false));
        ++ticks;
        if (shownAlive) {
            lastShownX = shownAlive->getPosition().x;
        }
    }
    // The last tick reads the packets that moved it to 14 and then the end of the file.
    EXPECT_NEAR(lastShownX, 13.0f, 0.01f);
    EXPECT_TRUE(playback.isNull());
    EXPECT_EQ(ticks, 4u); // three recorded moves, then the end
    Sim::advanceBy(0);
    EXPECT_EQ(variable("$demoDone"), "1");
    EXPECT_TRUE(shownAlive.isNull()); // the ghosts went with the connection
}

// The start block holds the client's paths: playback replaces the list the client has then.
TEST_F(ControlDataTest, APlayedBackDemoGivesTheClientItsRecordedPaths) {
    PathManager::createManagers();
    PathManager::PathEntry entry;
    entry.positions.pushBack(Point3F(1, 2, 3));
    entry.msToNext.pushBack(250);
    entry.totalTimeMs = 250;
    PathManager::clientManager()->storePath(0, entry);
    ASSERT_TRUE(mClient->startDemoRecord("demos/paths.dem"));
    mClient->stopDemoRecord();
    PathManager::clientManager()->storePath(1, entry);
    PathManager::clientManager()->storePath(2, entry);

    SimObjectPtr<GameConnection> playback(new GameConnection);
    ASSERT_TRUE(playback->addToSim());
    ASSERT_TRUE(playback->playDemo("demos/paths.dem"));
    const PathManager* client = PathManager::clientManager();
    ASSERT_EQ(client->pathCount(), 1u);
    EXPECT_EQ(client->pathTotalTime(0), 250u);
    EXPECT_EQ(client->path(0)->positions[0], Point3F(1, 2, 3));
    playback->deleteSelf();
    PathManager::deleteManagers();
}

TEST_F(ControlDataTest, AFileThatIsNoDemoIsRefusedAndTheConnectionDeleted) {
    const std::string cases[] = {"", std::string("\x0b\0\0\0\xff\xff\xff\xff", 8),
                                 std::string("\x0b\0\0\0\x04\0\0\0\xff\xff", 10)};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        {
            FileStream file;
            ASSERT_TRUE(ResManager::get()->createFileForWrite(file, "demos/bad.dem", File::Write));
            file.writeBytes(U32(bytes.size()), bytes.data());
        }
        SimObjectPtr<GameConnection> playback(new GameConnection);
        ASSERT_TRUE(playback->addToSim());
        EXPECT_FALSE(playback->playDemo("demos/bad.dem"));
        EXPECT_TRUE(playback.isNull());
        EXPECT_STREQ(NetConnection::getPacketError(), "");
    }
    SimObjectPtr<GameConnection> missing(new GameConnection);
    ASSERT_TRUE(missing->addToSim());
    EXPECT_FALSE(missing->playDemo("none.dem"));
}

// While recording, the client sends a zero checksum every 5000 ms, so the server sends the
// whole control state although nothing differs.
TEST_F(ControlDataTest, RecordingForcesTheWholeControlStateEveryFiveSeconds) {
    ControlTestShape* control = addShape(Point3F(0.0f, 0.0f, 0.0f));
    startGhosting(control);
    ControlTestShape* ghost = ghostOf(control);
    ASSERT_NE(ghost, nullptr);
    const U32 reads = ghost->controlReads;
    exchange(2);
    EXPECT_EQ(ghost->controlReads, reads);
    ASSERT_TRUE(mClient->startDemoRecord("demos/forced.dem"));
    advanceAccumulatedTime(GameConnection::ForcedChecksumPeriodMs);
    exchange(2);
    EXPECT_EQ(ghost->controlReads, reads);
    advanceAccumulatedTime(1);
    exchange(3);
    EXPECT_EQ(ghost->controlReads, reads + 1);
    mClient->stopDemoRecord();
    advanceAccumulatedTime(GameConnection::ForcedChecksumPeriodMs + 1);
    exchange(2);
    EXPECT_EQ(ghost->controlReads, reads + 1);
}

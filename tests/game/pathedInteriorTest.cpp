// PathedInterior: the position stepping toward the target (wrapping when it runs for ever),
// the two setters' clamps, the bit layout of its update, its datablock's sounds, and a door
// made by "magicButton" whose path the mission builds, ghosted over a game connection pair
// with the path sent first: the ghost follows what the server sets.
#include "interiorDoorTestSupport.h"

#include "audio/audioDescription.h"
#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "dgl/textureManager.h"
#include "game/simPath.h"
#include "gameTestConnections.h"
#include "interior/interiorLMManager.h"
#include "platform/platformTime.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Looked up by name on each call, as the group is made by script during the test. The result is
// null when there is no such group or the name belongs to something else.
SimGroup* liftGroup() {
    return dynamic_cast<SimGroup*>(Sim::lookupObject("lift_g"));
}

PathedInterior* lift() {
    return dynamic_cast<PathedInterior*>(Sim::lookupObject("lift"));
}

// The gate's doors, their paths built as after a mission load (the lift's path is 1000 ms).
PathedInterior* makeLift(GateWorld& world) {
    InteriorInstance* gate = world.placeGate();
    // The count given to executeObjectMethod includes the method name, so a call without arguments
    // passes 1 and the setters below pass 2.
    Con::executeObjectMethod(gate, 1, "magicButton");
    // This must follow "magicButton", which makes the doors and their paths. Until it runs the
    // paths are unbuilt, with no entry in the server's manager and so no length.
    Con::evaluateScript("pathOnMissionLoadDone();", false, nullptr);
    return lift();
}

class PathedInteriorTest : public DoorFileTest {
protected:
    void SetUp() override {
        // The base class comes first because makeLift needs its world. The door belongs to that
        // world, so this fixture does not delete it.
        DoorFileTest::SetUp();
        mLift = makeLift(mWorld);
        ASSERT_NE(mLift, nullptr);
    }

    PathedInterior* mLift = nullptr;
};

} // namespace

TEST_F(PathedInteriorTest, TheDoorBindsThePathOfItsGroupAtItsFirstUse) {
    EXPECT_EQ(mLift->pathId(), -1);
    // The path is looked up only when a position is first needed. Setting position 0, where the
    // door already stands, is enough to bind it; until then the id stays at -1 although the path
    // is built.
    mLift->setPathPosition(0);
    auto* path = dynamic_cast<Path*>(liftGroup()->at(0));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(mLift->pathId(), path->getPathId());
    EXPECT_EQ(PathManager::serverManager()->pathTotalTime(U32(mLift->pathId())), 1000u);
    EXPECT_EQ(mLift->getKindCode(), 0x80u);
}

TEST_F(PathedInteriorTest, TicksStepTowardTheTargetAndWrapWhenRunning) {
    struct Case {
        const char* what;
        S32 start;
        S32 target;
        U32 ticks;
        F64 expected;
    };
    // On the 1000 ms path a tick moves 32. Target -1 runs forward for ever: 992 + 32 = 1024 wraps
    // to 24. Target -2 runs backward: 10 - 32 = -22 wraps to 978. A real target is never overshot,
    // so 90 stops at 100, and three ticks from 500 give 500 - 96 = 404.
    const Case cases[] = {
        {"forward wraps from 1024 to 24", 992, -1, 1, 24.0},
        {"forward twice", 0, -1, 2, 64.0},
        {"backward wraps below 0", 10, -2, 1, 978.0},
        {"a near target is reached exactly", 90, 100, 1, 100.0},
        {"a far target at 32 a tick", 500, 0, 3, 404.0},
        {"at the target nothing moves", 300, 300, 4, 300.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the position also sets the target to the same value, so the target has to be set
        // second or it would be lost.
        mLift->setPathPosition(c.start);
        mLift->setTargetPosition(c.target);
        for (U32 i = 0; i < c.ticks; ++i) {
            mLift->tick(nullptr);
        }
        EXPECT_DOUBLE_EQ(mLift->pathPosition(), c.expected);
    }
}

TEST_F(PathedInteriorTest, SettersClampToThePathAndMarkOnlyChanges) {
    struct Case {
        const char* what;
        bool position; // setPathPosition, else setTargetPosition
        const char* value;
        S32 target;
        U32 dirty;
    };
    const U32 both = PathedInterior::TargetMask | PathedInterior::PositionMask;
    // A position change marks both sections, because the target moves with it. Targets -1 and -2
    // are the run-for-ever values and pass unclamped; anything lower becomes 0. The case with the
    // same target relies on the one before it having set -2.
    const Case cases[] = {
        {"position below 0", true, "-3", 0, both},
        {"position past the end", true, "99999", 1000, both},
        {"target -5 becomes 0", false, "-5", 0, PathedInterior::TargetMask},
        {"target -2 runs backward", false, "-2", -2, PathedInterior::TargetMask},
        {"the same target marks nothing", false, "-2", -2, 0},
        {"target past the end", false, "5000", 1000, PathedInterior::TargetMask},
    };
    // Starting in the middle makes the first case a real change, from 500 to 0.
    mLift->setPathPosition(500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing every bit first means that the mask read below comes from this case's call
        // alone.
        mLift->clearDirtyBits(~0u);
        Con::executeObjectMethod(mLift, 2, c.position ? "setPathPosition" : "setTargetPosition",
                                 c.value);
        EXPECT_EQ(mLift->targetPosition(), c.target);
        EXPECT_EQ(mLift->dirtyMask() & both, c.dirty);
        if (c.position) {
            // Position cases end with position and target equal, so the target column serves for
            // both.
            EXPECT_DOUBLE_EQ(mLift->pathPosition(), F64(c.target));
        }
    }
}

// After GameBase's part: the initial-block flag, then the position and target sections,
// each sized by the 1000 ms path (10 bits).
TEST_F(PathedInteriorTest, PositionsTravelInThePathsTimeBits) {
    mLift->setPathPosition(700);
    // The running target is sent in 2 extra bits, not as a 10-bit time, which is why the target
    // cases below add 2. It is set after the position, which would overwrite it.
    mLift->setTargetPosition(-1);
    U8 buffer[256] = {};
    BitStream base(buffer, sizeof(buffer));
    GameBase plain;
    // A bare GameBase packed with an empty mask gives the length of the part in front. The
    // subtractions below hold as long as the door's own base part takes the same number of bits.
    plain.packUpdate(nullptr, 0, &base);
    const U32 start = base.getBitPosition();

    struct Case {
        U32 mask;
        U32 bits;
    };
    // With nothing to send, the three section flags are still written. A total of 1000 needs 10
    // bits, as it lies between 512 and 1023, and a position adds exactly those.
    const Case cases[] = {
        {0, 3},
        {PathedInterior::PositionMask, 3 + 10},
        {PathedInterior::TargetMask, 3 + 2},
        {PathedInterior::PositionMask | PathedInterior::TargetMask, 3 + 10 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        BitStream out(buffer, sizeof(buffer));
        mLift->packUpdate(nullptr, c.mask, &out);
        EXPECT_EQ(out.getBitPosition() - start, c.bits);
    }
    BitStream out(buffer, sizeof(buffer));
    mLift->packUpdate(nullptr, PathedInterior::PositionMask, &out);
    BitStream in(buffer, sizeof(buffer));
    // Reading starts behind the base part: the initial-block flag is off, the position flag is on,
    // and then the value comes in the path's 10 bits.
    in.setBitPosition(start);
    EXPECT_FALSE(in.readBool());
    EXPECT_TRUE(in.readBool());
    EXPECT_EQ(in.readUnsigned(10), 700u);
}

TEST_F(PathedInteriorTest, WithoutAPathNoPositionsAreSent) {
    auto* loose = new PathedInterior;
    // The fields are set by name before addToSim, which loads the interior and checks the
    // datablock, so they must be in place by then.
    loose->assignFieldByName("interiorResource", DoorFiles::File);
    loose->assignFieldByName("dataBlock", "GateDoorData");
    ASSERT_TRUE(loose->addToSim());
    mMission->addObject(loose); // the mission group holds no Path
    // With a path this target would move the door on the next tick. The tick looks for one, finds
    // none in the group, and leaves both the id and the position alone.
    loose->setTargetPosition(-1);
    loose->tick(nullptr);
    EXPECT_EQ(loose->pathId(), -1);
    EXPECT_DOUBLE_EQ(loose->pathPosition(), 0.0);

    U8 buffer[256] = {};
    BitStream base(buffer, sizeof(buffer));
    GameBase plain;
    plain.packUpdate(nullptr, 0, &base);
    BitStream out(buffer, sizeof(buffer));
    loose->packUpdate(nullptr, PathedInterior::PositionMask | PathedInterior::TargetMask, &out);
    // Both masks are set, yet only the three flags go out, all off: without a path there is no bit
    // width in which to write a time.
    EXPECT_EQ(out.getBitPosition() - base.getBitPosition(), 3u);
}

TEST_F(PathedInteriorTest, AFileWithoutThatMovingPartIsRefused) {
    struct Case {
        const char* file;
        const char* index;
    };
    // The first two ask a real file for a moving part outside its range. The others name a file
    // that cannot be loaded, one of them by climbing out of its folder with "..".
    const Case cases[] = {{DoorFiles::File, "1"},
                          {DoorFiles::File, "-1"},
                          {"interiors/none.dif", "0"},
                          {"../gate.dif", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto* door = new PathedInterior;
        door->assignFieldByName("interiorResource", c.file);
        door->assignFieldByName("interiorIndex", c.index);
        door->assignFieldByName("dataBlock", "GateDoorData");
        EXPECT_FALSE(door->addToSim());
        // A refused door must not stay linked for ticking, or the next tick would reach it after
        // the delete below.
        EXPECT_FALSE(door->isTickListLinked());
        // The door was never registered, so the test still owns it and deletes it directly, not
        // through deleteSelf.
        delete door;
    }
}

TEST(PathedInteriorData, SoundsTravelAsIdsAndResolveOnTheClient) {
    auto* description = new AudioDescription;
    ASSERT_TRUE(description->assignDataBlockId() && description->addToSim());
    auto* profile = new AudioProfile;
    profile->mDescription = description;
    ASSERT_TRUE(profile->assignDataBlockId() && profile->addToSim());
    auto* other = new GameBaseData;
    ASSERT_TRUE(other->assignDataBlockId() && other->addToSim());

    PathedInteriorData sent;
    // Only the start sound is set. The slots left null travel as id 0, which the preload turns
    // back into null.
    sent.sound[PathedInteriorData::StartSound] = profile;
    U8 buffer[128] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    BitStream in(buffer, sizeof(buffer));
    PathedInteriorData received;
    received.unpackFromStream(&in);
    EXPECT_EQ(received.soundId[PathedInteriorData::StartSound], profile->getId());
    EXPECT_EQ(received.soundId[PathedInteriorData::SustainSound], 0u);
    // A received id naming something that is no sound.
    received.soundId[PathedInteriorData::StopSound] = other->getId();
    char error[256] = {};
    // An id that belongs to some other kind of object leaves its slot null but does not fail the
    // preload.
    EXPECT_TRUE(received.preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(received.sound[PathedInteriorData::StartSound], profile);
    EXPECT_EQ(received.sound[PathedInteriorData::SustainSound], nullptr);
    EXPECT_EQ(received.sound[PathedInteriorData::StopSound], nullptr);

    // Deleted in the reverse order of creation, as the profile points at the description.
    other->deleteSelf();
    profile->deleteSelf();
    description->deleteSelf();
}

// The ids another pass of the block sends: a received block its ids, even beside sounds of
// its own; after the preload only its sounds, never an id left from the transfer.
TEST(PathedInteriorData, APackedAgainBlockSendsTheIdsReceivedUntilThePreload) {
    auto* description = new AudioDescription;
    ASSERT_TRUE(description->assignDataBlockId() && description->addToSim());
    auto* first = new AudioProfile;
    first->mDescription = description;
    ASSERT_TRUE(first->assignDataBlockId() && first->addToSim());
    auto* second = new AudioProfile;
    second->mDescription = description;
    ASSERT_TRUE(second->assignDataBlockId() && second->addToSim());
    auto passOn = [](PathedInteriorData& from, PathedInteriorData& to) {
        U8 buffer[128] = {};
        BitStream out(buffer, sizeof(buffer));
        from.packToStream(&out);
        BitStream in(buffer, sizeof(buffer));
        to.unpackFromStream(&in);
    };

    PathedInteriorData server;
    server.sound[PathedInteriorData::StartSound] = first;
    PathedInteriorData client;
    passOn(server, client);
    // The client now holds the received id of the first sound beside a pointer to the second.
    // Before the preload the id is what gets packed, so the next block receives the first sound's
    // id.
    client.sound[PathedInteriorData::StartSound] = second;
    PathedInteriorData again;
    passOn(client, again);
    EXPECT_EQ(again.soundId[PathedInteriorData::StartSound], first->getId());

    char error[256] = {};
    ASSERT_TRUE(client.preloadResources(false, error, sizeof(error)));
    // The preload resolves the received id and overwrites the sound that was set by hand.
    EXPECT_EQ(client.sound[PathedInteriorData::StartSound], first);
    // The old id is still stored in the block, but after the preload the pointer decides what is
    // packed. A null pointer therefore sends 0, even with the id left beside it.
    client.sound[PathedInteriorData::StartSound] = nullptr;
    EXPECT_EQ(client.soundId[PathedInteriorData::StartSound], first->getId());
    PathedInteriorData afterPreload;
    passOn(client, afterPreload);
    EXPECT_EQ(afterPreload.soundId[PathedInteriorData::StartSound], 0u);

    second->deleteSelf();
    first->deleteSelf();
    description->deleteSelf();
}

// ---- Over a game connection pair ------------------------------------------------------------

namespace {

class PathedInteriorGhostTest : public GamePairTest {
protected:
    // Loading the interiors' textures needs a GL context, so the window is opened once, before any
    // test's SetUp.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(64, 64)); }
    void SetUp() override {
        GamePairTest::SetUp();
        // The managers must exist before makeLift, because building the paths stores them in the
        // server's manager. TearDown runs the other way, with the world gone before the managers.
        PathManager::createManagers();
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        InteriorLMManager::init();
        mWorld.start(mWorking.folder());
        mLift = makeLift(mWorld);
        ASSERT_NE(mLift, nullptr);
        // Only the doors are ghosted here: the gate and its lamps go.
        for (SimObject* member : snapshot(mWorld.mission)) {
            // Subgroups stay, since the doors and their paths are held in them.
            if (!dynamic_cast<SimGroup*>(member)) {
                member->deleteSelf();
            }
        }
        // Done before ghosting starts, so that 250 arrives in the ghost's initial block. It also
        // binds the path, without which the door would have no position to send.
        mLift->setPathPosition(250);
        Sim::clientGroup()->addObject(mServer);
        // The paths have to arrive before the ghosts: a client reads a position in as many bits as
        // its copy of the path calls for.
        Con::executeObjectMethod(mServer, 1, "transmitPaths");
        // The scope object only has to be a registered NetObject, so a bare one will do. It
        // belongs to no group of the world, and TearDown deletes it separately.
        mCamera = new NetObject;
        ASSERT_TRUE(mCamera->addToSim());
        mServer->setScopeObject(mCamera);
        mServer->activateGhosting(false);
        pump(6);
        ASSERT_TRUE(mServer->isGhostingStarted());
    }
    void TearDown() override {
        mCamera->deleteSelf();
        mWorld.stop();
        InteriorLMManager::shutdown();
        TextureManager::shutdown();
        PathManager::deleteManagers();
        GamePairTest::TearDown();
    }

    // deleteSelf takes a member out of its group, which would upset a loop over the group itself,
    // so the loop runs over a copy.
    static std::vector<SimObject*> snapshot(SimGroup* group) {
        return std::vector<SimObject*>(group->begin(), group->end());
    }
    void pump(U32 rounds = 3) {
        // Each round moves the clock on by a full scope query period, so that scoping is due
        // again. Dirty objects are flushed before the exchange; otherwise a change would wait for
        // the next round's packet.
        for (U32 i = 0; i < rounds; ++i) {
            advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
            NetObject::flushDirtyObjects();
            exchange(1);
        }
    }
    PathedInterior* ghost() const {
        // Goes from the server's record for the door to the client's object with the same ghost
        // index. The result is null while the server has no record of the door.
        const GhostInfo* record = mServer->findGhostRecord(mLift);
        return record ? dynamic_cast<PathedInterior*>(mClient->clientGhostAt(record->index))
                      : nullptr;
    }

    GateWorld mWorld;
    PathedInterior* mLift = nullptr;
    NetObject* mCamera = nullptr;
};

} // namespace

TEST_F(PathedInteriorGhostTest, TheGhostArrivesPlacedWithThePathAndFollowsTheServer) {
    const PathManager* client = PathManager::clientManager();
    ASSERT_EQ(client->pathCount(), 2u); // the lift's and the stuck door's empty one
    PathedInterior* copy = ghost();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(client->pathTotalTime(U32(copy->pathId())), 1000u);
    EXPECT_TRUE(copy->isProperlyAdded());
    EXPECT_EQ(copy->pathId(), mLift->pathId());
    EXPECT_STREQ(copy->interiorResource(), DoorFiles::File);
    EXPECT_NE(copy->interior(), nullptr);
    EXPECT_EQ(copy->getPosition(), Point3F(-1, -2, -3));
    EXPECT_EQ(copy->baseScale(), Point3F(1, 1, 1));
    EXPECT_DOUBLE_EQ(copy->pathPosition(), 250.0);

    struct Step {
        const char* method;
        const char* value;
        F64 position;
        S32 target;
    };
    // Changing the target leaves the ghost at 250, since no ghost is ticked here. Setting the
    // position moves both values at once, so the last step ends with 640 for each.
    const Step steps[] = {
        {"setTargetPosition", "-2", 250.0, -2},
        {"setTargetPosition", "-1", 250.0, -1},
        {"setTargetPosition", "900", 250.0, 900},
        {"setPathPosition", "640", 640.0, 640},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.method) + " " + s.value);
        Con::executeObjectMethod(mLift, 2, s.method, s.value);
        pump();
        EXPECT_DOUBLE_EQ(copy->pathPosition(), s.position);
        EXPECT_EQ(copy->targetPosition(), s.target);
    }
    // The server's steps are not sent: the ghost keeps the last position it was given.
    mLift->setTargetPosition(1000);
    // One server tick takes the door from 640 to 672. A step marks nothing to send, so after the
    // exchange the ghost has the new target but still stands at 640.
    mLift->tick(nullptr);
    pump();
    EXPECT_DOUBLE_EQ(mLift->pathPosition(), 672.0);
    EXPECT_DOUBLE_EQ(copy->pathPosition(), 640.0);
    EXPECT_TRUE(mClient->errors.empty());
}

TEST_F(PathedInteriorGhostTest, AClientWithoutThePathCannotReadPositions) {
    // The ghost keeps its path id, but the list behind it is now empty. Without the path's total
    // the width of the position is unknown, so the read must report an error and leave 250
    // standing.
    PathManager::clientManager()->clearPaths();
    PathedInterior* copy = ghost();
    ASSERT_NE(copy, nullptr);
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    mLift->packUpdate(mServer, PathedInterior::PositionMask, &out);
    BitStream in(buffer, sizeof(buffer));
    NetConnection::clearPacketError();
    // The packet is handed to the ghost directly, not sent through the connections, so the error
    // can be read before anything else touches it.
    copy->unpackUpdate(mClient, &in);
    EXPECT_STRNE(NetConnection::getPacketError(), "");
    NetConnection::clearPacketError();
    EXPECT_DOUBLE_EQ(copy->pathPosition(), 250.0);
}

TEST_F(PathedInteriorGhostTest, APathChangedLaterReachesOnlyClientsThatHaveThePaths) {
    auto* path = dynamic_cast<Path*>(liftGroup()->at(0));
    ASSERT_NE(path, nullptr);
    const U32 id = U32(path->getPathId());
    auto addMarker = [&](S32 msToNext) {
        auto* marker = new Marker;
        // Both added markers share this number. Their order between themselves does not matter, as
        // only the totals are compared.
        marker->seqNum = 9;
        marker->msToNext = msToNext;
        ASSERT_TRUE(marker->addToSim());
        // The path is already built, so joining it triggers the rebuild and, for a client that has
        // the paths, the sending of the new entry.
        path->addObject(marker);
    };
    EXPECT_TRUE(mServer->arePathsSent());
    addMarker(500);
    pump();
    EXPECT_EQ(PathManager::clientManager()->pathTotalTime(id), 1500u);

    // This only marks the connection as having no paths; the client's own list is not emptied. The
    // server's total goes on to 1000 + 500 + 250 = 1750, while the client stays at the 1500 it
    // last received.
    Con::executeObjectMethod(mServer, 1, "clearPaths");
    EXPECT_FALSE(mServer->arePathsSent());
    addMarker(250);
    pump();
    EXPECT_EQ(PathManager::serverManager()->pathTotalTime(id), 1750u);
    EXPECT_EQ(PathManager::clientManager()->pathTotalTime(id), 1500u);
}

// Player: add and remove, the type bits of life and death, datablock binding, the control
// object and its loops, the control state through a real bit stream between a server and a
// client avatar, the move states and the worn catalogue items.
#include "game/player.h"

#include "core/bitStream.h"
#include "game/particleData.h"
#include "game/particleEmitterData.h"
#include "game/skuItem.h"
#include "game/skuManager.h"
#include "platform/platformTime.h"
#include "playerTestSupport.h"
#include "sim/objectTypes.h"
#include "support/capturedLog.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

// Test access to the state the movement step would set.
class ExposedPlayer : public Player {
public:
    using Player::mContactTimer;
    using Player::mJumpDelay;
    using Player::mRecoverTicks;
    using Player::mReversePending;
    using Player::mVelocity;
    using Player::mActiveSKUs;
};


TEST_F(PlayerTest, AddAndRemoveSetUpTheAvatarAndDeathSwapsTheTypeBits) {
    Player* player = makeServerPlayer();
    EXPECT_EQ(player->playerData(), mData);
    EXPECT_EQ(player->getMoveState(), Player::MoveState);
    // The interpolation state starts at the avatar's own position, not at the origin.
    EXPECT_EQ(player->delta().position, Point3F(0, 0, 100));
    EXPECT_EQ(player->delta().moveCount, 30);
    EXPECT_EQ(player->workingSetBox().min, Point3F(-1e9f, -1e9f, -1e9f));
    EXPECT_EQ(player->getObjBox(), Box3F(Point3F(-0.5f, -0.5f, 0), Point3F(0.5f, 0.5f, 2.3f)));
    EXPECT_EQ(player->scaledBox(), player->getObjBox());
    EXPECT_EQ(player->actionAnimation().action, Player::NoAnimation);
    EXPECT_EQ(player->armAnimation().action, action("look"));
    EXPECT_TRUE(player->getTypeMask() & PlayerObjectType);
    EXPECT_STREQ(player->getStateName(), "Move");

    // Full damage disables the avatar and swaps the player type bit for the corpse bit, so a
    // search by PlayerObjectType no longer finds it. Setting the damage back to 0 swaps them
    // again.
    player->setDamageLevel(1.0f);
    EXPECT_EQ(player->getDamageState(), ShapeBase::Disabled);
    EXPECT_FALSE(player->getTypeMask() & PlayerObjectType);
    EXPECT_TRUE(player->getTypeMask() & CorpseObjectType);
    EXPECT_STREQ(player->getStateName(), "Dead");
    player->setDamageLevel(0.0f);
    EXPECT_TRUE(player->getTypeMask() & PlayerObjectType);
    EXPECT_FALSE(player->getTypeMask() & CorpseObjectType);
}

TEST_F(PlayerTest, OnlyAPlayerDataBindsAnAvatar) {
    ShapeBaseData* other = new ShapeBaseData;
    ASSERT_TRUE(other->addToSim());
    mObjects.emplace_back(other);
    CapturedLog log;
    Player* refused = new Player;
    // The result is not checked here; what counts is that the avatar then can't be added and that
    // the two calls together log one line.
    refused->setDataBlock(other);
    EXPECT_FALSE(refused->addToSim());
    // It was never registered, so it is deleted directly and not through deleteSelf().
    delete refused;
    EXPECT_EQ(log.containing("is no PlayerData").size(), 1u);

    Player* player = makeServerPlayer();
    // A refused datablock leaves the earlier binding in place, both in the typed pointer and in
    // the base class.
    EXPECT_FALSE(player->setDataBlock(other));
    EXPECT_EQ(player->playerData(), mData);
    EXPECT_EQ(player->getDataBlock(), mData);
}

TEST_F(PlayerTest, AClientAvatarCreatesItsSplashEmittersAndHearsOnAddClient) {
    ParticleData* particle = new ParticleData;
    ASSERT_TRUE(particle->addToSim());
    mObjects.emplace_back(particle);
    ParticleEmitterData* emitter = new ParticleEmitterData;
    // The emitter names its particle by id, so the particle has to be registered first to have
    // one.
    emitter->dataBlockIds.push_back(particle->getId());
    ASSERT_TRUE(emitter->addToSim());
    mObjects.emplace_back(emitter);
    mData->splashEmitter[1] = emitter;
    run("function Player::onAddClient(%this, %id) { $added = %id; }");
    Player* player = makeClientPlayer();
    EXPECT_EQ(variable("added"), std::to_string(player->getId()));
    // The datablock is shared by the avatars of this test, so the slot is emptied again before the
    // next one is made.
    mData->splashEmitter[1] = nullptr;
    // Reset so that an empty value afterwards shows that the server avatar made no onAddClient
    // call.
    run("$added = \"\";");
    makeServerPlayer();
    EXPECT_EQ(variable("added"), "");
}

TEST_F(PlayerTest, TheControlObjectFollowsItsControllerAndRefusesLoops) {
    Player* rider = makeServerPlayer();
    Player* mount = makeServerPlayer();
    Player* third = makeServerPlayer();
    // One call sets both ends of the link: the rider's control object and the mount's controlling
    // object.
    rider->setControlObject(mount);
    EXPECT_EQ(rider->getControlObject(), mount);
    EXPECT_EQ(mount->getControllingObject(), rider);

    CapturedLog log;
    // The rider already controls the mount, so this would close a loop of two. It is logged, and
    // the mount is left with no control object.
    mount->setControlObject(rider);
    EXPECT_EQ(mount->getControlObject(), nullptr);
    EXPECT_EQ(log.containing("Player::setControlObject").size(), 1u);

    // A second controller takes the object from the first.
    third->setControlObject(mount);
    EXPECT_EQ(rider->getControlObject(), nullptr);
    EXPECT_EQ(mount->getControllingObject(), third);

    // Controlling itself is refused too, but the call still ends the control that third had over
    // the mount, so the mount is free afterwards.
    third->setControlObject(third);
    EXPECT_EQ(third->getControlObject(), nullptr);
    EXPECT_EQ(mount->getControllingObject(), nullptr);

    rider->setControlObject(mount);
    // Deleting the controller must clear the mount's link to it, or the mount would keep a pointer
    // to a deleted object.
    rider->deleteSelf();
    EXPECT_EQ(mount->getControllingObject(), nullptr);
    EXPECT_EQ(mount->getControllingClient(), nullptr);
}

TEST_F(PlayerTest, TheStateNameFollowsDeathMountAndRecovery) {
    struct Case {
        const char* name;
        bool dead;
        bool mounted;
        bool recovering;
        const char* state;
    };
    // Where several conditions hold, death wins over being mounted and mounted wins over
    // recovering: the third row is both mounted and recovering and reads "Mounted".
    const Case cases[] = {
        {"moving", false, false, false, "Move"},
        {"recovering", false, false, true, "Recover"},
        {"mounted", false, true, true, "Mounted"},
        {"dead and mounted", true, true, false, "Dead"},
    };
    Player* mount = makeServerPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player* player = makeServerPlayer();
        player->setDamageLevel(c.dead ? 1.0f : 0.0f);
        if (c.mounted) {
            mount->mountObject(player, 0);
        }
        if (c.recovering) {
            // The recovery lasts 3 ticks, but no tick runs before the name is read, so the state
            // is still in force.
            player->setState(Player::RecoverState, 3);
        }
        EXPECT_STREQ(player->getStateName(), c.state);
    }
}

// ---- Control state --------------------------------------------------------------------------

class PlayerControlStateTest : public PlayerTest {
protected:
    // The server avatar's state written with the server connection, read into the client
    // avatar with the client connection; the packet error afterwards.
    std::string trip(Player* from, Player* to, void (*damage)(BitStream&) = nullptr) {
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        from->writeControlState(mServer, &out);
        mBits = out.getBitPosition();
        // Runs between writing and reading, so a caller can change the packet after its length has
        // been noted.
        if (damage) {
            damage(out);
        }
        // The reader gets the whole buffer, not just the bits written, so reading too far shows up
        // as mReadBits differing from mBits.
        BitStream in(buffer, sizeof(buffer));
        // The packet error is shared by all connections and stays set, so one from an earlier
        // refused packet would otherwise be returned for this one.
        NetConnection::clearPacketError();
        to->readControlState(mClient, &in);
        mReadBits = in.getBitPosition();
        return NetConnection::getPacketError();
    }
    // Ghosts reach the client over several exchanges, so this runs eight rounds. Each moves the
    // clock on by one scope query period, flushes the dirty objects and exchanges packets; without
    // the clock step no new scope query would fall due.
    void startGhosting(NetObject* camera) {
        mServer->setScopeObject(camera);
        mServer->activateGhosting(false);
        for (U32 i = 0; i < 8; ++i) {
            advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
            NetObject::flushDirtyObjects();
            exchange(1);
        }
    }

    U32 mBits = 0;
    U32 mReadBits = 0;
};

TEST_F(PlayerControlStateTest, TheStateTravelsMountedOrNot) {
    struct Case {
        const char* name;
        bool mounted;
        S32 contactTimer;
        S32 jumpDelay;
        bool recovering;
    };
    // The contact timer is capped in transit, so 20 arrives as 15 while 3 arrives whole. A jump
    // delay of 9 and 6 recover ticks arrive unchanged. For a mounted avatar the position is not
    // taken over, so the reader stays at (7, 7, 7).
    const Case cases[] = {
        {"free, contact timer saturates", false, 20, 0, false},
        {"free, jump delay and recovery", false, 3, 9, true},
        {"mounted keeps the reader's position", true, 4, 0, false},
    };
    Player* mount = makeServerPlayer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExposedPlayer* server = makeServerPlayer<ExposedPlayer>();
        Player* client = makeClientPlayer();
        // The reader starts somewhere other than the writer, so a position that arrived can be
        // told from one that was kept.
        client->setPosition(Point3F(7, 7, 7), Point3F());
        server->setPosition(Point3F(1, 2, 3), Point3F(0, 0, 0.5f));
        server->mVelocity = Point3F(4, 5, 6);
        server->mContactTimer = c.contactTimer;
        server->mJumpDelay = c.jumpDelay;
        if (c.recovering) {
            server->setState(Player::RecoverState, 6);
        }
        if (c.mounted) {
            mount->mountObject(server, 0);
        }
        EXPECT_EQ(trip(server, client), "");
        // Reader and writer must agree on the exact number of bits, or whatever follows in the
        // same packet would be read from the wrong place.
        EXPECT_EQ(mReadBits, mBits);
        EXPECT_EQ(client->getMoveState(), server->getMoveState());
        EXPECT_EQ(client->recoverTicks(), c.recovering ? 6 : 0);
        EXPECT_EQ(client->jumpDelay(), c.jumpDelay);
        const Point3F expected = c.mounted ? Point3F(7, 7, 7) : Point3F(1, 2, 3);
        EXPECT_EQ(client->getPosition(), expected);
        // The interpolation state has to move along with the position and rotation; otherwise the
        // avatar would be drawn from where it was before the packet.
        EXPECT_EQ(client->delta().position, expected);
        EXPECT_FLOAT_EQ(client->getRotation().z, 0.5f);
        EXPECT_FLOAT_EQ(client->delta().rotation.z, 0.5f);
        if (!c.mounted) {
            EXPECT_EQ(client->getVelocity(), Point3F(4, 5, 6));
            EXPECT_EQ(client->contactTimer(), std::min(c.contactTimer, 15));
        }
    }
}

TEST_F(PlayerControlStateTest, AControlledObjectTravelsByItsGhostAndBadIndicesAreRefused) {
    NetObject* camera = new NetObject;
    ASSERT_TRUE(camera->addToSim());
    mObjects.emplace_back(camera);
    ExposedPlayer* server = makeServerPlayer<ExposedPlayer>(true);
    Player* controlled = makeServerPlayer(true);
    // Set before ghosting starts, while the client has no ghost to refer to; the state is only
    // written once the ghost exists.
    server->setControlObject(controlled);
    startGhosting(camera);
    // The two sides share the ghost index: the server's record for the object gives the number
    // under which the client finds its ghost.
    const GhostInfo* record = mServer->findGhostRecord(controlled);
    ASSERT_NE(record, nullptr);
    Player* ghost = static_cast<Player*>(mClient->clientGhostAt(S32(record->index)));
    ASSERT_NE(ghost, nullptr);

    Player* client = makeClientPlayer();
    EXPECT_EQ(trip(server, client), "");
    // The client must end up with its own ghost of the object, not with the server's object.
    EXPECT_EQ(client->getControlObject(), ghost);
    EXPECT_EQ(mReadBits, mBits);

    // The object's own ghost told to control itself.
    EXPECT_NE(trip(server, ghost), "");
    EXPECT_EQ(ghost->getControlObject(), nullptr);

    server->setControlObject(nullptr);
    // A state without a control object also clears the one the client took from the earlier
    // packet.
    EXPECT_EQ(trip(server, client), "");
    EXPECT_EQ(client->getControlObject(), nullptr);
}

TEST_F(PlayerControlStateTest, UnknownGhostsThisAvatarAndNonFiniteFloatsArePacketErrors) {
    ExposedPlayer* server = makeServerPlayer<ExposedPlayer>();
    Player* client = makeClientPlayer();
    // Packets whose control object is no ghost, or this avatar's own ghost.
    struct Case {
        const char* name;
        void (*write)(BitStream&);
    };
    const Case cases[] = {
        {"unknown control ghost",
         [](BitStream& out) {
             out.writeBool(true);
             out.writeUnsigned(5, Player::ControlGhostBits);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        server->writeControlState(mServer, &out);
        // This avatar controls nothing, so the last bit written is the false flag for the control
        // object. Stepping back one bit lets the case replace it with true and an index.
        out.setBitPosition(out.getBitPosition() - 1);
        c.write(out);
        BitStream in(buffer, sizeof(buffer));
        NetConnection::clearPacketError();
        client->readControlState(mClient, &in);
        EXPECT_NE(std::string(NetConnection::getPacketError()), "");
        EXPECT_EQ(client->getControlObject(), nullptr);
    }

    // One bad float refuses the whole state: the position in the packet is finite, yet the reader
    // stays at (7, 7, 7) with zero velocity. The values must therefore be checked before any of
    // them is stored.
    server->mVelocity = Point3F(std::numeric_limits<F32>::quiet_NaN(), 0, 0);
    client->setPosition(Point3F(7, 7, 7), Point3F());
    EXPECT_NE(trip(server, client), "");
    EXPECT_EQ(client->getPosition(), Point3F(7, 7, 7));
    EXPECT_EQ(client->getVelocity(), Point3F(0, 0, 0));
}

// ---- Move states ----------------------------------------------------------------------------

TEST_F(PlayerTest, RecoveryHoldsTheLandingThenStandsUpOrEndsWhenMoving) {
    struct Case {
        const char* name;
        F32 speed;
        S32 ticksInRecover;
    };
    // Two ticks counting down, one starting the stand-up of 8, then 8 (or 1 when moving)
    // more before Move.
    const Case cases[] = {
        {"still", 0.0f, 2 + 1 + 8 + 1},
        {"moving at 1.3 is still", 1.3f, 2 + 1 + 8 + 1},
        {"moving faster ends the stand-up", 1.31f, 2 + 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExposedPlayer* player = makeServerPlayer<ExposedPlayer>();
        player->setState(Player::RecoverState, 2);
        EXPECT_EQ(player->getMoveState(), Player::RecoverState);
        // setState() already stores the length of the stand-up, which updateState() takes over as
        // the recover ticks once the landing has been held.
        EXPECT_EQ(player->mReversePending, 8);
        EXPECT_EQ(player->actionAnimation().action, action("land"));
        EXPECT_TRUE(player->actionAnimation().holdAtEnd);
        EXPECT_TRUE(player->actionAnimation().forward);
        // Written after setState(), since it is updateState() that looks at the speed.
        player->mVelocity = Point3F(c.speed, 0, 0);
        S32 ticks = 0;
        // The limit of 40 ends the loop should the state never change back, so the test fails on
        // the count instead of hanging.
        while (player->getMoveState() == Player::RecoverState && ticks < 40) {
            player->updateState();
            ++ticks;
            if (ticks == 3) {
                // The stand-up has no action of its own here: it is the landing played backwards
                // at a quarter of the rate, hence -0.25.
                EXPECT_FALSE(player->actionAnimation().forward);
                EXPECT_FLOAT_EQ(player->getShapeInstance()->threadRate(
                                    player->actionAnimation().thread),
                                -0.25f);
                EXPECT_EQ(player->recoverTicks(), 8);
            }
        }
        EXPECT_EQ(ticks, c.ticksInRecover);
        EXPECT_EQ(player->getMoveState(), Player::MoveState);
    }
}

// ---- Worn catalogue items -------------------------------------------------------------------

TEST_F(PlayerTest, TheWornItemQueriesCountTextAndRemoveFromTheEnd) {
    ExposedPlayer* player = makeServerPlayer<ExposedPlayer>();
    // The items go straight into the member because the setters sort the list and drop duplicates,
    // and this test needs 7 twice and in this order.
    player->mActiveSKUs.clear();
    for (S32 sku : {7, INT_MIN, 50, 7, 9}) {
        player->mActiveSKUs.pushBack(sku);
    }
    // INT_MIN has the longest text a 32-bit number can have, 11 characters with its sign, so it
    // tests the room kept for each item.
    EXPECT_STREQ(player->getActiveSKUsString(), "7 -2147483648 50 7 9");
    SkuManager::create();
    for (S32 sku : {7, 8, 9}) {
        SkuItem* item = new SkuItem;
        item->mSkuNumber = sku;
        SkuManager::instance()->addObject(static_cast<SimObject*>(item));
    }
    // 50 is worn but has no catalogue item.
    EXPECT_EQ(player->hasActiveSKUs("7 8 9 50"), 2);
    EXPECT_EQ(player->hasActiveSKUs(""), 0);
    SkuManager::destroyInstance();
    // The search runs from the end and removes one entry: the later 7 goes and the first one
    // stays. It works with the catalogue already destroyed.
    EXPECT_TRUE(player->removeActiveSKU(7));
    EXPECT_STREQ(player->getActiveSKUsString(), "7 -2147483648 50 9");
    player->clearDirtyBits(~0u);
    EXPECT_FALSE(player->removeActiveSKU(8));
    // The mark is set even when the item isn't worn and nothing was removed, so the false result
    // doesn't mean that no update follows.
    EXPECT_TRUE(player->dirtyMask() & Player::ActiveSkusMask);
}

} // namespace

namespace {

TEST_F(PlayerTest, TheMissionAreaTellsTheDatablockOfEachCrossing) {
    run("new MissionArea(MissionArea) { area = \"0 0 10 10\"; };"
        "function PlayerData::onEnterMissionArea(%this, %id) { $area = $area @ \"in \"; }"
        "function PlayerData::onLeaveMissionArea(%this, %id) { $area = $area @ \"out \"; }"
        "$area = \"\";");
    Player* player = makeServerPlayer();
    // The first two points are inside, as the corner (10, 10) still belongs to the area, and make
    // no call. The next two give one "out" between them, because only a change is reported. The
    // corner (0, 0) is inside again and gives the "in".
    const Point3F path[] = {{5, 5, 0}, {10, 10, 0}, {10.5f, 5, 0}, {11, 5, 0}, {0, 0, 0}};
    for (const Point3F& point : path) {
        player->setPosition(point, Point3F());
        // The check is called by hand after each step, since no ticks run in this test.
        player->checkMissionArea();
    }
    EXPECT_EQ(variable("area"), "out in ");
    EXPECT_TRUE(player->isInMissionArea());
    // The area is a named object in the simulation, so it is removed before another test can find
    // it.
    run("MissionArea.delete();");
}

TEST_F(PlayerTest, TheGravityModFieldIsClampedAndReadBackShort) {
    Player* player = makeServerPlayer();
    player->setModStaticFields(true); // as for an avatar made by script
    // Writing the field from script goes through its set function, which is where the clamping and
    // marking happen; the same call then reads the value back as text.
    run("function setGravityMod(%p, %mod) { %p.gravityMod = %mod; return %p.gravityMod; }");
    const std::string call = "return setGravityMod(" + std::to_string(player->getId()) + ", ";
    player->clearDirtyBits(~0u);
    // 5 is above the limit and is stored as 2, while -0.25 below is in range and comes back
    // unchanged.
    EXPECT_EQ(run(call + "5);"), "2");
    EXPECT_TRUE(player->dirtyMask() & Player::SocialMask);
    EXPECT_EQ(run(call + "-0.25);"), "-0.25");
    EXPECT_FLOAT_EQ(player->gravityMod(), -0.25f);
}

TEST_F(PlayerTest, AnActionAddedAtItsEndStaysThereAndAFinishedDeathMovesNoMore) {
    class EndedPlayer : public Player {
    public:
        // Opens the protected flag, so the avatar can be put in the finished state before it is
        // added.
        void setAtEnd() { mActionAnimation.atEnd = true; }
    };
    struct Case {
        const char* action;
        bool atEnd;
        F32 threadPosition;
        F32 rootMotionFrom;
    };
    // Any action already at its end starts with its thread at 1. Only a death action also counts
    // its root motion from there: starting from 0 would move the finished body through the whole
    // animation again. The wave keeps 0.
    const Case cases[] = {
        {"death10", true, 1.0f, 1.0f},
        {"death10", false, 0.0f, 0.0f},
        {"wave", true, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.atEnd ? " at its end" : ""));
        EndedPlayer* player = new EndedPlayer;
        mObjects.emplace_back(player);
        player->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(player->setDataBlock(mData));
        // The action is set before addToSim(), so the checks below show what adding the avatar
        // makes of an action it already has.
        player->setActionThread(action(c.action), true, false, false, false, false, -1, -1);
        if (c.atEnd) {
            player->setAtEnd();
        }
        ASSERT_TRUE(player->addToSim());
        EXPECT_EQ(player->actionAnimation().action, action(c.action));
        EXPECT_EQ(player->actionAnimation().atEnd, c.atEnd);
        EXPECT_FLOAT_EQ(
            player->getShapeInstance()->threadPosition(player->actionAnimation().thread),
            c.threadPosition);
        EXPECT_FLOAT_EQ(player->rootMotion().lastPosition, c.rootMotionFrom);
    }
}

TEST_F(PlayerTest, AReceivedDeathActionCountsItsRootMotionFromWhereItHasPlayed) {
    class EndedPlayer : public Player {
    public:
        void setAtEnd() { mActionAnimation.atEnd = true; }
    };
    struct Case {
        const char* action;
        F32 position; // of the server's thread
        bool atEnd;
        F32 rootMotionFrom;
    };
    // Positions travel as 6-bit signed unit floats.
    const Case cases[] = {
        {"death10", 0.5f, false, 0.5f},
        {"death10", 0.0f, false, 0.0f},
        {"death10", 0.3f, true, 1.0f},
        {"wave", 0.5f, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.atEnd ? " at its end" : ""));
        EndedPlayer* server = makeServerPlayer<EndedPlayer>();
        server->setActionThread(action(c.action), true, false, false, false, true, -1, -1);
        server->getShapeInstance()->setThreadPosition(server->actionAnimation().thread,
                                                      c.position);
        if (c.atEnd) {
            server->setAtEnd();
        }
        U8 buffer[4096] = {};
        BitStream out(buffer, sizeof(buffer));
        server->packUpdate(mServer, Player::ActionMask, &out);
        Player* ghost = makeClientPlayer();
        // Rounds the bits up to whole bytes, for example 17 bits to 3, so that reading past the
        // update sets the stream's error, checked below.
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        ghost->unpackUpdate(mClient, &in);
        ASSERT_FALSE(in.hasError());
        EXPECT_EQ(ghost->actionAnimation().action, action(c.action));
        // Six bits across -1 to 1 give steps of about 0.032, so 0.5 may arrive slightly off but
        // within this tolerance.
        EXPECT_NEAR(ghost->rootMotion().lastPosition, c.rootMotionFrom, 0.04f);
    }
}

TEST_F(PlayerTest, AClientAvatarAddedSittingHoldsItUntilMountedOrTheHoldRunsOut) {
    Player* player = new Player;
    mObjects.emplace_back(player);
    player->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(player->setDataBlock(mData));
    // The avatar is already sitting when it is added but has no mount yet; adding it in this state
    // is what starts the hold.
    player->setActionThread(action("Sitting"), true, false, false, false, false, -1, -1);
    ASSERT_TRUE(player->addToSim());
    EXPECT_EQ(player->actionAnimation().action, action("Sitting"));
    EXPECT_EQ(player->sittingHoldTicks(), Player::SittingHoldTicks);
    // Each update takes one tick off the hold, and the sitting action is not replaced while it
    // lasts.
    for (U32 i = 0; i < 10; ++i) {
        player->updateActionThread();
    }
    EXPECT_EQ(player->sittingHoldTicks(), Player::SittingHoldTicks - 10);
    EXPECT_EQ(player->actionAnimation().action, action("Sitting"));
    EXPECT_EQ(player->actionAnimation().delayTicks, 4);
    Player* seat = makeClientPlayer();
    // Once the avatar is mounted the hold has no more use, and the next update sets it to 0 at
    // once instead of counting on.
    seat->mountObject(player, 0);
    player->updateActionThread();
    EXPECT_EQ(player->sittingHoldTicks(), 0);
}

} // namespace

namespace {

TEST_F(PlayerTest, ADrawerAnswersForTheFirstWornItemInItAndCountsFromTextStopAt32) {
    SkuManager::create();
    struct Item {
        S32 sku;
        const char* drawer;
    };
    for (const Item& entry : {Item{1, "hats"}, Item{2, "hats"}, Item{3, "shoes"}}) {
        SkuItem* item = new SkuItem;
        item->mSkuNumber = entry.sku;
        item->mDrwrName = internString(entry.drawer);
        SkuManager::instance()->addObject(static_cast<SimObject*>(item));
    }
    ExposedPlayer* player = makeServerPlayer<ExposedPlayer>();
    player->mActiveSKUs.clear();
    // The order matters: in the "hats" drawer 2 comes before 1, so 2 is the item that answers for
    // the drawer.
    for (S32 sku : {3, 2, 1}) {
        player->mActiveSKUs.pushBack(sku);
    }
    Vector<S32> skus;
    skus.pushBack(2);
    CapturedLog log;
    // The name matches whatever its case. The first worn hat, 2, is in the given list, so the
    // answer is true, and the second hat, 1, causes the log line. For "shoes" the worn item is 3,
    // which the list lacks, and nothing is worn in "coats".
    EXPECT_TRUE(player->amPlayerWearingDrawerSkuInSkus(skus, internString("HATS")));
    EXPECT_EQ(log.containing("Player has more than one active SKUs in drawer").size(), 1u);
    EXPECT_FALSE(player->amPlayerWearingDrawerSkuInSkus(skus, internString("shoes")));
    EXPECT_FALSE(player->amPlayerWearingDrawerSkuInSkus(skus, internString("coats")));

    std::string many;
    for (U32 i = 0; i < 32; ++i) {
        many += "3 ";
    }
    // Repeats in the text are counted each time, so 32 times the worn 3 gives 32. The added 1 is
    // worn too and would make 33, but counting has stopped by then.
    EXPECT_EQ(player->hasActiveSKUs(many.c_str()), 32);
    EXPECT_EQ(player->hasActiveSKUs((many + "1").c_str()), 32);
    // The catalogue is a single shared instance, so it is destroyed here to keep its items out of
    // other tests.
    SkuManager::destroyInstance();
}

} // namespace

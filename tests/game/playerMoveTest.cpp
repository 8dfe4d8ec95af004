// Avatar movement in a built world: resting on floors and slopes, falling with negative
// gravity, jumps against the speed limits, landings and their recovery, steps, walls,
// pushing other avatars, the position step's refusals and the move-change tracker.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/physicalZone.h"
#include "game/shapeBaseData.h"
#include "playerTestWorld.h"

#include <gtest/gtest.h>

using namespace PlayerTestWorld;

namespace {

MoveCommand forward(F32 y = 1.0f) {
    MoveCommand move;
    move.y = y;
    return move;
}

class PlayerMove : public World {};

} // namespace

TEST_F(PlayerMove, RestsOnAFloorAndOnASlopeWithoutSliding) {
    struct Case {
        const char* name;
        F32 tilt;
    };
    const Case cases[] = {{"floor", 0.0f}, {"40 degree slope", 40.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addSolid(Box3F(Point3F(-20, -20, -20), Point3F(20, 20, 0)), Point3F(0, 0, 0), c.tilt);
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 1.0f));
        // The first 40 ticks only let the avatar drop from 1.0 and settle; the next 100 are
        // measured against that point.
        walk(avatar, MoveCommand(), 40);
        // Without this, an avatar hanging at its start height would pass as resting.
        ASSERT_LT(avatar->getPosition().z, 1.0f);
        const Point3F settled = avatar->getPosition();
        walk(avatar, MoveCommand(), 100);
        const Point3F after = avatar->getPosition();
        EXPECT_NEAR(after.x, settled.x, 1e-4f);
        EXPECT_NEAR(after.y, settled.y, 1e-4f);
        EXPECT_NEAR(after.z, settled.z, 1e-4f);
        EXPECT_EQ(avatar->getVelocity(), Point3F(0, 0, 0));
        // Each case brings its own ground; the old one must go first, or the flat floor would hold
        // up the avatar of the slope case.
        avatar->removeFromSim();
        avatars.clear();
        solids.back()->removeFromSim();
        solids.clear();
    }
}

TEST_F(PlayerMove, NegativeGravityFindsNoContactAndLeavesOnlyAirControl) {
    struct Case {
        F32 airControl;
        F32 forwardSpeed; // after one tick
    };
    // Air control's change is limited to airControl x runForce / mass x 0.032.
    const Case cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f * 360.0f / 9.0f * 0.032f}};
    addFloor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.airControl);
        data.airControl = c.airControl;
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 0.01f));
        avatar->setGravityMod(-1.0f);
        avatar->updateWorkingCollisionSet();
        // Set to the opposite of the expected result, so the test also shows that findContact
        // writes all three outputs when it finds nothing.
        bool run = true;
        bool jump = true;
        Point3F normal(1, 1, 1);
        avatar->findContact(&run, &jump, &normal);
        EXPECT_FALSE(run);
        EXPECT_FALSE(jump);
        EXPECT_EQ(normal, Point3F(0, 0, 0));
        const MoveCommand move = forward();
        avatar->applyMoveInput(&move);
        EXPECT_NEAR(avatar->getVelocity().y, c.forwardSpeed, 1e-4f);
        // Gravity changes the speed by -0.64 a tick at a factor of 1, so a factor of -1 lifts by
        // 0.64.
        EXPECT_NEAR(avatar->getVelocity().z, 0.64f, 1e-4f);
        EXPECT_FALSE(avatar->canJump() && avatar->contactTimer() < 1);
    }
}

TEST_F(PlayerMove, AJumpsLiftFallsOffBetweenTheJumpSpeeds) {
    data.minJumpSpeed = 2.0f;
    data.maxJumpSpeed = 4.0f;
    addFloor();
    // The velocity change of a tick with and without the jump, from a vertical speed.
    auto liftAt = [&](F32 verticalSpeed) {
        F32 speeds[2];
        for (U32 jump = 0; jump < 2; ++jump) {
            TestPlayer* avatar = addPlayer(Point3F(0, 0, 0.01f));
            avatar->updateWorkingCollisionSet();
            avatar->setVelocity(Point3F(0, 0, verticalSpeed));
            MoveCommand move;
            // Trigger 2 is the jump. The two runs differ in nothing else, so gravity and contact
            // cancel out in the difference returned below.
            move.trigger[2] = U8(jump);
            avatar->applyMoveInput(&move);
            speeds[jump] = avatar->getVelocity().z;
            // An accepted jump sets the timer to 8. At 4.0 the jump is still accepted though its
            // lift is 0; at 5.0 it is refused and the timer stays 0.
            EXPECT_EQ(avatar->contactTimer(), jump && verticalSpeed <= 4.0f ? 8 : 0);
        }
        return speeds[1] - speeds[0];
    };
    const F32 fullLift = data.jumpForce / data.mass;
    struct Case {
        F32 verticalSpeed;
        F32 share;
    };
    // Up to the lower speed of 2 the lift is full, then it falls in a straight line to 0 at 4: at
    // 3 the share is (4 - 3) / (4 - 2) = 0.5.
    const Case cases[] = {{0.0f, 1.0f}, {2.0f, 1.0f}, {3.0f, 0.5f}, {4.0f, 0.0f}, {5.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verticalSpeed);
        EXPECT_NEAR(liftAt(c.verticalSpeed), fullLift * c.share, 1e-4f);
    }
}

TEST_F(PlayerMove, HardLandingsRecoverForTicksGrowingWithTheImpactSpeed) {
    addFloor();
    struct Case {
        F32 speedFactor; // of minImpactSpeed
        S32 sittingHold;
        S32 state;
        S32 recoverTicks;
    };
    // A landing at exactly minImpactSpeed is still soft; just above it recovery takes 1 tick,
    // halfway to 1.9 it takes 16, and from 1.9 on it stays at 30.
    const Case cases[] = {
        {1.0f, 0, Player::MoveState, 0},
        {1.0001f, 0, Player::RecoverState, 1},
        {1.45f, 0, Player::RecoverState, 16},
        {1.9f, 0, Player::RecoverState, 30},
        {2.5f, 0, Player::RecoverState, 30},
        // While a sitting avatar's hold lasts, no landing is hard.
        {2.5f, 5, Player::MoveState, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speedFactor << " held " << c.sittingHold);
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 0.5f));
        avatar->setSittingHold(c.sittingHold);
        avatar->updateWorkingCollisionSet();
        // The fall must cover the 0.49 down to the resting height within one step of 0.032, which
        // takes about 15.3 units per second; a lower minImpactSpeed would leave the avatar in the
        // air.
        avatar->setVelocity(Point3F(0, 0, -data.minImpactSpeed * c.speedFactor));
        avatar->updatePosition(0.032f, 0);
        EXPECT_EQ(avatar->getMoveState(), c.state);
        EXPECT_EQ(avatar->recoverTicks(), c.recoverTicks);
        EXPECT_NEAR(avatar->getPosition().z, 0.01f, 1e-3f);
        // Soft and held landings are reported too; only the recovery depends on how hard the
        // landing was.
        EXPECT_TRUE(avatar->landingSoundPending());
        EXPECT_TRUE(avatar->dirtyMask() & Player::ImpactMask);
    }
}

TEST_F(PlayerMove, StepsUpLowLedgesAndStopsAtHighOnesAndWalls) {
    struct Case {
        const char* name;
        F32 height;
        bool climbs;
    };
    const Case cases[] = {
        {"step 0.5", 0.5f, true}, {"step 1.5", 1.5f, false}, {"wall", 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addFloor();
        // The ledge begins at y = 2, in the path of an avatar walking from y = 0.
        addSolid(Box3F(Point3F(-5, 0, 0), Point3F(5, 20, c.height)), Point3F(0, 2, 0));
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 0.01f));
        walk(avatar, forward(), 40);
        const Point3F at = avatar->getPosition();
        if (c.climbs) {
            EXPECT_GT(at.y, 2.5f);
            EXPECT_NEAR(at.z, c.height + 0.01f, 0.02f);
        } else {
            // A blocked avatar's centre stops a little more than 0.5 before the face at y = 2, and
            // the height check shows that it did not climb part of the way.
            EXPECT_LT(at.y, 1.5f);
            EXPECT_GT(at.y, 1.4f);
            EXPECT_LT(at.z, 0.05f);
        }
        // Empties the world by hand between cases. The framework calls TearDown once more after
        // the test, so it must bear another call with the lists already empty.
        TearDown();
        avatars.clear();
        solids.clear();
    }
}

TEST_F(PlayerMove, AvatarsTooCloseGiveWayAndASittingOneIsNeverMoved) {
    struct Case {
        const char* name;
        bool ghosts;
        bool otherSits;
        F32 walkerY;    // after the step
        F32 otherMoved; // along y
    };
    // The walker ends 0.3 from the other: overlap 0.1, given way by (1 - 0.15) of it; a
    // client pushes the other by 0.1 x 0.2 / 0.032 units per second for the tick, and a
    // sitting one pushes the walker back by as much instead.
    const F32 step = 0.032f;
    const F32 giveWay = 0.1f * 0.85f;
    const F32 push = 0.1f * 0.2f / 0.032f;
    // In numbers, 0.085 is given way and the push is 0.625. On the client a standing neighbour
    // moves 0.625 x 0.032 = 0.02. Beside a sitting one the walker takes the push as a distance,
    // not scaled by the tick, and ends at 0.032 - 0.085 - 0.625 = -0.678.
    const Case cases[] = {
        {"server", false, false, step - giveWay, 0.0f},
        {"server, sitting", false, true, step - giveWay - push, 0.0f},
        {"client", true, false, step - giveWay, push * 0.032f},
        {"client, sitting", true, true, step - giveWay - push, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer* walker = addPlayer(Point3F(0, 0, 10), c.ghosts);
        // Placed one step further than 0.3, so that the walker's move of 1 x 0.032 ends exactly
        // 0.3 away.
        TestPlayer* other = addPlayer(Point3F(0, step + 0.3f, 10), c.ghosts);
        other->setSitting(c.otherSits);
        walker->updateWorkingCollisionSet();
        walker->setVelocity(Point3F(0, 1, 0));
        EXPECT_TRUE(walker->updatePosition(0.032f, 7));
        EXPECT_NEAR(walker->getPosition().y, c.walkerY, 1e-4f);
        EXPECT_NEAR(other->getPosition().y, step + 0.3f + c.otherMoved, 1e-4f);
        EXPECT_EQ(other->getVelocity(), Point3F(0, 0, 0));
        TearDown();
        avatars.clear();
    }
}

TEST_F(PlayerMove, APositionStepIsRefusedForARepeatedTickAndChangesNothing) {
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 10));
    avatar->setVelocity(Point3F(1, 0, 0));
    EXPECT_TRUE(avatar->updatePosition(0.032f, 64));
    const Point3F after = avatar->getPosition();
    EXPECT_FALSE(avatar->updatePosition(0.032f, 64));
    EXPECT_EQ(avatar->getPosition(), after);
    // Tick number 0 is never a repeat.
    EXPECT_TRUE(avatar->updatePosition(0.032f, 0));
    EXPECT_TRUE(avatar->updatePosition(0.032f, 0));
    // Three accepted steps at speed 1 give 0.096; the refused one would have made it 0.128.
    EXPECT_NEAR(avatar->getPosition().x, 3 * 0.032f, 1e-5f);
}

TEST_F(PlayerMove, DisplacementWalksAtTheCurrentSpeedAndRefusesNothingToDo) {
    struct Case {
        const char* name;
        Point3F velocity;
        Point3F displacement;
        bool moved;
        Point3F end;
    };
    // The walk covers just the displacement of 1, although the velocity is 2. A speed of 0.0005
    // already counts as standing still.
    const Case cases[] = {
        {"walks", {2, 0, 0}, {1, 0, 0}, true, {1, 0, 10}},
        {"at rest", {0.0005f, 0, 0}, {1, 0, 0}, false, {0, 0, 10}},
        {"zero displacement", {2, 0, 0}, {0, 0, 0}, false, {0, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 10));
        avatar->setVelocity(c.velocity);
        EXPECT_EQ(avatar->displaceBy(c.displacement), c.moved);
        EXPECT_NEAR(avatar->getPosition().x, c.end.x, 1e-4f);
        if (!c.moved) {
            // A refusal also stops the avatar, as the zero displacement shows, where the speed was
            // 2 before the call.
            EXPECT_EQ(avatar->getVelocity(), Point3F(0, 0, 0));
        }
        TearDown();
        avatars.clear();
    }
}

TEST_F(PlayerMove, TheMoveBitFollowsChangesAboveATenthOfADegree) {
    struct Case {
        F32 degreesPerCall;
        U32 marked; // of calls 3 to 12, past the first position change
    };
    // A call is compared with the one before it, not with the last one marked: 0.05 degrees a call
    // adds up to 0.5 over the ten counted calls and still marks none.
    const Case cases[] = {{0.2f, 10}, {0.05f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degreesPerCall);
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 10));
        Matrix44F turn;
        U32 marked = 0;
        for (U32 call = 0; call < 12; ++call) {
            avatar->clearDirtyBits(~0u);
            const F32 yaw = F32(call) * c.degreesPerCall * 3.14159265f / 180.0f;
            MathBackend::eulerToMatrix(Point3F(0, 0, yaw), turn);
            turn.setColumn(3, Point3F(0, 0, 10));
            avatar->setTransform(turn);
            // This bit is set on each call here, however small the turn; MoveMask alone depends on
            // the size of the change.
            EXPECT_TRUE(avatar->dirtyMask() & Player::NoWarpMask);
            EXPECT_NEAR(avatar->getRotation().z, yaw, 1e-5f);
            marked += call > 1 && (avatar->dirtyMask() & Player::MoveMask) ? 1 : 0;
        }
        EXPECT_EQ(marked, c.marked);
        TearDown();
        avatars.clear();
    }
}

TEST_F(PlayerMove, ImpulsesRaysAndDismountPoints) {
    addFloor();
    addSolid(Box3F(Point3F(-5, 0, 0), Point3F(5, 1, 10)), Point3F(0, 5, 0));
    TestPlayer* avatar = addPlayer(Point3F(0, 0, 0.01f));
    // The second argument over the mass of 9 gives (0, 1, 2). The first is the point where the
    // impulse acts and has no effect on the resulting velocity.
    avatar->applyImpulse(Point3F(100, 100, 100), Point3F(0, 9, 18));
    EXPECT_EQ(avatar->getVelocity(), Point3F(0, 1, 2));
    EXPECT_TRUE(avatar->dirtyMask() & Player::MoveMask);

    RayHitInfo hit;
    EXPECT_TRUE(avatar->testRay(Point3F(0, -5, 1), Point3F(0, 5, 1), &hit));
    avatar->setDamaged(ShapeBase::Disabled);
    EXPECT_FALSE(avatar->testRay(Point3F(0, -5, 1), Point3F(0, 5, 1), &hit));
    avatar->setDamaged(ShapeBase::Enabled);

    struct Case {
        const char* from;
        const char* to;
        bool clear;
    };
    // The wall's near face is at y = 5. A target at 4.8 is itself open, but it is only 0.2 from
    // the wall, less than the avatar's box needs.
    const Case cases[] = {
        {"0 0 1", "0 3 0.5", true},    // open floor
        {"0 0 1", "0 8 0.5", false},   // through the wall
        {"0 0 1", "0 4.8 0.5", false}, // the box would reach into the wall
        {"0 0 1", "0 3 -0.5", false},  // into the floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        EXPECT_EQ(avatar->checkDismountPoint(c.from, c.to), c.clear);
    }
    // Whatever collisions the checks switched off must be on again by now, after refused points as
    // well as clear ones.
    EXPECT_EQ(avatar->collisionOffCount(), 0u);
}

TEST_F(PlayerMove, ShapesRunIntoOnTheServerAreReportedOnceAfterTheStep) {
    struct Case {
        const char* name;
        bool ghost;
        size_t reports;
    };
    const Case cases[] = {{"server", false, 1}, {"client", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBaseData shapeData;
        SolidShape shape(Box3F(Point3F(-5, 0, 0), Point3F(5, 1, 5)));
        if (c.ghost) {
            // The flag goes on before the shape is added, so that it is a client object from the
            // start, like the ghost avatar.
            shape.setNetFlags(NetObject::IsGhost);
        }
        ASSERT_TRUE(shape.setDataBlock(&shapeData));
        ASSERT_TRUE(shape.addToSim());
        shape.setPosition(Point3F(0, 1, 10));
        TestPlayer* avatar = addPlayer(Point3F(0, 0, 10), c.ghost);
        avatar->setGravityMod(0.0f);
        avatar->updateWorkingCollisionSet();
        // A free step would be 20 x 0.032 = 0.64; the face at y = 1 has to stop the avatar short
        // of 0.5 in both cases, but only the server reports the shape.
        avatar->setVelocity(Point3F(0, 20, 0));
        avatar->updatePosition(0.032f, 1);
        EXPECT_LT(avatar->getPosition().y, 0.5f);
        EXPECT_EQ(avatar->collisions.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(avatar->collisions[0], &shape);
        }
        TearDown();
        avatars.clear();
        shape.removeFromSim();
    }
}

TEST_F(PlayerMove, AGhostOfAnUncontrolledServerAvatarTakesItsContact) {
    addFloor();
    TestPlayer* server = addPlayer(Point3F(0, 0, 0.01f));
    server->updateWorkingCollisionSet();
    bool run = false;
    bool jump = false;
    Point3F normal;
    // Runs first because it fills the shared contact that the ghost takes over further down.
    server->findContact(&run, &jump, &normal);
    ASSERT_TRUE(run && server->sharedContact().valid);

    // The ghost floats with nothing below it in the client's world.
    TestPlayer* ghost = addPlayer(Point3F(0, 0, 50), true);
    ghost->updateWorkingCollisionSet();
    ghost->findContact(&run, &jump, &normal);
    EXPECT_FALSE(run);
    // From here on the ghost, 50 units up, takes the server avatar's answer instead of its own
    // empty one.
    ghost->setServerObject(server);
    ghost->findContact(&run, &jump, &normal);
    EXPECT_TRUE(run);
    EXPECT_TRUE(jump);
    EXPECT_EQ(normal, server->sharedContact().normal);
}

TEST_F(PlayerMove, AZoneRadialForcePushesAvatarsUnlessTheyShareAnExemptionBit) {
    // 20 units on a side around (0, 0, 10); the radial force 90 from the centre out to 20.
    Con::evaluateScript("new PhysicalZone(RadialZone) { position = \"-10 10 0\"; "
                        "scale = \"20 20 20\"; radialForcePt1 = \"0 90 0\"; "
                        "radialForcePt2 = \"20 90 0\"; };",
                        false, nullptr);
    PhysicalZone* found = dynamic_cast<PhysicalZone*>(Sim::lookupObject("RadialZone"));
    ASSERT_NE(found, nullptr);
    PhysicalZone& zone = *found;
    struct Case {
        const char* name;
        U32 avatarBits;
        U32 zoneBits;
        F32 outwardChange; // of a still move 4 units from the centre along x
    };
    // 90 outwards over mass 9 for a tick: 0.32.
    const Case cases[] = {{"no exemptions", 0x0, 0x0, 0.32f},
                          {"different bits", 0x1, 0x2, 0.32f},
                          {"a shared bit", 0x3, 0x2, 0.0f}};
    // One common bit is enough: 0x3 and 0x2 share 0x2, so the force is left out, while 0x1 and 0x2
    // share none and the force acts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone.setExemptionsMask(c.zoneBits);
        TestPlayer* avatar = addPlayer(Point3F(4, 0, 10));
        avatar->setExemptionsMask(c.avatarBits);
        avatar->updateWorkingCollisionSet();
        avatar->updatePosition(0.032f, 1);
        const MoveCommand still;
        // Read after the position step, so the difference is due to applyMoveInput alone.
        const F32 before = avatar->getVelocity().x;
        avatar->applyMoveInput(&still);
        EXPECT_NEAR(avatar->getVelocity().x - before, c.outwardChange, 1e-4f);
        TearDown();
        avatars.clear();
    }
    zone.deleteSelf();
}

TEST_F(PlayerMove, PhysicalZonesSlowAvatarsAndChangeTheirGravityAndForce) {
    PhysicalZone zone;
    zone.setBox(Box3F(Point3F(-10, -10, 0), Point3F(10, 10, 20)));
    zone.setVelocityMod(0.5f);
    zone.setGravityMod(0.25f);
    zone.setAppliedForce(Point3F(0, 0, 90));
    ASSERT_TRUE(zone.addToSim());
    struct Case {
        const char* name;
        bool active;
        F32 speed;
        F32 verticalChange; // of a still move inside
    };
    // Inside an active zone: gravity at a quarter (-0.16), the force's 90 / 9 x 0.032 up.
    const Case cases[] = {{"active", true, 10.0f, -0.16f + 0.32f},
                          {"inactive", false, 20.0f, -0.64f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone.setActive(c.active);
        // The sweep crosses the zone's side at x = -10.
        TestPlayer* avatar = addPlayer(Point3F(-10.6f, 0, 10));
        avatar->updateWorkingCollisionSet();
        // One tick at 20 covers 0.64, from -10.6 to -9.96 if nothing slowed it. The speed is to be
        // halved just once on entering, from 20 to 10.
        avatar->setVelocity(Point3F(20, 0, 0));
        avatar->updatePosition(0.032f, 1);
        EXPECT_NEAR(avatar->getVelocity().x, c.speed, 1e-4f);
        // The zone slows the avatar but does not hold it at its side as a solid would.
        EXPECT_GT(avatar->getPosition().x, -10.5f);
        const MoveCommand still;
        const F32 before = avatar->getVelocity().z;
        avatar->applyMoveInput(&still);
        // In the active zone the net change is +0.16, so the avatar is lifted although gravity
        // still pulls.
        EXPECT_NEAR(avatar->getVelocity().z - before, c.verticalChange, 1e-4f);
        TearDown();
        avatars.clear();
    }
    // The zone is a local and has to leave the simulation before its scope ends.
    zone.removeFromSim();
}

// ProjectileData and Projectile: validators, the stream and the decal list; the server's
// flight with gravity, the source's grace ticks, arming, bounces, the explosion and its
// scripts, the lifetime; the ghost update; the client's emitters, light, fade and explosion.
#include "game/projectile.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/decalData.h"
#include "game/explosion.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "game/splash.h"
#include "game/tickList.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "support/simLookup.h"
#include "terrain/waterBlock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Declares the datablock through script, so the field text passes the same conversion and
// validation as a real declaration. The name is fixed, so a test that declares a second shot must
// first delete the earlier one, usually with dropShotsAndData.
ProjectileData* declareProjectile(const std::string& body) {
    run("datablock ProjectileData(TestShot) { category = \"test\";" + body + "};");
    return asProjectileData(Sim::lookupObject("TestShot"));
}

// A plane across the x axis at x = at, hit from either side; of the given type.
class Barrier : public ShapeBase {
public:
    // Links itself straight into the container of its side, so it can be hit without being added
    // to the sim. The box is 0.2 thick and reaches 50 units either way in y and z.
    Barrier(F32 at, U32 type, bool server) : mAt(at) {
        addTypeMask(type);
        if (!server) {
            setNetFlags(NetObject::IsGhost);
        }
        setObjBox(Box3F(Point3F(at - 0.1f, -50, -50), Point3F(at + 0.1f, 50, 50)));
        setTransform(Matrix44F());
        // The container is remembered so that the destructor unlinks from the same one; a barrier
        // on the stack then leaves no stale entry behind.
        mContainer = server ? &Container::serverContainer() : &Container::clientContainer();
        mContainer->linkObject(this);
    }
    ~Barrier() override { mContainer->unlinkObject(this); }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        // A positive product means both ends lie on the same side. An end exactly on the plane
        // gives zero and counts as a hit, while a ray of constant x is refused because it would
        // divide by zero below.
        if ((start.x - mAt) * (end.x - mAt) > 0.0f || start.x == end.x) {
            return false;
        }
        // For a plane at 1 and a ray from 0.9 to 1.22, t is 0.1 / 0.32 = 0.3125. The normal faces
        // the side the ray came from.
        info->t = (mAt - start.x) / (end.x - start.x);
        info->normal = Point3F(start.x < mAt ? -1.0f : 1.0f, 0, 0);
        info->object = this;
        return true;
    }

private:
    F32 mAt;
    Container* mContainer;
};

// Cleanup goes by name, whatever the type: the trail tests use the two decal names for a particle
// and an emitter datablock. TestShot stands first, so it goes before the datablocks it refers to.
const char* const ProjectileNames[] = {"TestShot", "ShotBoom", "ShotDecalA", "ShotDecalB",
                                       "BarrierBody"};

class ProjectileTest : public testing::Test {
protected:
    void TearDown() override {
        dropShots();
        for (const char* name : ProjectileNames) {
            deleteNamed(name);
        }
        // The script callbacks append to $hits, so text left over would run into the next test's
        // record.
        run("$hits = \"\";");
    }

    // Every shot goes before the datablock it uses.
    void dropShots() {
        for (SimObjectPtr<Projectile>& shot : mShots) {
            // Shots that ended by themselves have already emptied their handle.
            if (shot) {
                shot->deleteSelf();
            }
        }
        mShots.clear();
    }
    // For tests that fire several kinds of shot: it frees the name TestShot for the next
    // declaration.
    void dropShotsAndData() {
        dropShots();
        deleteNamed("TestShot");
    }

    // The side, datablock, start and source are all set before addToSim. The returned pointer is
    // raw and dangles once the shot deletes itself, so tests that tick a shot to its end hold it
    // in a SimObjectPtr.
    Projectile* fire(ProjectileData* data, const Point3F& from, const Point3F& velocity,
                     ShapeBase* source = nullptr, bool ghost = false) {
        Projectile* shot = new Projectile;
        if (ghost) {
            shot->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(shot->setDataBlock(data));
        shot->setInitialState(from, velocity);
        shot->setSource(source, 0);
        EXPECT_TRUE(shot->addToSim());
        // Keeping a handle lets TearDown delete the shot even when a failed assertion leaves the
        // test early.
        mShots.push_back(shot);
        return shot;
    }

    std::vector<SimObjectPtr<Projectile>> mShots;
};

} // namespace

// Script times are in milliseconds and are stored as ticks of 32 ms, so 3200 becomes 100 and 320
// becomes 10. A fadeDelay of 200000 would be 6250 ticks and is held at 4095.
TEST(ProjectileDataRegistration, TimesBecomeTicksAndValuesStayInTheirRanges) {
    CapturedLog log;
    ProjectileData* data = declareProjectile(
        "lifetime = 3200; armingDelay = 320; fadeDelay = 200000; lightRadius = 25;"
        "bounceElasticity = 2; lightColor = \"2 0.5 -1 1\";");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lifetime, 100);
    EXPECT_EQ(data->armingDelay, 10);
    EXPECT_EQ(data->fadeDelay, 4095);
    EXPECT_EQ(data->lightRadius, 20.0f);
    EXPECT_EQ(data->bounceElasticity, 0.999f);
    EXPECT_EQ(data->lightColor.red, 1.0f);
    EXPECT_EQ(data->lightColor.blue, 0.0f);
    EXPECT_EQ(log.containing("Scaled value must be between 0 and 4095").size(), 1u);
    // The two messages belong to lightRadius and bounceElasticity. The colour channels are clamped
    // to 0 and 1 without adding one.
    EXPECT_EQ(log.containing("Must be between").size(), 2u);
    deleteNamed("TestShot");
}

TEST(ProjectileDataStream, FieldsAndReferencesArrive) {
    run("datablock ExplosionData(ShotBoom) { category = \"test\"; };");
    run("datablock DecalData(ShotDecalA) { textureName = \"marks/a\"; };");
    ProjectileData* sent = declareProjectile(
        "scale = \"2 3 4\"; explosion = ShotBoom; decals[2] = ShotDecalA; hasLight = true;"
        "lightRadius = 10; lightColor = \"1 0.5 0 1\"; hasWaterLight = true;"
        "waterLightColor = \"0 0 1 1\"; isBallistic = true; gravityMod = 0.5;"
        "bounceElasticity = 0.25; bounceFriction = 0.75; lifetime = 640; armingDelay = 64;"
        "fadeDelay = 320; muzzleVelocity = 80;");
    ASSERT_NE(sent, nullptr);
    sent->projectileShapeName = internString("art/shot.dts");
    sent->turnToCamera = true;
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    // The reader must stop at exactly the bit where the writer stopped. A field read in another
    // order or width would shift everything that follows it in a real packet.
    const U32 bits = out.getBitPosition();
    ProjectileData got;
    BitStream in(buffer, sizeof(buffer));
    got.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(in.getBitPosition(), bits);
    EXPECT_STREQ(got.projectileShapeName, "art/shot.dts");
    EXPECT_TRUE(got.turnToCamera && got.hasLight && got.hasWaterLight && got.isBallistic);
    EXPECT_EQ(got.scale, Point3F(2, 3, 4));
    // References travel as object ids and land in the id fields; an explosion that was not set
    // arrives as 0.
    EXPECT_EQ(got.explosionId, Sim::lookupObject("ShotBoom")->getId());
    EXPECT_EQ(got.decalIds[2], Sim::lookupObject("ShotDecalA")->getId());
    EXPECT_EQ(got.waterExplosionId, 0u);
    // The radius and the colours lose precision on the way, hence the tolerances. The gravity and
    // bounce values must arrive exactly.
    EXPECT_NEAR(got.lightRadius, 10.0f, 0.1f);
    EXPECT_NEAR(got.lightColor.green, 0.5f, 0.01f);
    EXPECT_EQ(got.waterLightColor.blue, 1.0f);
    EXPECT_EQ(got.gravityMod, 0.5f);
    EXPECT_EQ(got.bounceElasticity, 0.25f);
    EXPECT_EQ(got.bounceFriction, 0.75f);
    // The stream carries ticks, not milliseconds: 640 / 32 = 20, 64 / 32 = 2 and 320 / 32 = 10.
    EXPECT_EQ(got.lifetime, 20);
    EXPECT_EQ(got.armingDelay, 2);
    EXPECT_EQ(got.fadeDelay, 10);
    // Not sent: the scripts' launch values stay at their defaults.
    EXPECT_EQ(got.muzzleVelocity, 50.0f);

    // The receiver already holds another scale, so a scale of 1 1 1 must overwrite it and may not
    // be skipped as a default.
    sent->scale.set(1, 1, 1);
    got.scale.set(5, 5, 5);
    BitStream again(buffer, sizeof(buffer));
    sent->packToStream(&again);
    BitStream back(buffer, sizeof(buffer));
    got.unpackFromStream(&back);
    EXPECT_EQ(got.scale, Point3F(1, 1, 1));
    for (const char* name : ProjectileNames) {
        deleteNamed(name);
    }
}

TEST(ProjectileDataPreload, ClientsKeepTheSetDecalsFirstAndAMissingShapeFails) {
    run("datablock DecalData(ShotDecalA) { textureName = \"marks/a\"; };");
    run("datablock DecalData(ShotDecalB) { textureName = \"marks/b\"; };");
    ProjectileData data;
    // Slots 2 and 5 hold real decals and slot 4 an id that names nothing. Preloading as a client
    // packs the found ones into slots 0 and 1 in their order, and leaves the rest null.
    data.decalIds[2] = Sim::lookupObject("ShotDecalA")->getId();
    data.decalIds[5] = Sim::lookupObject("ShotDecalB")->getId();
    data.decalIds[4] = 4000;
    CapturedLog log;
    char error[256] = {};
    ASSERT_TRUE(data.preloadResources(false, error, sizeof(error))) << error;
    EXPECT_EQ(data.decalCount, 2u);
    EXPECT_EQ(data.decals[0], asDecalData(Sim::lookupObject("ShotDecalA")));
    EXPECT_EQ(data.decals[1], asDecalData(Sim::lookupObject("ShotDecalB")));
    EXPECT_EQ(data.decals[2], nullptr);
    // 4000 is 0xfa0. An unknown decal is logged and dropped, but the preload still succeeds; a
    // missing shape makes it fail and fills the error text.
    EXPECT_EQ(log.containing("bad datablockId(decals): 0xfa0").size(), 1u);

    data.projectileShapeName = "nowhere/shot.dts";
    EXPECT_FALSE(data.preloadResources(false, error, sizeof(error)));
    EXPECT_STREQ(error, "ProjectileData::load: Couldn't load shape \"nowhere/shot.dts\"");
    for (const char* name : ProjectileNames) {
        deleteNamed(name);
    }
}

TEST_F(ProjectileTest, FliesStraightOrFallsAndEndsWithItsLifetime) {
    Projectile* straight =
        fire(declareProjectile("lifetime = 320;"), Point3F(0, 0, 10), Point3F(10, 0, 0));
    straight->tick(nullptr);
    // One tick is 0.032 s, so 10 units per second move the shot 0.32 units.
    EXPECT_NEAR(straight->currentPosition().x, 0.32f, 1e-5f);
    EXPECT_EQ(straight->getPosition(), straight->currentPosition());
    dropShotsAndData();

    Projectile* falling = fire(declareProjectile("isBallistic = true; gravityMod = 0.5;"),
                               Point3F(0, 0, 10), Point3F(0, 0, 0));
    falling->tick(nullptr);
    // Gravity adds 9.81 * 0.032 = 0.31392 per tick, here halved by gravityMod.
    EXPECT_NEAR(falling->getVelocity().z, -0.5f * 0.31392f, 1e-5f);
    dropShotsAndData();

    struct Case {
        const char* body;
        U32 ticks;
    };
    // 96 ms are three ticks, and the shot is gone after the third. A lifetime of 0 still gets one
    // tick, in which the shot is deleted.
    for (const Case& c : {Case{"lifetime = 0;", 1}, Case{"lifetime = 96;", 3}}) {
        SCOPED_TRACE(c.body);
        SimObjectPtr<Projectile> shot =
            fire(declareProjectile(c.body), Point3F(0, 0, 10), Point3F(1, 0, 0));
        U32 ticks = 0;
        // The handle turns null when the shot deletes itself; the limit of 10 ends the loop if it
        // never does.
        while (shot && ticks < 10) {
            shot->tick(nullptr);
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        dropShotsAndData();
    }
}

TEST_F(ProjectileTest, TheShooterIsNotHitInTheFirstSevenTicks) {
    struct Case {
        bool shotFromTheBarrier;
        U32 explodesAtTick;
    };
    // At 10 units per second the shot crosses x = 1 in its fourth tick and x = 3 in its
    // tenth.
    run("datablock ShapeBaseData(BarrierBody) { category = \"test\"; };");
    // The shot moves 0.32 a tick: it goes from 0.96 to 1.28 in the fourth tick and from 2.88 to
    // 3.2 in the tenth. As the source, the barrier at 1 is passed within the grace ticks and the
    // wall at 3 stops the shot; otherwise the barrier itself does.
    for (const Case& c : {Case{true, 10}, Case{false, 4}}) {
        SCOPED_TRACE(c.shotFromTheBarrier);
        Barrier shooter(1.0f, PlayerObjectType, true);
        ASSERT_TRUE(shooter.setDataBlock(asShapeBaseData(Sim::lookupObject("BarrierBody"))));
        ASSERT_TRUE(shooter.addToSim());
        Barrier wall(3.0f, InteriorObjectType, true);
        ProjectileData* data = declareProjectile("");
        Projectile* shot = fire(data, Point3F(0, 0, 0), Point3F(10, 0, 0),
                                c.shotFromTheBarrier ? &shooter : nullptr);
        U32 tick = 0;
        // An exploded shot stays in the sim but hidden, so hiding marks the tick of the explosion.
        while (!shot->isHidden() && tick < 20) {
            shot->tick(nullptr);
            ++tick;
        }
        EXPECT_EQ(tick, c.explodesAtTick);
        // The shot goes while its source still exists. The shooter lives on the stack, so it is
        // only taken out of the sim and its destructor does the rest.
        shot->deleteSelf();
        shooter.removeFromSim();
        dropShotsAndData();
    }
}

TEST_F(ProjectileTest, UnarmedShotsPassOrBounceArmedOnesExplodeAndTellTheScripts) {
    // Each callback appends its name and one argument to $hits, so a single string shows which
    // callbacks ran, in which order and with what position or normal.
    run("function TestShot::onCollision(%db, %shot, %hit, %fade, %point, %normal) {"
        "  $hits = $hits @ \"collision \" @ %point @ \";\"; }"
        "function TestShot::onBounce(%db, %shot, %hit, %fade, %point, %normal) {"
        "  $hits = $hits @ \"bounce \" @ %normal @ \";\"; }"
        "function TestShot::onExplode(%db, %shot, %position, %fade) {"
        "  $hits = $hits @ \"explode \" @ %position @ \";\"; }");
    Barrier wall(1.0f, InteriorObjectType, true);

    // Not ballistic and not armed: through the wall.
    Projectile* ghostly =
        fire(declareProjectile("armingDelay = 3200;"), Point3F(0, 0, 0), Point3F(10, 0, 0));
    // Six ticks bring the shot to 1.92, past the wall at 1. The arming delay of 100 ticks is far
    // from over, and no callback may have run.
    for (U32 i = 0; i < 6; ++i) {
        ghostly->tick(nullptr);
    }
    EXPECT_FALSE(ghostly->isHidden());
    EXPECT_GT(ghostly->currentPosition().x, 1.0f);
    EXPECT_EQ(run("return $hits;"), "");
    ghostly->deleteSelf();
    dropShotsAndData();

    // Ballistic and not armed: reflected, the sliding part slowed, then halved.
    Projectile* bouncing =
        fire(declareProjectile("armingDelay = 3200; isBallistic = true; gravityMod = 0;"
                               "bounceElasticity = 0.5; bounceFriction = 0.3;"),
             Point3F(0.9f, 0, 0), Point3F(10, 4, 0));
    bouncing->tick(nullptr);
    // The normal is (-1, 0, 0). The reflection turns x from 10 to -10, and elasticity halves it to
    // -5. The sliding part loses 0.3 to friction first, 4 * 0.7 = 2.8, and is then halved to 1.4.
    EXPECT_NEAR(bouncing->getVelocity().x, -5.0f, 1e-4f);
    EXPECT_NEAR(bouncing->getVelocity().y, 4.0f * 0.7f * 0.5f, 1e-4f);
    // After a bounce the shot is set 0.05 off the wall along the normal, so its next ray does not
    // start on the surface.
    EXPECT_NEAR(bouncing->currentPosition().x, 1.0f - 0.05f, 1e-4f);
    EXPECT_EQ(run("return $hits;"), "bounce -1.000000 0.000000 0.000000;");
    bouncing->deleteSelf();
    dropShotsAndData();

    // Armed: stops at the wall and explodes; the server deletes it 500 ms later.
    run("$hits = \"\";");
    SimObjectPtr<Projectile> armed =
        fire(declareProjectile(""), Point3F(0.9f, 0, 0), Point3F(10, 0, 0));
    armed->tick(nullptr);
    ASSERT_TRUE(armed->isHidden());
    EXPECT_EQ(armed->getVelocity(), Point3F(0, 0, 0));
    EXPECT_NEAR(armed->currentPosition().x, 1.0f, 1e-5f);
    // The explosion stands 0.01 off the wall along the normal, while the shot itself rests on the
    // hit point. onCollision therefore reports 1 and onExplode 0.99.
    EXPECT_NEAR(armed->explosionPosition().x, 0.99f, 1e-5f);
    // The stored type is a mask, so only the wall's own bit is compared; a ShapeBase may carry
    // others.
    EXPECT_EQ(armed->collideType() & InteriorObjectType, InteriorObjectType);
    EXPECT_EQ(run("return $hits;"),
              "collision 1.000000 0.000000 0.000000;explode 0.990000 0.000000 0.000000;");
    // Deletion is a timed sim event: the shot is still there after 499 ms and gone at 500.
    Sim::advanceBy(499);
    EXPECT_TRUE(armed);
    Sim::advanceBy(1);
    EXPECT_FALSE(armed);
}

TEST_F(ProjectileTest, TheInitialUpdateCarriesPositionSpeedAndTicks) {
    ProjectileData* data = declareProjectile("");
    struct Case {
        F32 speed;
        F32 received;
    };
    // Speed is sent in steps of 1/32, rounded down, up to 8191/32 = 255.96875. So 0.01 * 32 = 0.32
    // becomes 0, and 10.02 * 32 = 320.64 becomes 320, which is 10. A speed of 400 arrives as the
    // maximum.
    const Case cases[] = {
        {0.01f, 0.0f}, {10.02f, 10.0f}, {255.96875f, 255.96875f}, {400.0f, 255.96875f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Projectile sent;
        sent.setDataBlock(data);
        sent.setInitialState(Point3F(1.5f, -2.25f, 3), Point3F(0, c.speed, 0));
        U8 buffer[256] = {};
        BitStream out(buffer, sizeof(buffer));
        sent.packUpdate(nullptr, GameBase::InitialUpdateMask | GameBase::DataBlockMask, &out);
        Projectile ghost;
        ghost.setNetFlags(NetObject::IsGhost);
        BitStream in(buffer, sizeof(buffer));
        // The packet error is shared by all connections, so text from earlier work must be cleared
        // before it can be checked.
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_FALSE(in.hasError());
        EXPECT_STREQ(NetConnection::getPacketError(), "");
        EXPECT_NEAR(ghost.currentPosition().x, 1.5f, 0.01f);
        EXPECT_NEAR(ghost.currentPosition().y, -2.25f, 0.01f);
        EXPECT_NEAR(ghost.getVelocity().length(), c.received, 1e-4f);
        // A shot without a source arrives with the id -1.
        EXPECT_EQ(ghost.sourceObjectId(), -1);
    }
}

TEST_F(ProjectileTest, AnUpdateBeforeTheShootersGhostIsSentAgain) {
    run("datablock ShapeBaseData(BarrierBody) { category = \"test\"; };");
    ShapeBase shooter;
    ASSERT_TRUE(shooter.setDataBlock(asShapeBaseData(Sim::lookupObject("BarrierBody"))));
    ASSERT_TRUE(shooter.addToSim());
    Projectile* shot = fire(declareProjectile(""), Point3F(0, 0, 0), Point3F(1, 0, 0), &shooter);
    ASSERT_EQ(shot->sourceObject(), &shooter);
    GameConnection* connection = new GameConnection;
    ASSERT_TRUE(connection->addToSim());
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    // packUpdate returns the mask bits that are still to be sent. The connection has no ghost of
    // the shooter yet, so the initial bit must stay set and the state goes out again in a later
    // update.
    const U32 left = shot->packUpdate(connection, GameBase::InitialUpdateMask, &out);
    EXPECT_EQ(left & GameBase::InitialUpdateMask, U32(GameBase::InitialUpdateMask));
    // The shooter's camera favours its own shots.
    CameraScopeQuery query;
    query.camera = &shooter;
    // The two calls differ only in the camera, so the difference is the bonus of 0.2 for the
    // shooter's own view.
    const F32 favoured = shot->updatePriority(&query, 0, 0);
    query.camera = nullptr;
    EXPECT_NEAR(favoured - shot->updatePriority(&query, 0, 0), 0.2f, 1e-5f);
    connection->deleteSelf();
    shot->deleteSelf();
    shooter.removeFromSim();
}

TEST_F(ProjectileTest, TheExplosionAndResentStateReachTheGhost) {
    GameConnection* toServer = new GameConnection;
    toServer->setConnectionFlag(NetConnection::ConnectionToServer, true);
    ASSERT_TRUE(toServer->addToSim());
    // The explosion made on the client is added to the connection to the server, which is where
    // the test looks for it below.
    NetConnection::setConnectionToServer(toServer);
    run("datablock ExplosionData(ShotBoom) { category = \"test\"; };");
    ProjectileData* data = declareProjectile("explosion = ShotBoom;");
    Barrier wall(1.0f, StaticShapeObjectType | PlayerObjectType, true);
    Projectile* shot = fire(data, Point3F(0.9f, 0, 0), Point3F(10, 0, 0));
    shot->tick(nullptr);
    ASSERT_TRUE(shot->isHidden());
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    // Both masks go into one update, so the ghost receives the explosion together with the resent
    // state.
    shot->packUpdate(nullptr, Projectile::ExplosionMask | Projectile::BounceMask, &out);
    // The ghost starts at x = 0 and is not ticked. Its hidden state and its place at x = 1 can
    // only come from the update.
    Projectile* ghost = fire(data, Point3F(0, 0, 0), Point3F(10, 0, 0), nullptr, true);
    BitStream in(buffer, sizeof(buffer));
    NetConnection::clearPacketError();
    ghost->unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_TRUE(ghost->isHidden());
    EXPECT_NEAR(ghost->currentPosition().x, 1.0f, 1e-5f);
    bool exploded = false;
    // The explosion is found by its type among the connection's members. It must use the datablock
    // named by the shot and stand at the offset point, 0.99.
    for (SimObject* member : *toServer) {
        if (Explosion* explosion = dynamic_cast<Explosion*>(member)) {
            exploded = explosion->explosionData() == asExplosionData(Sim::lookupObject("ShotBoom"));
            EXPECT_NEAR(explosion->getPosition().x, 0.99f, 1e-5f);
        }
    }
    EXPECT_TRUE(exploded);
    // The global pointer is cleared before the connection is deleted, so it does not point at a
    // dead object.
    NetConnection::setConnectionToServer(nullptr);
    toServer->deleteSelf();
}

TEST_F(ProjectileTest, AGhostTrailsLightsAndFades) {
    run("datablock ParticleData(ShotDecalA) { lifetimeMS = 5000; };"
        "datablock ParticleEmitterData(ShotDecalB) { particles = \"ShotDecalA\";"
        "ejectionPeriodMS = 10; };");
    ProjectileData* data = declareProjectile(
        "particleEmitter = ShotDecalB; hasLight = true; lightRadius = 3; lifetime = 320;"
        "fadeDelay = 160;");
    Projectile* ghost = fire(data, Point3F(0, 0, 0), Point3F(10, 0, 0), nullptr, true);
    // Only particleEmitter is set, so the ghost has an emitter for air and none for water.
    ASSERT_NE(ghost->airEmitter(), nullptr);
    EXPECT_EQ(ghost->waterEmitter(), nullptr);
    // The light set is how a shot with a light is found when lights are gathered.
    EXPECT_TRUE(Sim::lightSet()->isMember(ghost));
    ghost->tick(nullptr);
    EXPECT_GT(ghost->airEmitter()->particleCount(), 0u);
    ghost->blendTicks(0.5f);
    // Halfway through the first tick, between 0 and 0.32, the shot is drawn at 0.16, and its light
    // must follow that drawn position.
    EXPECT_NEAR(ghost->renderPosition().x, 0.16f, 1e-5f);
    LightManager manager;
    ghost->registerLights(&manager, false);
    EXPECT_EQ(ghost->light().radius, 3.0f);
    EXPECT_NEAR(ghost->light().position.x, 0.16f, 1e-5f);
    // Past the fade delay of 5 ticks the shot fades over its lifetime of 10.
    for (U32 i = 0; i < 6; ++i) {
        ghost->tick(nullptr);
    }
    ghost->blendTicks(0.0f);
    // Seven ticks have run in all. With a delay of 160 / 32 = 5 ticks, two of them count towards
    // the fade: 1 - 2 / 10 = 0.8.
    EXPECT_NEAR(ghost->fadeValue(), 1.0f - 2.0f / 10.0f, 1e-5f);
    // The handle shows that the emitter goes together with its shot and does not stay behind.
    SimObjectPtr<ParticleEmitter> emitter = ghost->airEmitter();
    ghost->deleteSelf();
    EXPECT_FALSE(emitter);
}

TEST_F(ProjectileTest, AGhostTrailCrossingTheWaterSurfaceSplashesThere) {
    GameConnection* toServer = new GameConnection;
    toServer->setConnectionFlag(NetConnection::ConnectionToServer, true);
    ASSERT_TRUE(toServer->addToSim());
    NetConnection::setConnectionToServer(toServer);
    // Client water over x, y in [0, 32], its surface at z = 5.
    WaterBlock water;
    water.setNetFlags(NetObject::IsGhost);
    water.assignFieldByName("liquidType", "Water");
    water.setScale(Point3F(32, 32, 5));
    ASSERT_TRUE(water.addToSim());
    run("datablock ParticleData(ShotDecalA) { lifetimeMS = 5000; };"
        "datablock ParticleEmitterData(ShotDecalB) { particles = \"ShotDecalA\"; };"
        "datablock SplashData(ShotSplash) { category = \"test\"; };");
    ProjectileData* data = declareProjectile(
        "particleEmitter = ShotDecalB; particleWaterEmitter = ShotDecalB; splash = ShotSplash;");
    // 3.2 units a tick straight down: the second tick crosses the surface.
    Projectile* ghost = fire(data, Point3F(5, 5, 10), Point3F(0, 0, -100), nullptr, true);
    // Splashes are collected from the client's tick list, which also holds the ghost shot, so the
    // cast filters them out by type.
    auto splashes = [] {
        std::vector<Splash*> found;
        for (GameBase* object = TickList::client().first(); object;
             object = TickList::client().next(object)) {
            if (Splash* splash = dynamic_cast<Splash*>(object)) {
                found.push_back(splash);
            }
        }
        return found;
    };
    // The first tick goes from 10 to 6.8, all in air. The second goes on to 3.6 and passes the
    // surface at 5.
    ghost->tick(nullptr);
    EXPECT_TRUE(splashes().empty());
    ghost->tick(nullptr);
    const std::vector<Splash*> made = splashes();
    ASSERT_EQ(made.size(), 1u);
    // The splash stands where the trail met the surface, not at the shot's new position of 3.6.
    EXPECT_NEAR(made[0]->initialPosition().z, 5.0f, 1e-3f);
    EXPECT_NEAR(made[0]->getPosition().x, 5.0f, 1e-3f);
    // The shot and its datablock go before the splash datablock they refer to. ShotSplash is not
    // in ProjectileNames, so this test deletes it itself.
    dropShotsAndData();
    NetConnection::setConnectionToServer(nullptr);
    toServer->deleteSelf();
    water.removeFromSim();
    deleteNamed("ShotSplash");
}

TEST_F(ProjectileTest, ScriptsCreateAShotFromItsFields) {
    run("datablock ShapeBaseData(BarrierBody) { category = \"test\"; };");
    ShapeBase shooter;
    ASSERT_TRUE(shooter.setDataBlock(asShapeBaseData(Sim::lookupObject("BarrierBody"))));
    ASSERT_TRUE(shooter.addToSim());
    declareProjectile("");
    run("function TestShot::onAdd(%db, %shot) { $hits = \"added\"; }");
    const std::string id = run("return new Projectile() { dataBlock = TestShot;"
                               "initialPosition = \"1 2 3\"; initialVelocity = \"0 0 5\";"
                               "sourceObject = " +
                               std::to_string(shooter.getId()) + "; sourceSlot = 1; };");
    // The script returns the new object's id as text, which is looked up to reach the shot. Filing
    // it in mShots hands its cleanup to the fixture.
    Projectile* shot = dynamic_cast<Projectile*>(Sim::lookupObject(id.c_str()));
    ASSERT_NE(shot, nullptr);
    mShots.push_back(shot);
    EXPECT_EQ(shot->getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(shot->getVelocity(), Point3F(0, 0, 5));
    EXPECT_EQ(shot->sourceObject(), &shooter);
    EXPECT_EQ(shot->sourceSlot(), 1);
    // The shot is ordered to tick after its source.
    EXPECT_EQ(shot->tickAfterObject(), &shooter);
    EXPECT_TRUE(shot->getTypeMask() & ProjectileObjectType);
    EXPECT_EQ(run("return $hits;"), "added");
    // Only the shots go here; TestShot stays declared because the orphan below still needs it.
    dropShots();
    shooter.removeFromSim();

    CapturedLog log;
    // No object has the id 999999. The shot is added all the same, with one message in the log,
    // and so has to be deleted by name.
    run("new Projectile(Orphan) { dataBlock = TestShot; sourceObject = 999999; };");
    EXPECT_EQ(log.containing("Projectile::onAdd: mSourceObjectId is invalid").size(), 1u);
    deleteNamed("Orphan");
}

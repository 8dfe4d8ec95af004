// ExplosionData and Explosion: the corrections of registration, the stream with its key
// count, the delay, start and end by ticks (with and without a shape), the debris, the
// sub-explosions, the emitters, the camera shake, the light and "calcExplosionCoverage".
#include "game/explosion.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/cameraEffects.h"
#include "game/debris.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "game/tickList.h"
#include "shapeBaseTestSupport.h"
#include "sim/container.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "support/simLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Pastes the body into the declaration as it stands, so each setting needs its own semicolon. The
// datablock stays registered under its name until deleteNamed removes it, which a test must do
// before declaring that name again.
ExplosionData* declareExplosion(const char* name, const std::string& body) {
    run(std::string("datablock ExplosionData(") + name + ") { category = \"test\";" + body + "};");
    return asExplosionData(Sim::lookupObject(name));
}

// TearDown deletes every name here whether or not the test declared it. A datablock under a new
// name has to be added, or it stays behind for later tests.
const char* const Names[] = {"TestBoom",     "SubBoom",     "BoomDebris",
                             "BoomParticle", "BoomEmitter", "Body"};

class ExplosionTest : public testing::Test {
protected:
    // An explosion refuses to register without a connection to the server and joins that
    // connection's group, so the tests look there for what a start creates. The camera effect list
    // is shared between tests and is emptied at both ends.
    void SetUp() override {
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        CameraEffectList::get().clear();
    }

    void TearDown() override {
        // The global pointer is cleared first so that it never refers to the deleted connection.
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        for (const char* name : Names) {
            deleteNamed(name);
        }
        CameraEffectList::get().clear();
        // Bursts outlive their explosions until their last particle.
        std::vector<SimObjectPtr<ParticleEmitter>> bursts;
        // The bursts are gathered before any is deleted, because deleting the current object would
        // break the walk to the next. The pointers clear themselves when an object goes, so the
        // loop below skips a burst that is already gone.
        for (GameBase* object = TickList::client().first(); object;
             object = TickList::client().next(object)) {
            if (ParticleEmitter* burst = dynamic_cast<ParticleEmitter*>(object)) {
                bursts.push_back(burst);
            }
        }
        for (SimObjectPtr<ParticleEmitter>& burst : bursts) {
            if (burst) {
                burst->deleteSelf();
            }
        }
    }

    // Places the explosion before registering it, because one without a delay starts inside
    // addToSim and throws its debris and sub-explosions from that position. The normal is straight
    // up. The returned pointer is plain: a caller that ticks to the end of life must hold it in a
    // SimObjectPtr.
    Explosion* blowUp(ExplosionData* data, const Point3F& position) {
        Explosion* explosion = new Explosion;
        EXPECT_TRUE(explosion->setDataBlock(data));
        explosion->placeAt(position, Point3F(0, 0, 1));
        EXPECT_TRUE(explosion->addToSim());
        return explosion;
    }

    GameConnection* mConnection = nullptr;
};

} // namespace

TEST(ExplosionDataRegistration, CorrectsValuesInOrderWithAWarning) {
    struct Case {
        const char* body;
        const char* warning; // empty: none
        const char* field;
        const char* value;
    };
    // Each row with a warning must produce exactly one, so a corrected value may not trip a later
    // check. Where two fields conflict, a minimum above its maximum or a variance above its base
    // is lowered to the other: 50 against 40 becomes 40.
    const Case cases[] = {
        {"", "", "lifetimeMS", "1000"},
        {"explosionScale = \"0 0 2\";", "ExplosionScale components must be >= 0.01",
         "explosionScale", "0.01 0.01 2"},
        {"debrisThetaMin = -1;", "debrisThetaMin < 0.0", "debrisThetaMin", "0"},
        {"debrisThetaMax = 200;", "debrisThetaMax > 180.0", "debrisThetaMax", "180"},
        {"debrisThetaMin = 50; debrisThetaMax = 40;", "debrisThetaMin > debrisThetaMax",
         "debrisThetaMin", "40"},
        {"debrisPhiMax = 400;", "debrisPhiMax > 360.0", "debrisPhiMax", "360"},
        {"debrisNum = 2000;", "debrisNum > 1000", "debrisNum", "1000"},
        {"debrisVelocity = 0;", "debrisVelocity < 0.1", "debrisVelocity", "0.1"},
        {"playSpeed = 0;", "playSpeed < 0.05", "playSpeed", "0.05"},
        {"lifetimeMS = 0;", "lifetimeMS < 1", "lifetimeMS", "1"},
        {"lifetimeMS = 10; lifetimeVariance = 20;", "lifetimeVariance > lifetimeMS",
         "lifetimeVariance", "10"},
        {"delayMS = -5;", "delayMS < 0", "delayMS", "0"},
        {"delayMS = 10; delayVariance = 20;", "delayVariance > delayMS", "delayVariance", "10"},
        {"offset = -1;", "offset < 0.0", "offset", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh log for each row keeps the warnings of earlier rows out of the count.
        CapturedLog log;
        ASSERT_NE(declareExplosion("TestBoom", c.body), nullptr);
        const std::vector<CapturedLog::Line> warnings = log.containing("ExplosionData(");
        if (c.warning[0]) {
            // Stops the test on a mismatch, since the next line reads the first warning.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].text.find(c.warning), std::string::npos) << warnings[0].text;
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        EXPECT_EQ(run(std::string("return TestBoom.") + c.field + ";"), c.value);
        // Frees the name, which the next row declares again.
        deleteNamed("TestBoom");
    }
}

TEST(ExplosionDataRegistration, LightRadiiStayWithinZeroToTwenty) {
    CapturedLog log;
    // Only the upper bound is tried: 25 is brought down to 20 with one warning.
    ExplosionData* data = declareExplosion("TestBoom", "lightStartRadius = 25;");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->lightStartRadius, 20.0f);
    EXPECT_EQ(log.containing("Must be between 0 and 20").size(), 1u);
    deleteNamed("TestBoom");
}

TEST(ExplosionDataStream, FieldsArriveInTheirEncodingsWithTheKeysInUse) {
    // The debris and the sub-explosion are declared before the block whose body names them, so
    // that the names can be resolved.
    run("datablock DebrisData(BoomDebris) { lifetime = 2; };");
    run("datablock ExplosionData(SubBoom) { category = \"test\"; };");
    // The values are picked to differ from one another, so that fields read in the wrong order
    // show up. times[2] is already 1, which ends the keys in use at three, while sizes[3] is set
    // to a value that must not arrive.
    ExplosionData* sent = declareExplosion(
        "TestBoom",
        "faceViewer = true; particleDensity = 40;"
        "particleRadius = 2.5; explosionScale = \"2 3 4\"; playSpeed = 1.5;"
        "debrisThetaMin = 10; debrisThetaMax = 80; debrisPhiMin = 20; debrisPhiMax = 300;"
        "debrisNum = 7; debrisNumVariance = 2; debrisVelocity = 3.5;"
        "debrisVelocityVariance = 1.2; delayMS = 96; delayVariance = 64; lifetimeMS = 2048;"
        "lifetimeVariance = 32; offset = 0.75; shakeCamera = true; camShakeFreq = \"1 2 3\";"
        "camShakeAmp = \"4 5 6\"; camShakeDuration = 2; camShakeRadius = 20;"
        "camShakeFalloff = 5; debris = BoomDebris; subExplosion[2] = SubBoom;"
        "times[0] = 0; times[1] = 0.4; times[2] = 1; times[3] = 1;"
        "sizes[1] = \"2 2 2\"; sizes[2] = \"3 3 3\"; sizes[3] = \"9 9 9\";"
        "lightStartRadius = 10; lightEndRadius = 5; lightStartColor = \"1 0 0 0.5\";"
        "lightEndColor = \"0 0 1 1\";");
    ASSERT_NE(sent, nullptr);
    // Set directly after registration. The test compares only the name that travels and never
    // loads the shape, so no such file has to exist.
    sent->explosionShape = internString("art/boom.dts");
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    const U32 bits = out.getBitPosition();
    ExplosionData got;
    BitStream in(buffer, sizeof(buffer));
    got.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    // Equal positions show that reader and writer agree on the width of every field, including the
    // optional ones and the variable number of keys.
    EXPECT_EQ(in.getBitPosition(), bits);

    EXPECT_STREQ(got.explosionShape, sent->explosionShape);
    EXPECT_TRUE(got.faceViewer && got.shakeCamera);
    EXPECT_EQ(got.particleDensity, 40);
    EXPECT_EQ(got.particleRadius, 2.5f);
    // A loose tolerance, here and on the keys and light radii below, allows for values that are
    // rounded on their way through the stream.
    EXPECT_NEAR(got.explosionScale.y, 3.0f, 0.01f);
    EXPECT_NEAR(got.playSpeed, 1.5f, 1e-5f);
    EXPECT_EQ(got.debrisThetaMax, 80.0f);
    EXPECT_EQ(got.debrisPhiMax, 300.0f);
    EXPECT_EQ(got.debrisNum, 7);
    EXPECT_EQ(got.debrisNumVariance, 2);
    EXPECT_NEAR(got.debrisVelocity, 3.5f, 1e-5f);
    EXPECT_NEAR(got.debrisVelocityVariance, 1.2f, 1e-5f);
    // The four times are whole ticks of 32 ms, namely 3, 2, 64 and 1, and come back exactly.
    EXPECT_EQ(got.delayMS, 96);
    EXPECT_EQ(got.delayVariance, 64);
    EXPECT_EQ(got.lifetimeMS, 2048);
    EXPECT_EQ(got.lifetimeVariance, 32);
    EXPECT_EQ(got.offset, 0.75f);
    EXPECT_EQ(got.camShakeAmp, Point3F(4, 5, 6));
    EXPECT_EQ(got.camShakeRadius, 20.0f);
    // References arrive as object ids; a slot that was never set arrives as 0.
    EXPECT_EQ(got.debrisId, Sim::lookupObject("BoomDebris")->getId());
    EXPECT_EQ(got.subExplosionIds[2], Sim::lookupObject("SubBoom")->getId());
    EXPECT_EQ(got.subExplosionIds[0], 0u);
    // Three keys travel: the fourth size stays what the block had.
    EXPECT_NEAR(got.times[1], 0.4f, 0.005f);
    EXPECT_NEAR(got.sizes[2].x, 3.0f, 0.01f);
    // The sender holds 9 9 9 here, but its third time has reached 1, so this key is not sent and
    // the receiver keeps its own default.
    EXPECT_EQ(got.sizes[3], Point3F(1, 1, 1));
    EXPECT_NEAR(got.lightStartRadius, 10.0f, 0.1f);
    EXPECT_NEAR(got.lightEndRadius, 5.0f, 0.1f);
    EXPECT_EQ(got.lightStartColor.red, 1.0f);
    // The sender's alpha was 0.5, so this expects the stream to deliver full alpha in place of the
    // value set.
    EXPECT_EQ(got.lightStartColor.alpha, 1.0f);
    EXPECT_EQ(got.lightEndColor.blue, 1.0f);

    // With every time below 1 all four keys travel.
    for (F32& t : sent->times) {
        t = 0.5f;
    }
    // A new stream over the same buffer starts again at bit 0 and overwrites the first packet.
    BitStream again(buffer, sizeof(buffer));
    sent->packToStream(&again);
    BitStream back(buffer, sizeof(buffer));
    // The same receiver is used again, so its fourth size can change from 1 to 9 only if the
    // fourth key was sent this time.
    got.unpackFromStream(&back);
    EXPECT_NEAR(got.sizes[3].x, 9.0f, 0.01f);
    // This test runs without the fixture, so it has to remove its datablocks itself.
    for (const char* name : Names) {
        deleteNamed(name);
    }
}

TEST(ExplosionDataPreload, AMissingShapeFailsAndNoShapeHasNoAmbient) {
    // With no shape named, preload succeeds and marks the ambient sequence as absent with -1. A
    // named shape that cannot be found fails instead and puts its path in the error.
    ExplosionData data;
    char error[256] = {};
    EXPECT_TRUE(data.preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(data.ambientSequence, -1);
    data.explosionShape = "nowhere/boom.dts";
    EXPECT_FALSE(data.preloadResources(false, error, sizeof(error)));
    EXPECT_STREQ(error, "ExplosionData: Couldn't load shape \"nowhere/boom.dts\"");
}

TEST_F(ExplosionTest, AddNeedsAConnectionToTheServer) {
    ExplosionData* data = declareExplosion("TestBoom", "");
    // Takes away the connection that SetUp installed, leaving everything else valid, so the
    // refusal can only come from its absence.
    NetConnection::setConnectionToServer(nullptr);
    Explosion* explosion = new Explosion;
    ASSERT_TRUE(explosion->setDataBlock(data));
    EXPECT_FALSE(explosion->addToSim());
    // Registration failed, so the object is not in the simulation and is deleted directly, not
    // through deleteSelf.
    delete explosion;
}

TEST_F(ExplosionTest, TicksCountTheDelayThenTheLife) {
    struct Case {
        const char* body;
        U32 startTick; // 0: never
        U32 endTick;
    };
    // Ticks are 32 ms. A delay of 100 passes on tick 4 (128 ms), and a life of 1000 on tick 32
    // (1024 ms), counted from placing and not from the start. A life of 50 ends on tick 2, before
    // the delay is over, so that explosion never starts. Without a delay it starts while being
    // added, which is recorded as tick 1.
    const Case cases[] = {
        {"delayMS = 100; lifetimeMS = 1000;", 4, 32},
        {"delayMS = 100; lifetimeMS = 50;", 0, 2},
        {"lifetimeMS = 64;", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The explosion deletes itself during a tick; this pointer then becomes null, which is how
        // the loop notices the end.
        SimObjectPtr<Explosion> explosion =
            blowUp(declareExplosion("TestBoom", c.body), Point3F(0, 0, 0));
        EXPECT_EQ(explosion->hasStarted(), c.startTick == 1);
        EXPECT_EQ(explosion->getGroup(), mConnection);
        U32 tick = 1;
        U32 started = explosion->hasStarted() ? 1 : 0;
        // The cap of 100 makes an explosion that never ends fail the check on the tick count
        // instead of hanging the test.
        for (; explosion && tick < 100; ++tick) {
            explosion->tick(nullptr);
            if (explosion && explosion->hasStarted() && !started) {
                started = tick;
            }
            // Leaving here, before the increment, keeps the number of the tick on which the
            // explosion ended.
            if (!explosion) {
                break;
            }
        }
        EXPECT_EQ(started, c.startTick);
        EXPECT_EQ(tick, c.endTick);
        deleteNamed("TestBoom");
    }
}

TEST_F(ExplosionTest, AShapeSetsTheLifeFromItsAmbientSequence) {
    WorkingFolder working;
    ShapeTestFiles::startResources();
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({});
    // Copies an existing sequence and appends it under the name "ambient", so preload must find it
    // by name and report the last index.
    TSShape::Sequence ambient = shape.sequences[1];
    ambient.nameIndex = ShapeFiles::addName(shape, "ambient");
    shape.sequences.push_back(ambient);
    // The file has to be written before preload looks for it.
    ShapeTestFiles::writeShape(working, "shapes/boom.dts", shape);
    ExplosionData* data = declareExplosion(
        "TestBoom", "explosionShape = \"shapes/boom.dts\"; delayMS = 100; playSpeed = 2;"
                    "explosionScale = \"2 2 2\";");
    ASSERT_NE(data, nullptr);
    char error[256] = {};
    ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    EXPECT_EQ(data->ambientSequence, S32(shape.sequences.size()) - 1);

    Explosion* explosion = blowUp(data, Point3F(0, 0, 0));
    // Four ticks make 128 ms, the first total past the delay of 100. The explosion has then just
    // started, and the clock checked below reads 0 because the start resets it.
    for (U32 tick = 0; tick < 4; ++tick) {
        explosion->tick(nullptr);
    }
    ASSERT_TRUE(explosion->hasStarted());
    ASSERT_NE(explosion->shapeInstance(), nullptr);
    EXPECT_EQ(explosion->currentTimeMs(), 0u);
    const F32 duration = ambient.duration;
    // The ambient sequence replaces the datablock's lifetime and play speed shortens it: a
    // sequence of one second at speed 2 would give 500 ms. The cast drops any fraction.
    EXPECT_EQ(explosion->endingTimeMs(), U32(duration / 2.0f * 1000.0f));
    EXPECT_EQ(explosion->getScale(), Point3F(2, 2, 2));
    // The explosion and its datablock refer to the loaded shape, so both go before the resource
    // manager is destroyed, without waiting for TearDown.
    explosion->deleteSelf();
    deleteNamed("TestBoom");
    ResManager::destroy();
}

TEST_F(ExplosionTest, TheStartThrowsDebrisSubExplosionsAndEmitters) {
    run("datablock DebrisData(BoomDebris) { lifetime = 5; };");
    run("datablock ParticleData(BoomParticle) { lifetimeMS = 5000; };");
    run("datablock ParticleEmitterData(BoomEmitter) { particles = \"BoomParticle\"; };");
    declareExplosion("SubBoom", "lifetimeMS = 500;");
    ExplosionData* data = declareExplosion(
        "TestBoom", "debris = BoomDebris; debrisNum = 3; subExplosion[0] = SubBoom;"
                    "subExplosion[3] = SubBoom; emitter[1] = BoomEmitter;"
                    "particleEmitter = BoomEmitter; particleDensity = 6;");
    // There is no delay, so everything the start creates exists once blowUp returns.
    Explosion* explosion = blowUp(data, Point3F(5, 5, 5));
    const std::vector<Debris*> pieces = membersOf<Debris>(mConnection);
    ASSERT_EQ(pieces.size(), 3u);
    for (const Debris* piece : pieces) {
        // Pieces appear half a unit out along the upward normal, so z = 5 becomes 5.5.
        EXPECT_NEAR(piece->getPosition().z, 5.5f, 1e-5f);
        EXPECT_NEAR(piece->getVelocity().length(), 2.0f, 1e-4f);
        EXPECT_GE(piece->getVelocity().z, -1e-5f); // within 90 degrees of the normal
    }
    // The explosion itself and one for each of the two slots filled, 0 and 3; the empty slots
    // between them add nothing.
    EXPECT_EQ(membersOf<Explosion>(mConnection).size(), 3u);
    // Emitters keep the slot number of the datablock: slot 1 was set and slot 0 stays null. The
    // weak pointer lets the last check see the emitter deleted together with its explosion, while
    // the burst is left for TearDown.
    SimObjectPtr<ParticleEmitter> emitter = explosion->emitter(1);
    ASSERT_TRUE(emitter);
    EXPECT_EQ(explosion->emitter(0), nullptr);
    // Emission depends on time passing, so the emitter is given half a second of frame time before
    // its particles are counted.
    explosion->advanceFrame(0.5f);
    EXPECT_GT(emitter->particleCount(), 0u);
    explosion->deleteSelf();
    EXPECT_FALSE(emitter);
}

TEST_F(ExplosionTest, TheLocalPlayerNearbyFeelsAShakeThatFallsWithDistance) {
    run("datablock ShapeBaseData(Body) { category = \"test\"; };");
    ShapeBase* player = new ShapeBase;
    // Marked as a ghost before registration, so that it registers as the client's copy of an
    // object.
    player->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(player->setDataBlock(asShapeBaseData(Sim::lookupObject("Body"))));
    ASSERT_TRUE(player->addToSim());
    // The shake is felt by the connection's control object. The player was never moved, so the x
    // of each explosion is its distance.
    mConnection->setControlObject(player);
    ExplosionData* data = declareExplosion(
        "TestBoom", "shakeCamera = true; camShakeRadius = 10; camShakeAmp = \"36 72 108\";");
    struct Case {
        F32 distance;
        bool shakes;
    };
    // The radius is 10 and its edge is outside: a distance of 5 adds one effect, a distance of
    // exactly 10 none. Only the number of effects is checked, not their strength.
    for (const Case& c : {Case{5.0f, true}, Case{10.0f, false}}) {
        SCOPED_TRACE(c.distance);
        CameraEffectList::get().clear();
        Explosion* explosion = blowUp(data, Point3F(c.distance, 0, 0));
        EXPECT_EQ(CameraEffectList::get().count(), c.shakes ? 1u : 0u);
        explosion->deleteSelf();
    }
    // The connection lets go of the player before the player is deleted.
    mConnection->setControlObject(nullptr);
    player->deleteSelf();
}

TEST_F(ExplosionTest, ALightJoinsTheLightSetAndChangesOverTheLife) {
    ExplosionData* dark = declareExplosion("TestBoom", "");
    // With no light radius set, the explosion must stay out of the light set.
    Explosion* unlit = blowUp(dark, Point3F(0, 0, 0));
    EXPECT_FALSE(Sim::lightSet()->isMember(unlit));
    unlit->deleteSelf();
    deleteNamed("TestBoom");

    ExplosionData* data =
        declareExplosion("TestBoom", "lifetimeMS = 640; lightStartRadius = 2; lightEndRadius = 6;"
                                     "lightStartColor = \"1 0 0 1\"; lightEndColor = \"0 0 1 1\";");
    Explosion* explosion = blowUp(data, Point3F(1, 2, 3));
    EXPECT_TRUE(Sim::lightSet()->isMember(explosion));
    EXPECT_EQ(explosion->light().radius, 2.0f);
    // Ten ticks of 32 ms make 320 ms, half of the 640 ms life. The radius is then 2 + (6 - 2) *
    // 0.5 = 4, and red and blue have each moved halfway between 1 and 0.
    for (U32 tick = 0; tick < 10; ++tick) {
        explosion->tick(nullptr);
    }
    LightManager manager;
    explosion->registerLights(&manager, false);
    EXPECT_FLOAT_EQ(explosion->light().radius, 4.0f);
    EXPECT_FLOAT_EQ(explosion->light().color.red, 0.5f);
    EXPECT_FLOAT_EQ(explosion->light().color.blue, 0.5f);
    EXPECT_EQ(explosion->light().position, Point3F(1, 2, 3));
    explosion->deleteSelf();
}

namespace {

// A server wall across the x axis at x = 5, from far below up to its top.
class BoomWall : public SceneObject {
public:
    // Links itself to the server container without being registered, once its box and transform
    // are set. The destructor unlinks it, so the container never keeps a pointer to a dead wall.
    explicit BoomWall(F32 top) : mTop(top) {
        addTypeMask(InteriorObjectType);
        setObjBox(Box3F(Point3F(4.5f, -50, -50), Point3F(5.5f, 50, top)));
        setTransform(Matrix44F());
        Container::serverContainer().linkObject(this);
    }
    ~BoomWall() override { Container::serverContainer().unlinkObject(this); }
    // Treats the wall as the plane x = 5, with no limit on y, and reports a hit only where the ray
    // crosses below the top.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        // A positive product means both ends lie on the same side. The second test catches a ray
        // running within the plane, where the product is 0 and the division below would be by
        // zero.
        if ((start.x - 5.0f) * (end.x - 5.0f) > 0.0f || start.x == end.x) {
            return false;
        }
        // The fraction of the ray at the crossing: from x = 0 to x = 10 it is 0.5, and the height
        // is taken at the same fraction. A ray that just touches the top passes.
        const F32 t = (5.0f - start.x) / (end.x - start.x);
        if (start.z + (end.z - start.z) * t >= mTop) {
            return false;
        }
        info->t = t;
        info->normal = Point3F(-1, 0, 0);
        info->object = this;
        return true;
    }

private:
    F32 mTop;
};

// A registered server object standing at x = 10, centred at height 0.
class Target : public SceneObject {
public:
    Target() {
        addTypeMask(StaticShapeObjectType);
        setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        Matrix44F at;
        // Column 3 holds the translation, so the unit cube is centred on x = 10 and its top is at
        // 0.5.
        at.setColumn(3, Point3F(10, 0, 0));
        setTransform(at);
    }
};

} // namespace

TEST(CalcExplosionCoverage, SeesTheTargetDirectlyOrOverALowCover) {
    // Registered so that the script function can find it by id, and linked to the server container
    // separately.
    Target* target = new Target;
    ASSERT_TRUE(target->addToSim());
    Container::serverContainer().linkObject(target);
    // The mask selects only the wall's type, so the target cannot block the view of itself.
    const std::string call = "return calcExplosionCoverage(\"0 0 0\", " +
                             std::to_string(target->getId()) + ", " +
                             std::to_string(InteriorObjectType) + ");";
    struct Case {
        F32 wallTop; // 0: no wall
        const char* coverage;
    };
    // The wall stands halfway. At a top of 0.4 it stops the line to the target's centre, and also
    // one to its top, which would cross at 0.25. The result "1" therefore needs a path that runs
    // higher. A top of 10 blocks that too.
    const Case cases[] = {{0.0f, "1"}, {0.4f, "1"}, {10.0f, "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallTop);
        // Owned by the loop body, so each wall is unlinked before the next row runs.
        std::unique_ptr<BoomWall> wall(c.wallTop > 0.0f ? new BoomWall(c.wallTop) : nullptr);
        EXPECT_EQ(run(call), c.coverage);
    }
    // Unlinked before it is deleted, so the container is not left holding the target.
    Container::serverContainer().unlinkObject(target);
    target->deleteSelf();

    CapturedLog log;
    // An id that matches no object counts as full coverage and logs an error.
    EXPECT_EQ(run("return calcExplosionCoverage(\"0 0 0\", 999999, 8);"), "1");
    EXPECT_EQ(log.containing("calcExplosionCoverage: couldn't find object: 999999").size(), 1u);
}

TEST_F(ExplosionTest, ASelfNamingSubExplosionStopsAfterFourGenerations) {
    ExplosionData* data = declareExplosion("TestBoom", "");
    // The block is made to name itself twice, so each generation has twice as many explosions as
    // the one before and would go on without end but for the limit.
    data->subExplosion[0] = data;
    data->subExplosion[1] = data;
    CapturedLog log;
    // Without a delay each explosion starts its children while being added, so the whole tree
    // exists when this returns.
    blowUp(data, Point3F(0, 0, 0));
    // 1 + 2 + 4 + 8 + 16 explosions, the deepest starting none.
    EXPECT_EQ(membersOf<Explosion>(mConnection).size(), 31u);
    // Each of the 16 deepest explosions logs once, although it has two slots filled.
    EXPECT_EQ(log.containing("nested deeper than 4").size(), 16u);
    for (Explosion* explosion : membersOf<Explosion>(mConnection)) {
        EXPECT_LE(explosion->generation(), Explosion::MaxGeneration);
    }
}

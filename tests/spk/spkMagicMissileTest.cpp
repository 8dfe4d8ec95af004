// Magic missiles on the server's tick list: the datablock's validators, wiggle axes and
// stream, the launch direction, the flight (lifetime, drop and drag, acceleration, guidance,
// wiggle, terrain following), the collision ray and the report to the choreographer, and the
// ghost update of an ordinary missile, and a client missile's trails, splash and light.
#include "spk/spkChoreographer.h"
#include "spk/spkMagicMissile.h"
#include "spk/sparkworkPreferences.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/particleEmitter.h"
#include "game/shapeBase.h"
#include "game/splash.h"
#include "game/tickList.h"
#include "math/mathUtils.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/rayHitInfo.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "terrain/waterBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Hears the missile's impacts.
class ImpactRecorder : public spkChoreographer {
public:
    // Each call overwrites the stored position, normal and object, so they describe the latest
    // impact alone. The tests check that impacts is 1 before reading them, which also catches a
    // missile that reports its end twice.
    void impactNotify(const Point3F& position, const Point3F& normal,
                      SceneObject* object) override {
        ++impacts;
        lastPosition = position;
        lastNormal = normal;
        lastObject = object;
    }
    U32 impacts = 0;
    Point3F lastPosition;
    Point3F lastNormal;
    // Null is both the starting value and what a missile reports when it ends in the air, so a
    // null here means something only once impacts has been checked.
    SceneObject* lastObject = nullptr;
};

// A plane in the server container: a wall facing -x at x = offset, or the ground (type
// terrain) facing up at z = offset.
class Surface : public SceneObject {
public:
    // The type mask is what lets a ray cast by object type tell the ground from the wall. The box
    // reaches 1000 units each way, far beyond the flights of these tests, so the bounds never rule
    // the plane out and the exact hit is left to testRay.
    Surface(bool ground, F32 offset) : mGround(ground), mOffset(offset) {
        setTypeMask(ground ? TerrainObjectType : StaticObjectType);
        setObjBox(Box3F(Point3F(-1000, -1000, -1000), Point3F(1000, 1000, 1000)));
        recomputeWorldBox();
    }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        const F32 a = mGround ? start.z : start.x;
        const F32 b = mGround ? end.z : end.x;
        // Ends on the same side of the plane give a positive product and miss; an end exactly on
        // the plane gives zero and counts as a hit. The a == b test rejects a ray parallel to the
        // plane, even one lying in it, which would divide by zero below.
        if ((a - mOffset) * (b - mOffset) > 0.0f || a == b) {
            return false;
        }
        // The hit is stored as a fraction of the ray: with the wall at 1, a ray from 0.64 to 1.28
        // gives 0.36 / 0.64 = 0.5625.
        info->t = (mOffset - a) / (b - a);
        info->normal = mGround ? Point3F(0, 0, 1) : Point3F(-1, 0, 0);
        info->object = this;
        return true;
    }

private:
    bool mGround;
    F32 mOffset;
};

// Owns the datablock, the recorder, the surfaces and a record of the missiles. Missiles can delete
// themselves while a test runs, so each is remembered with its id, and the id decides at tear-down
// whether the pointer may still be used.
class spkMagicMissileTest : public testing::Test {
protected:
    void SetUp() override {
        // 1000 ms at 32 ms a tick is 31.25, kept as 31 whole ticks; the lifetime test counts on
        // that number.
        run("datablock spkMagicMissileData(Dart) { lifetime = 1000; };");
        mData = dynamic_cast<spkMagicMissileData*>(Sim::lookupObject("Dart"));
        ASSERT_NE(mData, nullptr);
    }
    // Missiles go before the datablocks they fly by, and the surfaces go last, when no missile is
    // left to cast a ray at them.
    void TearDown() override {
        for (spkMagicMissile* missile : mMissiles) {
            // The pointer serves only as a key here: it may belong to a missile that is already
            // deleted, so nothing is called on it until the id is found.
            if (Sim::lookupObjectById(mIds[missile])) {
                // The recorder is a member of the fixture and not a simulation object, so the
                // missile lets go of it before it is deleted.
                missile->setChoreographer(nullptr);
                missile->deleteSelf();
            }
        }
        // Wobbly and Copy exist only in some tests, so each name is looked up first. A datablock
        // given another name must be deleted by its own test.
        for (const char* name : {"Dart", "Wobbly", "Copy"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
        // Surfaces are plain heap objects that the container only links to, so they are unlinked
        // before delete to leave no dangling entry behind.
        for (Surface* surface : mSurfaces) {
            surface->removeFromWorld();
            delete surface;
        }
    }

    // A missile at the origin flying along direction at speed, launched without a caster: its
    // initial velocity is its flight.
    spkMagicMissile* fly(const Point3F& direction, F32 speed,
                         spkMagicMissile::Creation creation = spkMagicMissile::ServerOnly,
                         spkMagicMissileData* data = nullptr) {
        spkMagicMissile* missile = new spkMagicMissile(creation);
        missile->setModStaticFields(true); // as for one made by script: its fields by name
        EXPECT_TRUE(missile->setDataBlock(data ? data : mData));
        EXPECT_TRUE(missile->addToSim());
        mMissiles.push_back(missile);
        mIds[missile] = missile->getId();
        missile->setChoreographer(&mRecorder);
        const Point3F v = direction * speed;
        // The velocity is set through script, as a mission would set the field, and must be in
        // place before launch reads it. std::to_string writes six decimals, so 0.6 x 10 arrives as
        // 6.000000.
        run(std::to_string(missile->getId()) + ".initialVelocity = \"" + std::to_string(v.x) +
            " " + std::to_string(v.y) + " " + std::to_string(v.z) + "\";");
        missile->launch(nullptr, nullptr);
        return missile;
    }
    void addSurface(bool ground, F32 offset) {
        Surface* surface = new Surface(ground, offset);
        Container::serverContainer().linkObject(surface);
        mSurfaces.push_back(surface);
    }
    static void serverTicks(U32 count) {
        for (U32 i = 0; i < count; ++i) {
            // The event queue moves first and by a single tick at a time, so that scheduled
            // deletions fall between the right ticks. One large step would run them before the
            // missile had flown.
            Sim::advanceBy(TickList::TickMs);
            TickList::server().advanceServerTime(TickList::TickMs, true);
        }
    }

    spkMagicMissileData* mData = nullptr;
    ImpactRecorder mRecorder;
    std::vector<spkMagicMissile*> mMissiles;
    std::map<spkMagicMissile*, SimObjectId> mIds;
    std::vector<Surface*> mSurfaces;
};

} // namespace

TEST_F(spkMagicMissileTest, FieldsAreHeldToTheirRangesAndMillisecondsBecomeTicks) {
    struct Case {
        const char* field;
        const char* value;
        const char* stored;
    };
    // Times are divided by 32 and then held to a range: 64 ms becomes 2, while 999999 ms would be
    // 31249 ticks and stops at 4095. trackDelay is already in ticks, so 20 stays 20.
    const Case cases[] = {
        {"lifetime", "1000", "31"},          {"lifetime", "999999", "4095"},
        {"accelDelay", "64", "2"},           {"hoverTime", "-32", "0"},
        {"precision", "150", "100"},         {"lightRadius", "0.5", "1"},
        {"muzzleVelocity", "0", "1"},        {"gravityMod", "2", "1"},
        {"trackDelay", "20", "20"},          {"ballisticCoefficient", "-1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The fields are written through script because that is the path that runs the validators.
        // What is read back is in ticks, so writing a lifetime's own value back would convert it a
        // second time.
        run(std::string("Dart.") + c.field + " = " + c.value + ";");
        EXPECT_EQ(run(std::string("return Dart.") + c.field + ";"), c.stored);
    }
    EXPECT_EQ(mData->collisionMask, 16385);
    // The preference is global, so it is changed only while Copy is being made and put back before
    // the check, which keeps a failure here from reaching other tests.
    gSparkworkPreferences.missileCollisionMask = 4;
    run("datablock spkMagicMissileData(Copy) { lifetime = 100; };");
    gSparkworkPreferences.missileCollisionMask = 16385;
    EXPECT_EQ(dynamic_cast<spkMagicMissileData*>(Sim::lookupObject("Copy"))->collisionMask, 4)
        << "new datablocks start from the preference";
}

TEST_F(spkMagicMissileTest, WiggleAxesComeInTriplesPaddedWithZeros) {
    // Tabs and spaces both separate numbers. The four numbers make one full triple, 0 0 1, and a
    // second that starts with 1 and is filled up to 1 0 0.
    run("datablock spkMagicMissileData(Wobbly) { wiggleAxis = \"0 0 1\t1\"; };");
    auto* wobbly = dynamic_cast<spkMagicMissileData*>(Sim::lookupObject("Wobbly"));
    ASSERT_NE(wobbly, nullptr);
    ASSERT_EQ(wobbly->wiggleAxisCount(), 2u);
    EXPECT_EQ(wobbly->wiggleAxes[0], Point3F(0, 0, 1));
    EXPECT_EQ(wobbly->wiggleAxes[1], Point3F(1, 0, 0));
    CapturedLog log;
    // Separators without a number make the datablock fail as a whole: it is never registered under
    // its name, and the reason is logged once.
    run("datablock spkMagicMissileData(Copy) { wiggleAxis = \" \t \"; };");
    EXPECT_EQ(Sim::lookupObject("Copy"), nullptr);
    EXPECT_EQ(log.containing("spkMagicMissileData(Copy) invalid wiggle axis string. No tokens "
                             "found")
                  .size(),
              1u);
}

TEST_F(spkMagicMissileTest, TheDatablockStreamLeavesTerrainFollowingToItsDefaults) {
    // The fields are set away from their defaults, so that a field the stream drops shows up as a
    // default in the copy. hoverTime is given as 320 ms and stored as 10 ticks.
    run("Dart.hasLight = true; Dart.lightRadius = 10; Dart.lightColor = \"1 0.5 0 0.25\";"
        "Dart.isGuided = true; Dart.precision = 40; Dart.trackDelay = 3;"
        "Dart.followTerrain = true; Dart.followTerrainHeight = 3;"
        "Dart.wiggleMagnitudes = \"0.1 0.2\"; Dart.wiggleSpeeds = \"5\";"
        "Dart.launchNode = \"muzzle\"; Dart.hoverTime = 320; Dart.collisionMask = 7;");
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    mData->packToStream(&out);
    spkMagicMissileData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    // The reader must use exactly as many bits as the writer produced; one bit of difference would
    // shift whatever follows the datablock in a real packet.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    // Ticks travel on the wire, so the copy holds 31 as it is and does not convert it again.
    EXPECT_EQ(copy.lifetime, 31);
    EXPECT_EQ(copy.collisionMask, 7);
    EXPECT_TRUE(copy.hasLight);
    // The radius and the colour are sent with reduced precision and are compared within a
    // tolerance, while the precision field below must come back exactly.
    EXPECT_NEAR(copy.lightRadius, 10.0f, 20.0f / 255.0f);
    EXPECT_NEAR(copy.lightColor.green, 0.5f, 1.0f / 127.0f);
    EXPECT_EQ(copy.lightColor.alpha, 1.0f) << "alpha is not sent";
    EXPECT_TRUE(copy.isGuided);
    EXPECT_EQ(copy.precision, 40.0f);
    EXPECT_EQ(copy.trackDelay, 3);
    // The sender had true and 3, yet the copy keeps false and 0.1: these two fields are not in the
    // stream, so a client cannot rely on them.
    EXPECT_FALSE(copy.followTerrain);
    EXPECT_EQ(copy.followTerrainHeight, 0.1f);
    ASSERT_EQ(copy.wiggleMagnitudes.size(), 2u);
    EXPECT_EQ(copy.wiggleMagnitudes[1], 0.2f);
    ASSERT_EQ(copy.wiggleSpeeds.size(), 1u);
    EXPECT_STREQ(copy.launchNode, "muzzle");
    EXPECT_EQ(copy.hoverTime, 10);
    EXPECT_EQ(copy.missileShapeScale, Point3F(1, 1, 1));
}

TEST_F(spkMagicMissileTest, ALaunchFollowsTheCastersForwardAxisOrTheStartingDirection) {
    ShapeBase caster;
    Matrix44F facing;
    mOrientationFromDirection(facing, Point3F(1, 0, 0)); // forward (y) along +x
    facing.setColumn(3, Point3F(5, 6, 7));
    caster.applyRenderTransform(facing);
    run("Dart.muzzleVelocity = 20;");
    spkMagicMissile* missile = new spkMagicMissile(spkMagicMissile::ServerOnly);
    ASSERT_TRUE(missile->setDataBlock(mData));
    ASSERT_TRUE(missile->addToSim());
    mMissiles.push_back(missile);
    mIds[missile] = missile->getId();
    // A zero direction counts as not set, so the launch falls back on the caster's forward axis:
    // muzzle velocity 20 along +x, starting from the caster's position at z = 7.
    missile->setStartingDirection(Point3F(0, 0, 0));
    missile->launch(&caster, nullptr);
    EXPECT_NEAR(missile->getVelocity().x, 20.0f, 1e-4f);
    EXPECT_NEAR(missile->getVelocity().y, 0.0f, 1e-4f);
    EXPECT_NEAR(missile->position().z, 7.0f, 1e-4f);
    // A direction and speed set on the missile win over the caster and the datablock: the second
    // launch goes straight up at 10, neither along +x nor at 20.
    run(std::to_string(missile->getId()) + ".setStartingVelocityVector(\"0 0 1\");" +
        std::to_string(missile->getId()) + ".setStartingVelocity(10);");
    missile->launch(&caster, nullptr);
    EXPECT_EQ(missile->getVelocity(), Point3F(0, 0, 10));
    missile->launch(nullptr, nullptr); // forgets the stack caster
}

TEST_F(spkMagicMissileTest, ALifetimeEndsTheFlightWithAnImpactAlongTheFlight) {
    // A speed of 10 covers 10 x 0.032 = 0.32 units a tick.
    spkMagicMissile* missile = fly(Point3F(0, 0, 1), 10.0f);
    const SimObjectId id = missile->getId();
    serverTicks(1);
    EXPECT_NEAR(missile->position().z, 0.32f, 1e-4f);
    serverTicks(29);
    EXPECT_FALSE(missile->isDone());
    serverTicks(1);
    EXPECT_TRUE(missile->isDone());
    EXPECT_EQ(missile->currentTick(), 31u);
    ASSERT_EQ(mRecorder.impacts, 1u);
    EXPECT_EQ(mRecorder.lastNormal, Point3F(0, 0, 1));
    EXPECT_EQ(mRecorder.lastObject, nullptr);
    // The tick that ends the flight does not move the missile any more: 30 moves of 0.32 give 9.6,
    // where 31 would give 9.92.
    EXPECT_NEAR(mRecorder.lastPosition.z, 9.6f, 1e-3f);
    // Fifteen ticks are 480 ms, just short of the 500 ms delay; the sixteenth makes 512 ms and the
    // deletion event runs.
    serverTicks(15);
    EXPECT_NE(Sim::lookupObjectById(id), nullptr);
    serverTicks(1);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << "500 ms after the end";
}

TEST_F(spkMagicMissileTest, BallisticAndAcceleratingFlightsChangeTheVelocityPerTick) {
    // In one tick drag takes 10 to 10 x (1 - 0.016) = 9.84, and half gravity adds 0.5 x 9.81 x
    // 0.032, about 0.157, downwards.
    run("Dart.isBallistic = true; Dart.gravityMod = 0.5; Dart.ballisticCoefficient = 0.5;");
    spkMagicMissile* falling = fly(Point3F(1, 0, 0), 10.0f);
    serverTicks(1);
    EXPECT_NEAR(falling->getVelocity().x, 10.0f * (1.0f - 0.5f * 0.032f), 1e-4f);
    EXPECT_NEAR(falling->getVelocity().z, -0.5f * 9.81f * 0.032f, 1e-4f);

    run("Dart.isBallistic = false; Dart.acceleration = 100; Dart.accelDelay = 64;"
        "Dart.accelLifetime = 96;");
    spkMagicMissile* rocket = fly(Point3F(1, 0, 0), 10.0f);
    // The delay of 64 ms is two ticks and the acceleration lasts 96 ms, three ticks. Each of those
    // adds 100 x 0.032 = 3.2, so the speed climbs on ticks 3, 4 and 5 and then stays at 19.6.
    const F32 expected[] = {10.0f, 10.0f, 13.2f, 16.4f, 19.6f, 19.6f};
    for (U32 tick = 0; tick < 6; ++tick) {
        SCOPED_TRACE(tick + 1);
        serverTicks(1);
        EXPECT_NEAR(rocket->getVelocity().x, expected[tick], 1e-3f);
    }
}

TEST_F(spkMagicMissileTest, GuidanceRampsInOverSixteenTicksAndGrowsNearTheTarget) {
    SceneObject target;
    Matrix44F at;
    at.setColumn(3, Point3F(0, 50, 0));
    target.applyRenderTransform(at);
    run("Dart.isGuided = true; Dart.precision = 50; Dart.trackDelay = 0;");
    spkMagicMissile* missile = new spkMagicMissile(spkMagicMissile::ServerOnly);
    missile->setModStaticFields(true);
    ASSERT_TRUE(missile->setDataBlock(mData));
    ASSERT_TRUE(missile->addToSim());
    mMissiles.push_back(missile);
    mIds[missile] = missile->getId();
    run(std::to_string(missile->getId()) + ".initialVelocity = \"10 0 0\";");
    missile->launch(nullptr, &target);
    serverTicks(1);
    // N = 50 x 1/16 of the way toward +y.
    const F32 n = 50.0f / 16.0f;
    // With n = 3.125 the new direction is 96.875 parts old course and 3.125 parts target. It is
    // scaled back to the old speed, giving about 9.995 along x and 0.322 along y.
    const F32 length = std::sqrt(n * n + (100 - n) * (100 - n));
    EXPECT_NEAR(missile->getVelocity().x, 10.0f * (100 - n) / length, 1e-3f);
    EXPECT_NEAR(missile->getVelocity().y, 10.0f * n / length, 1e-3f);
    EXPECT_NEAR(missile->getVelocity().length(), 10.0f, 1e-3f) << "speed is kept";
    EXPECT_EQ(missile->proximityBoost(), 0.0f);
    // The target is on this function's stack while the missile lives on until tear-down, so a
    // launch without a target makes it let go in time.
    missile->launch(nullptr, nullptr);
}

TEST_F(spkMagicMissileTest, OnlyWigglesWithAnAxisMagnitudeAndSpeedTurnTheVelocity) {
    // The axes are 0 0 1 and 1 0 0, with two magnitudes but a single speed. Only the first axis
    // has its full set, so the second must do nothing.
    run("datablock spkMagicMissileData(Wobbly) { wiggleAxis = \"0 0 1 1\";"
        "  wiggleMagnitudes = \"0.5 0.5\"; wiggleSpeeds = \"10\"; };");
    auto* wobbly = dynamic_cast<spkMagicMissileData*>(Sim::lookupObject("Wobbly"));
    ASSERT_NE(wobbly, nullptr);
    spkMagicMissile* missile = fly(Point3F(1, 0, 0), 10.0f, spkMagicMissile::ServerOnly, wobbly);
    serverTicks(1);
    // The angle is 0.5 x sin(0.32), about 0.157 radians, which turns a speed of 10 into about 1.57
    // sideways. The check takes the absolute value, so it leaves the side of the first swing open.
    const F32 angle = 0.5f * std::sin(10.0f * 0.032f);
    EXPECT_NEAR(std::fabs(missile->getVelocity().y), 10.0f * std::sin(angle), 1e-3f);
    EXPECT_NEAR(missile->getVelocity().z, 0.0f, 1e-5f) << "the x axis has no speed";
}

TEST_F(spkMagicMissileTest, TerrainFollowingKeepsTheMissileAboveTheGround) {
    addSurface(true, 0.0f);
    // The requested height of 0.01 acts as 0.05, the lowest the missile will follow. The adjust
    // rate of 20 allows 20 x 0.032 = 0.64 of climb a tick.
    run("Dart.followTerrain = true; Dart.followTerrainHeight = 0.01;"
        "Dart.followTerrainAdjustRate = 20;");
    spkMagicMissile* missile = fly(Point3F(1, 0, 0), 10.0f);
    // From z = 0 at launch the missile rises toward 0.05 at 0.64 a tick without passing it.
    serverTicks(1);
    EXPECT_NEAR(missile->position().z, 0.05f, 1e-4f);
    run("Dart.followTerrainHeight = 2;");
    serverTicks(1);
    EXPECT_NEAR(missile->position().z, 0.69f, 1e-4f);
    // From 0.69 the climb goes 1.33, 1.97 and then 2.0, where the last step is cut short; the
    // remaining ticks show that the height holds.
    serverTicks(5);
    EXPECT_NEAR(missile->position().z, 2.0f, 1e-4f);
}

TEST_F(spkMagicMissileTest, TheServerMissileStopsAtWhatItHitsAndReportsIt) {
    addSurface(false, 1.0f);
    spkMagicMissile* missile = fly(Point3F(1, 0, 0), 20.0f);
    const SimObjectId id = missile->getId();
    serverTicks(1);
    EXPECT_FALSE(missile->isDone());
    serverTicks(1); // 0.64 to 1.28 crosses the wall at x = 1
    EXPECT_TRUE(missile->isDone());
    ASSERT_EQ(mRecorder.impacts, 1u);
    EXPECT_NEAR(mRecorder.lastPosition.x, 1.0f, 1e-4f);
    EXPECT_EQ(mRecorder.lastNormal, Point3F(-1, 0, 0));
    EXPECT_EQ(mRecorder.lastObject, mSurfaces[0]);
    // The missile is moved back to the hit point and stopped, so that it does not rest at 1.28
    // behind the wall.
    EXPECT_NEAR(missile->position().x, 1.0f, 1e-4f);
    EXPECT_EQ(missile->getVelocity(), Point3F(0, 0, 0));
    serverTicks(16);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
}

TEST_F(spkMagicMissileTest, AMissileWithoutChoreographerThatHitsIsDeletedToo) {
    addSurface(false, 1.0f);
    spkMagicMissile* missile = fly(Point3F(1, 0, 0), 20.0f);
    // fly always attaches the recorder, so it is taken off again after the launch. The deletion
    // must not depend on there being someone to report to.
    missile->setChoreographer(nullptr);
    const SimObjectId id = missile->getId();
    serverTicks(2);
    EXPECT_TRUE(missile->isDone());
    serverTicks(16);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
}

TEST_F(spkMagicMissileTest, CreationDecidesHowTheMissileIsShared) {
    struct Case {
        spkMagicMissile::Creation creation;
        bool ghostable, scopeAlways, ghost;
    };
    const Case cases[] = {{spkMagicMissile::Networked, true, true, false},
                          {spkMagicMissile::ServerOnly, false, false, false},
                          {spkMagicMissile::ClientOnly, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(U32(c.creation));
        // These missiles are never added to the simulation, so the flags checked here come from
        // the constructor alone.
        spkMagicMissile missile(c.creation);
        EXPECT_EQ(missile.isGhostable(), c.ghostable);
        EXPECT_EQ(missile.isScopeAlways(), c.scopeAlways);
        EXPECT_EQ(missile.isGhost(), c.ghost);
        EXPECT_NE(missile.getTypeMask() & ProjectileObjectType, 0u);
    }
}

TEST_F(spkMagicMissileTest, TheGhostUpdateCarriesTheFlightAndTheEnd) {
    spkMagicMissile* server = fly(Point3F(0.6f, 0.8f, 0), 10.0f, spkMagicMissile::Networked);
    serverTicks(3);
    U8 buffer[BitStream::PacketSizeBytes] = {};
    BitStream out(buffer, sizeof(buffer));
    // A full mask asks for the whole state. The returned bits are what has to be sent again later,
    // here the initial update, since the choreographer could not be named to the receiver.
    const U32 retry = server->packUpdate(nullptr, ~0u, &out);
    EXPECT_NE(retry & GameBase::InitialUpdateMask, 0u)
        << "the choreographer has no ghost on this connection yet";
    spkMagicMissile ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mData));
    BitStream in(buffer, sizeof(buffer));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(ghost.currentTick(), 3u);
    // Three ticks of 0.32 along (0.6, 0.8) put the server's missile at about (0.576, 0.768).
    // Position and speed may differ a little after the trip, the tick count may not.
    EXPECT_NEAR(ghost.position().x, server->position().x, 0.01f);
    EXPECT_NEAR(ghost.position().y, server->position().y, 0.01f);
    EXPECT_NEAR(ghost.getVelocity().length(), 10.0f, 1.0f / 32.0f);
    EXPECT_EQ(ghost.choreographer(), nullptr);
    EXPECT_FALSE(ghost.isDone()) << "the done block carries the server's state";
}

// The trail runs through the emitter of its side of the water and splashes where it crosses
// the surface; the light takes its water colour under water.
TEST_F(spkMagicMissileTest, AClientMissileTrailsSplashesAndLightsByTheWater) {
    // Splashes are client objects of the connection to the server.
    NetConnection* toServer = new NetConnection;
    toServer->setConnectionFlag(NetConnection::ConnectionToServer, true);
    ASSERT_TRUE(toServer->addToSim());
    NetConnection::setConnectionToServer(toServer);
    // Client water over x, y in [-16, 16], its surface at z = -5.
    WaterBlock water;
    water.setNetFlags(NetObject::IsGhost);
    water.assignFieldByName("liquidType", "Water");
    water.setScale(Point3F(32, 32, 5));
    Matrix44F at;
    at.setColumn(3, Point3F(-16, -16, -10));
    water.setTransform(at);
    ASSERT_TRUE(water.addToSim());
    // Each datablock names ones defined before it: emitters need the particle, the missile needs
    // emitters and splash. The clean-up at the end deletes them in the reverse order.
    run("datablock ParticleData(DartDust) { lifetimeMS = 5000; };"
        "datablock ParticleEmitterData(DartTrail) { particles = \"DartDust\";"
        " ejectionPeriodMS = 10; };"
        "datablock ParticleEmitterData(DartBubbles) { particles = \"DartDust\";"
        " ejectionPeriodMS = 10; };"
        "datablock SplashData(DartSplash) { category = \"test\"; };"
        "datablock spkMagicMissileData(WetDart) { lifetime = 1000;"
        " particleEmitter = DartTrail; particleWaterEmitter = DartBubbles; splash = DartSplash;"
        " hasLight = true; lightRadius = 3; lightColor = \"1 0 0 1\";"
        " hasWaterLight = true; waterLightColor = \"0 0 1 1\"; };");
    auto* data = dynamic_cast<spkMagicMissileData*>(Sim::lookupObject("WetDart"));
    ASSERT_NE(data, nullptr);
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
    // Anything but exactly one light gives a colour of zeros, so comparing the colour also checks
    // that the missile registers a single light.
    auto lightColor = [](spkMagicMissile* missile) {
        LightManager manager;
        missile->registerLights(&manager, false);
        ::Vector<LightDescription*> lights;
        manager.getLights(lights);
        return lights.size() == 1 ? lights[0]->color : ColorF(0, 0, 0, 0);
    };
    // 3.2 units a tick straight down: the second tick crosses the surface.
    spkMagicMissile* missile = fly(Point3F(0, 0, -1), 100.0f, spkMagicMissile::ClientOnly, data);
    ASSERT_NE(missile->airEmitter(), nullptr);
    ASSERT_NE(missile->waterEmitter(), nullptr);
    // The missile is a client object, so it is ticked by hand; the server's tick list would not
    // reach it. This tick ends at z = -3.2, still above the water, and the next at -6.4.
    missile->tick(nullptr);
    EXPECT_GT(missile->airEmitter()->particleCount(), 0u);
    EXPECT_EQ(missile->waterEmitter()->particleCount(), 0u);
    EXPECT_TRUE(splashes().empty());
    missile->blendTicks(0.0f);
    EXPECT_EQ(lightColor(missile), ColorF(1, 0, 0, 1));
    missile->tick(nullptr);
    EXPECT_GT(missile->waterEmitter()->particleCount(), 0u);
    const std::vector<Splash*> made = splashes();
    ASSERT_EQ(made.size(), 1u);
    // The splash belongs at the surface, at -5, and not at the missile's own position after the
    // tick.
    EXPECT_NEAR(made[0]->initialPosition().z, -5.0f, 1e-3f);
    missile->blendTicks(0.0f);
    EXPECT_EQ(lightColor(missile), ColorF(0, 0, 1, 1));
    // The emitters outlive the missile while their particles last; they go first here, as
    // the particles' datablocks go after them.
    SimObjectPtr<ParticleEmitter> emitters[2] = {missile->airEmitter(), missile->waterEmitter()};
    missile->deleteSelf();
    for (SimObjectPtr<ParticleEmitter>& emitter : emitters) {
        ASSERT_TRUE(emitter);
        emitter->deleteSelf();
    }
    for (Splash* splash : made) {
        splash->deleteSelf();
    }
    // The water is a local variable, so it is only taken out of the simulation; deleteSelf is for
    // the heap objects such as the connection.
    water.removeFromSim();
    NetConnection::setConnectionToServer(nullptr);
    toServer->deleteSelf();
    for (const char* name : {"WetDart", "DartSplash", "DartBubbles", "DartTrail", "DartDust"}) {
        Sim::lookupObject(name)->deleteSelf();
    }
}

// DebrisData and Debris: the repair of datablock values, the stream, the launch rolled at
// add, the flight with its bounces off client surfaces, the end-of-bounce behaviours, the
// trail emitters, the fade and the script method.
#include "game/debris.h"

#include "support/capturedLog.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "game/explosion.h"
#include "game/gameConnection.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "groundSurface.h"
#include "shapeBaseTestSupport.h"
#include "sim/objectTypes.h"
#include "support/scriptRun.h"
#include "support/simLookup.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// These tests declare debris datablocks through script, launch pieces by hand and step them with
// direct calls to advanceFrame or tick, so no game loop runs. declareDebris uses the one name
// TestDebris, which is why a loop over several bodies deletes the block before the next case. The
// fixture puts a registered connection in place first, because a piece cannot be added without one
// and joins its group. The part fixture adds a broken-up shape whose parts pass to the pieces.
// Random launch values are checked by range over many launches, the rest against numbers worked
// out from the datablock.
DebrisData* declareDebris(const std::string& body) {
    run("datablock DebrisData(TestDebris) { category = \"test\";" + body + "};");
    return asDebrisData(Sim::lookupObject("TestDebris"));
}

// Deleting the connection in TearDown also deletes pieces still in its group, so they are gone
// before the datablocks they use.
class DebrisTest : public testing::Test {
protected:
    void SetUp() override {
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        // Debris refuses to register while no connection to the server is set, so this has to come
        // before the first launch.
        NetConnection::setConnectionToServer(mConnection);
    }

    void TearDown() override {
        // Cleared first, so that nothing reached through this pointer is a connection already
        // being deleted.
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        // Many tests declare only some of these names or have deleted them already, so deleteNamed
        // must accept a name that finds nothing. The emitter goes before the particle it refers
        // to.
        for (const char* name : {"TestDebris", "TrailEmitter", "TrailParticle", "Boom"}) {
            deleteNamed(name);
        }
    }

    // A registered piece at position with the launch velocity.
    Debris* launch(DebrisData* data, const Point3F& position, const Point3F& velocity) {
        // Datablock, position and velocity must be set before addToSim, because adding works out
        // the launch speed from them. The checks are EXPECT because gtest's ASSERT macros cannot
        // be used in a function that returns a value. The caller deletes the piece or leaves it to
        // the connection.
        Debris* piece = new Debris;
        EXPECT_TRUE(piece->setDataBlock(data));
        piece->setPositionVelocity(position, velocity);
        EXPECT_TRUE(piece->addToSim());
        return piece;
    }

    // TearDown calls deleteSelf on this, so a test that deletes the connection must put a
    // registered one in its place.
    GameConnection* mConnection = nullptr;
};

} // namespace

// Each body is registered, its warnings are counted and the repaired field is read back through
// script. No connection is needed, since only the datablock is added.
TEST(DebrisDataRegistration, RepairsValuesOutOfRangeWithAWarning) {
    struct Case {
        const char* body;
        const char* warning; // empty: none
        const char* field;
        const char* value;
    };
    // Repairs differ by field. A velocityVariance of 2 over a velocity of 1 is cut to 1, but a
    // lifetimeVariance of 3 over a lifetime of 2 drops to 0. A minSpinSpeed of 20 or -20000 with a
    // maximum of 10 becomes 9, one below the maximum.
    const Case cases[] = {
        {"", "", "lifetime", "3"},
        {"velocity = 1; velocityVariance = 2;", "velocityVariance invalid", "velocityVariance",
         "1"},
        {"friction = 11;", "friction invalid", "friction", "0.2"},
        {"elasticity = -11;", "elasticity invalid", "elasticity", "0.2"},
        {"lifetime = 1001;", "lifetime invalid", "lifetime", "3"},
        {"lifetime = 2; lifetimeVariance = 3;", "lifetimeVariance invalid", "lifetimeVariance",
         "0"},
        {"numBounces = -1;", "numBounces invalid", "numBounces", "3"},
        {"numBounces = 10001;", "numBounces invalid", "numBounces", "3"},
        {"numBounces = 2; bounceVariance = 3;", "bounceVariance invalid", "bounceVariance", "0"},
        {"minSpinSpeed = 20; maxSpinSpeed = 10;", "minSpinSpeed invalid", "minSpinSpeed", "9"},
        {"minSpinSpeed = -20000; maxSpinSpeed = 10;", "minSpinSpeed invalid", "minSpinSpeed", "9"},
        {"maxSpinSpeed = 20000;", "maxSpinSpeed invalid", "maxSpinSpeed", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Opened before the declaration, because the warning is logged while the block registers.
        // A new log for each case keeps earlier warnings out of the count.
        CapturedLog log;
        ASSERT_NE(declareDebris(c.body), nullptr);
        const std::vector<CapturedLog::Line> warnings = log.containing("DebrisData(");
        if (c.warning[0]) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(
                warnings[0].text.find(std::string("DebrisData(TestDebris)::onAdd: ") + c.warning),
                std::string::npos)
                << warnings[0].text;
        } else {
            EXPECT_TRUE(warnings.empty());
        }
        EXPECT_EQ(run(std::string("return TestDebris.") + c.field + ";"), c.value);
        // Removed so that the next case builds a new block from the defaults instead of meeting
        // this one under the same name.
        deleteNamed("TestDebris");
    }
}

// The block is packed once and read twice: into an object that never registers, which shows the
// raw ids, and into one that does, which shows them resolved. The particle is declared before the
// emitter that names it.
TEST(DebrisDataStream, EveryFieldArrivesAndIdsWaitForOnAdd) {
    run("datablock ParticleData(TrailParticle) { lifetimeMS = 500; };");
    run("datablock ParticleEmitterData(TrailEmitter) { particles = \"TrailParticle\"; };");
    run("datablock ExplosionData(Boom) { category = \"test\"; };");
    DebrisData* sent = declareDebris(
        "elasticity = 0.5; friction = 0.25; numBounces = 4; bounceVariance = 2;"
        "minSpinSpeed = -5; maxSpinSpeed = 7; render2D = true; explodeOnMaxBounce = true;"
        "staticOnMaxBounce = true; snapOnMaxBounce = true; lifetime = 6; lifetimeVariance = 1;"
        "velocity = 9; velocityVariance = 3; fade = false; useRadiusMass = true;"
        "baseRadius = 2.5; gravModifier = 0.5; terminalVelocity = 20; ignoreWater = false;"
        "texture = \"art/spark\"; shapeFile = \"art/bolt.dts\";"
        "emitters[1] = TrailEmitter; explosion = Boom;");
    ASSERT_NE(sent, nullptr);
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent->packToStream(&out);
    // The reader must stop on this same bit. A field skipped or read with another width would
    // shift the end even if the values checked below happened to match.
    const U32 bits = out.getBitPosition();
    DebrisData got;
    BitStream in(buffer, sizeof(buffer));
    got.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(in.getBitPosition(), bits);

    // Exact comparison works here because 0.5, 0.25 and 2.5 have exact binary forms, so the script
    // text adds no rounding.
    EXPECT_EQ(got.elasticity, 0.5f);
    EXPECT_EQ(got.friction, 0.25f);
    EXPECT_EQ(got.numBounces, 4);
    EXPECT_EQ(got.bounceVariance, 2);
    EXPECT_EQ(got.minSpinSpeed, -5.0f);
    EXPECT_EQ(got.maxSpinSpeed, 7.0f);
    EXPECT_TRUE(got.render2D && got.explodeOnMaxBounce && got.staticOnMaxBounce &&
                got.snapOnMaxBounce && got.useRadiusMass);
    // These two are set to false among flags set to true, so a flag read out of its place shows
    // up.
    EXPECT_FALSE(got.fade || got.ignoreWater);
    EXPECT_EQ(got.lifetime, 6.0f);
    EXPECT_EQ(got.lifetimeVariance, 1.0f);
    EXPECT_EQ(got.velocity, 9.0f);
    EXPECT_EQ(got.velocityVariance, 3.0f);
    EXPECT_EQ(got.baseRadius, 2.5f);
    EXPECT_EQ(got.gravModifier, 0.5f);
    EXPECT_EQ(got.terminalVelocity, 20.0f);
    EXPECT_STREQ(got.texture, "art/spark");
    // Compared with the sender's field rather than the literal, so the test holds whatever form
    // the path took when it was declared.
    EXPECT_STREQ(got.shapeFile, sent->shapeFile);
    // Slot 0 was left unset and arrives as id 0, so the emitter in slot 1 keeps its slot instead
    // of moving down.
    EXPECT_EQ(got.emitterIds[0], 0u);
    EXPECT_EQ(got.emitterIds[1], Sim::lookupObject("TrailEmitter")->getId());
    EXPECT_EQ(got.explosionId, Sim::lookupObject("Boom")->getId());
    // Still null although the id arrived: unpacking stores ids only, and this object is never
    // registered.
    EXPECT_EQ(got.emitters[1], nullptr);

    // A received block resolves its ids when it registers; one naming nothing logs.
    DebrisData* received = new DebrisData;
    BitStream again(buffer, sizeof(buffer));
    received->unpackFromStream(&again);
    // 4000 is 0xfa0, the number expected in the log, and no object has that id.
    received->emitterIds[0] = 4000;
    CapturedLog log;
    // An id that finds nothing does not fail registration; the emitter stays null and one line is
    // logged.
    ASSERT_TRUE(received->addToSim());
    EXPECT_EQ(received->emitters[1], asParticleEmitterData(Sim::lookupObject("TrailEmitter")));
    EXPECT_EQ(received->emitters[0], nullptr);
    EXPECT_EQ(received->explosion, asExplosionData(Sim::lookupObject("Boom")));
    EXPECT_EQ(log.containing("bad datablockId(emitter): 0xfa0").size(), 1u);
    received->deleteSelf();
    for (const char* name : {"TestDebris", "TrailEmitter", "TrailParticle", "Boom"}) {
        deleteNamed(name);
    }
}

// Both calls use the same missing file. With true as first argument the preload succeeds
// regardless, and with false it fails and writes its reason into the buffer.
TEST(DebrisDataPreload, AMissingShapeFailsTheClientPreloadOnly) {
    DebrisData data;
    data.shapeFile = "nowhere/missing.dts";
    char error[256] = {};
    EXPECT_TRUE(data.preloadResources(true, error, sizeof(error)));
    EXPECT_FALSE(data.preloadResources(false, error, sizeof(error)));
    EXPECT_STREQ(error, "DebrisData::load: Couldn't load shape \"nowhere/missing.dts\"");
}

TEST_F(DebrisTest, AddNeedsAConnectionToTheServer) {
    DebrisData* data = declareDebris("");
    NetConnection::setConnectionToServer(nullptr);
    Debris* piece = new Debris;
    ASSERT_TRUE(piece->setDataBlock(data));
    EXPECT_FALSE(piece->addToSim());
    // Registration failed, so the simulation does not hold the piece and the test deletes it
    // directly instead of through deleteSelf.
    delete piece;
}

TEST_F(DebrisTest, ANewPieceJoinsTheClientWorldAndTheConnectionsGroup) {
    Debris* piece = launch(declareDebris(""), Point3F(1, 2, 3), Point3F(0, 0, 1));
    EXPECT_TRUE(piece->getTypeMask() & DebrisObjectType);
    EXPECT_EQ(piece->getContainer(), &Container::clientContainer());
    EXPECT_EQ(piece->getGroup(), mConnection);
    EXPECT_FALSE(piece->isGhostable());
    // This box and the radius of 0.2 belong to a piece with neither shape nor part; a part
    // replaces both.
    EXPECT_EQ(piece->getObjBox().min, Point3F(-1, -1, -1));
    EXPECT_EQ(piece->radius(), 0.2f);
    // Deleted with the connection.
    SimObjectPtr<Debris> held = piece;
    mConnection->deleteSelf();
    // The old connection is gone, and TearDown will delete whatever this member points to.
    mConnection = new GameConnection;
    ASSERT_TRUE(mConnection->addToSim());
    EXPECT_FALSE(held);
}

// Two bounces with variance 1 give 1, 2 or 3. A lifetime of 3 with variance 1 is held to 0 up to
// but not including 4, a range that reaches further below the base value than above it.
TEST_F(DebrisTest, VariancesSpreadBouncesAndLifetime) {
    DebrisData* data = declareDebris("numBounces = 2; bounceVariance = 1; lifetime = 3;"
                                     "lifetimeVariance = 1;");
    // Indexed by the bounce count, so the ASSERT checks on 1 to 3 must come before the write. Over
    // 200 launches, a value that is about as likely as the others is practically certain to turn
    // up.
    bool seenBounces[4] = {};
    for (U32 i = 0; i < 200; ++i) {
        Debris* piece = launch(data, Point3F(0, 0, 10), Point3F(0, 0, 0));
        ASSERT_GE(piece->bouncesLeft(), 1);
        ASSERT_LE(piece->bouncesLeft(), 3);
        seenBounces[piece->bouncesLeft()] = true;
        EXPECT_GE(piece->lifetime(), 0.0f);
        EXPECT_LT(piece->lifetime(), 4.0f);
        piece->deleteSelf();
    }
    EXPECT_TRUE(seenBounces[1] && seenBounces[2] && seenBounces[3]);
}

TEST_F(DebrisTest, APieceBornDeadGoesInItsFirstTick) {
    // Lifetime 3 with variance 2 starts between -3 and 5.
    DebrisData* data = declareDebris("lifetime = 3; lifetimeVariance = 2;");
    bool sawNegative = false;
    for (U32 i = 0; i < 200 && !sawNegative; ++i) {
        SimObjectPtr<Debris> piece = launch(data, Point3F(0, 0, 10), Point3F(0, 0, 0));
        // This roll came out alive, so the piece is dropped and another launched until one starts
        // at zero or below.
        if (piece->lifetime() > 0.0f) {
            piece->deleteSelf();
            continue;
        }
        sawNegative = true;
        // The piece deletes itself inside this call, which is why it is held by a SimObjectPtr
        // that turns null; a plain pointer would dangle.
        piece->tick(nullptr);
        EXPECT_FALSE(piece);
    }
    EXPECT_TRUE(sawNegative);
}

// A datablock velocity of 0 leaves the given vector alone. Otherwise only its direction counts:
// (3, 0, 4) has length 5, so a speed of 10 gives (6, 0, 8).
TEST_F(DebrisTest, LaunchSpeedComesFromTheDatablockOrFromCreation) {
    struct Case {
        const char* body;
        Point3F given;
        Point3F expected;
    };
    const Case cases[] = {
        {"velocity = 0;", Point3F(3, 0, 4), Point3F(3, 0, 4)},
        {"velocity = 10;", Point3F(3, 0, 4), Point3F(6, 0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Debris* piece = launch(declareDebris(c.body), Point3F(0, 0, 10), c.given);
        const Point3F v = piece->getVelocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
        piece->deleteSelf();
        deleteNamed("TestDebris");
    }
}

TEST_F(DebrisTest, TerminalVelocityCapsTheSpeedWithoutGravity) {
    Debris* piece =
        launch(declareDebris("terminalVelocity = 5;"), Point3F(0, 0, 100), Point3F(0, 0, -6));
    // The speed of 6 is over the limit, so it is cut to 5 with no gravity added. The cap comes
    // before the move: 5 for 0.1 seconds takes the piece from 100 to 99.5.
    piece->advanceFrame(0.1f);
    EXPECT_FLOAT_EQ(piece->getVelocity().z, -5.0f);
    EXPECT_NEAR(piece->getPosition().z, 99.5f, 1e-4f);
    // At the limit gravity adds again.
    piece->advanceFrame(0.1f);
    // Gravity adds 9.81 * 0.1 = 0.981. The limit is compared before gravity is added, so a frame
    // can end above it.
    EXPECT_NEAR(piece->getVelocity().z, -5.0f - 0.981f, 1e-4f);
    piece->deleteSelf();
}

TEST_F(DebrisTest, FadeUsesTheLastSecondOfLife) {
    Debris* faded =
        launch(declareDebris("lifetime = 0.75; fade = true;"), Point3F(0, 0, 50), Point3F(0, 0, 0));
    // 0.75 less 0.5 leaves 0.25 seconds, and below one second the alpha equals the time left.
    faded->advanceFrame(0.5f);
    EXPECT_FLOAT_EQ(faded->drawAlpha(), 0.25f);
    faded->deleteSelf();
    deleteNamed("TestDebris");
    Debris* steady = launch(declareDebris("lifetime = 5;"), Point3F(0, 0, 50), Point3F(0, 0, 0));
    EXPECT_EQ(steady->drawAlpha(), 1.0f);
    steady->deleteSelf();
}

// Falling at 10, the piece would cover 1 in the frame and starts only 0.5 up, so it hits the
// ground. Elasticity 0.5 without friction turns -10 into 5, and gravModifier 0 keeps gravity out
// of the result.
TEST_F(DebrisTest, ABounceReflectsAndScalesBySpeedAndSpin) {
    GroundSurface ground(TerrainObjectType, 0, 0.0f);
    Debris* piece = launch(declareDebris("elasticity = 0.5; friction = 0; numBounces = 5;"
                                         "minSpinSpeed = 100; maxSpinSpeed = 100;"
                                         "gravModifier = 0;"),
                           Point3F(0, 0, 0.5f), Point3F(0, 0, -10));
    // Read from the piece before the bounce, so the halving is measured against the spin it really
    // got at launch.
    const Point3F spin = piece->spinSpeeds();
    const S32 bounces = piece->bouncesLeft();
    piece->advanceFrame(0.1f);
    EXPECT_NEAR(piece->getVelocity().z, 5.0f, 1e-4f);
    EXPECT_EQ(piece->bouncesLeft(), bounces - 1);
    EXPECT_NEAR(piece->spinSpeeds().x, spin.x * 0.5f, 1e-3f);
    EXPECT_NEAR(piece->spinSpeeds().z, spin.z * 0.5f, 1e-3f);
    EXPECT_GT(piece->getPosition().z, 0.0f);
    piece->deleteSelf();
}

TEST_F(DebrisTest, WaterStopsOnlyPiecesThatDoNotIgnoreIt) {
    GroundSurface water(WaterObjectType, 0, 0.0f);
    struct Case {
        const char* body;
        bool bounces;
    };
    const Case cases[] = {{"ignoreWater = true; gravModifier = 0;", false},
                          {"ignoreWater = false; gravModifier = 0;", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Debris* piece = launch(declareDebris(c.body), Point3F(0, 0, 0.5f), Point3F(0, 0, -10));
        piece->advanceFrame(0.1f);
        // With gravity off, only a bounce can turn the fall upward, so the sign alone tells
        // whether the water was hit.
        EXPECT_EQ(piece->getVelocity().z > 0.0f, c.bounces);
        piece->deleteSelf();
        deleteNamed("TestDebris");
    }
}

TEST_F(DebrisTest, SpentBouncesStopExplodeOrKeepBouncing) {
    GroundSurface ground(TerrainObjectType, 0, 0.0f);
    run("datablock ExplosionData(Boom) { category = \"test\"; };");
    struct Case {
        const char* body;
        bool isStatic;
        bool explodes;
    };
    const Case cases[] = {
        {"", false, false},
        {"staticOnMaxBounce = true;", true, false},
        {"explodeOnMaxBounce = true; explosion = Boom;", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        DebrisData* data = declareDebris(std::string("numBounces = 1; elasticity = 1;"
                                                     "friction = 0; gravModifier = 0;") +
                                         c.body);
        Debris* piece = launch(data, Point3F(0, 0, 0.5f), Point3F(0, 0, -10));
        // Taken after the launch, so the piece itself is counted and only an explosion could raise
        // the number.
        const U32 explosionsBefore = mConnection->size();
        piece->advanceFrame(0.1f);
        EXPECT_EQ(piece->bouncesLeft(), 0);
        EXPECT_EQ(piece->isStatic(), c.isStatic);
        // Exploding sets the lifetime to zero but does not delete the piece inside advanceFrame,
        // so its position can still be compared below.
        EXPECT_EQ(piece->lifetime() == 0.0f, c.explodes);
        if (c.explodes) {
            Explosion* explosion = nullptr;
            // The explosion is not returned by any call; it joins the connection's group like the
            // pieces do and is searched for there.
            for (SimObject* member : *mConnection) {
                if (Explosion* found = dynamic_cast<Explosion*>(member)) {
                    explosion = found;
                }
            }
            ASSERT_NE(explosion, nullptr);
            EXPECT_EQ(explosion->explosionData(), asExplosionData(Sim::lookupObject("Boom")));
            EXPECT_EQ(explosion->getPosition(), piece->getPosition());
            explosion->deleteSelf();
        } else {
            EXPECT_EQ(mConnection->size(), explosionsBefore);
        }
        if (!c.isStatic && !c.explodes) {
            // Bounces on, below zero.
            piece->setPositionVelocity(Point3F(0, 0, 0.5f), Point3F(0, 0, -10));
            piece->advanceFrame(0.1f);
            // The count runs 1, 0, -1: with no end behaviour set, a spent count does not stop the
            // bouncing.
            EXPECT_EQ(piece->bouncesLeft(), -1);
        }
        piece->deleteSelf();
        deleteNamed("TestDebris");
    }
}

TEST_F(DebrisTest, TrailEmittersFollowThePieceAndGoWithIt) {
    run("datablock ParticleData(TrailParticle) { lifetimeMS = 5000; };");
    run("datablock ParticleEmitterData(TrailEmitter) { particles = \"TrailParticle\";"
        "ejectionPeriodMS = 10; };");
    Debris* piece = launch(declareDebris("emitters[0] = TrailEmitter; emitters[1] = TrailEmitter;"),
                           Point3F(0, 0, 10), Point3F(1, 0, 0));
    // Held by SimObjectPtr so that the checks after the piece is deleted see null instead of a
    // dangling pointer.
    SimObjectPtr<ParticleEmitter> first = piece->emitter(0);
    SimObjectPtr<ParticleEmitter> second = piece->emitter(1);
    ASSERT_TRUE(first && second);
    // A frame of 50 ms with an ejection period of 10 ms leaves room for several particles, and at
    // 5000 ms of life none expires before it is counted.
    piece->advanceFrame(0.05f);
    EXPECT_GT(first->particleCount(), 0u);
    EXPECT_GT(second->particleCount(), 0u);
    piece->deleteSelf();
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
}

TEST_F(DebrisTest, InitSetsPositionAndVelocityFromText) {
    Debris* piece = launch(declareDebris(""), Point3F(0, 0, 0), Point3F(0, 0, 0));
    const std::string id = std::to_string(piece->getId());
    // The piece has no name, so script reaches it by id. The second text has only two numbers, and
    // the missing z becomes 0.
    EXPECT_EQ(run("return " + id + ".init(\"1 2 3\", \"4 5\");"), "1");
    EXPECT_EQ(piece->getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(piece->getVelocity(), Point3F(4, 5, 0));
    piece->deleteSelf();
}

namespace {

// Pieces that carry parts of the skeleton shape broken apart.
class DebrisPartTest : public DebrisTest {
protected:
    void SetUp() override {
        DebrisTest::SetUp();
        // The resource manager must run before the shape can be acquired, and the base SetUp
        // before any piece is launched.
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/wreck.dts", ShapeFiles::skeletonShape());
        ResourceObject* entry = ResManager::get()->acquire("shapes/wreck.dts", false, false);
        ASSERT_NE(entry, nullptr);
        mSource = std::make_shared<TSShapeInstance>(entry, false);
        // Fills mParts with parts the fixture owns until launchPart hands them on. Two are
        // required, because one test launches both.
        ShapePart::breakShape(mSource.get(), 0, mParts, nullptr, nullptr, 0);
        ASSERT_EQ(mParts.size(), 2u);
    }
    void TearDown() override {
        // Slots already handed to a piece are null, and deleting null does nothing. The base
        // TearDown then deletes remaining pieces, and with them their shares of the instance,
        // before the resource manager goes.
        for (ShapePart* part : mParts) {
            delete part;
        }
        mSource.reset();
        DebrisTest::TearDown();
        ResManager::destroy();
    }

    // A registered piece carrying part index of the break; the list lets go of it.
    Debris* launchPart(DebrisData* data, U32 index) {
        Debris* piece = new Debris;
        EXPECT_TRUE(piece->setDataBlock(data));
        // The piece takes ownership of the part and a share of the source instance. The slot is
        // cleared next so that TearDown does not delete the part twice, which also means an index
        // can be launched only once.
        piece->setPart(mSource, std::unique_ptr<ShapePart>(mParts[index]));
        mParts[index] = nullptr;
        piece->setPositionVelocity(Point3F(0, 0, 5), Point3F(0, 0, 1));
        EXPECT_TRUE(piece->addToSim());
        return piece;
    }

    WorkingFolder mWorking;
    std::shared_ptr<TSShapeInstance> mSource;
    Vector<ShapePart*> mParts;
};

} // namespace

TEST_F(DebrisPartTest, APartGivesThePieceItsBoxAndHalfItsRadius) {
    DebrisData* data = declareDebris("");
    ASSERT_NE(data, nullptr);
    // Copied before the launch, because launchPart leaves this slot null.
    const Box3F bounds = mParts[0]->bounds;
    const F32 radius = mParts[0]->radius;
    // With a radius of zero the check for half the radius could not tell halved from unchanged.
    ASSERT_GT(radius, 0.0f);
    Debris* piece = launchPart(data, 0);
    EXPECT_EQ(piece->getObjBox(), bounds);
    EXPECT_FLOAT_EQ(piece->radius(), radius * 0.5f);
    piece->deleteSelf();
}

TEST_F(DebrisPartTest, TheSourceInstanceGoesWithTheLastPieceThatCarriesIt) {
    DebrisData* data = declareDebris("");
    ASSERT_NE(data, nullptr);
    // A weak pointer watches the instance without keeping it alive.
    const std::weak_ptr<TSShapeInstance> watched = mSource;
    Debris* first = launchPart(data, 0);
    Debris* second = launchPart(data, 1);
    // Drops the fixture's own share, so from here only the two pieces keep the instance alive.
    mSource.reset();
    first->deleteSelf();
    ASSERT_FALSE(watched.expired());
    // The part holds a plain pointer to the instance, which stays valid only through the share its
    // piece carries.
    EXPECT_EQ(second->part()->sourceInstance, watched.lock().get());
    second->deleteSelf();
    EXPECT_TRUE(watched.expired());
}

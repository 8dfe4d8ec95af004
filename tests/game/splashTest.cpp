// SplashData and Splash: the datablock's transfer and preload, adding only with a
// connection to a server, the lifetime by ticks, the rings thrown up and falling, their
// colours and removal, the emitters, the ghost update and the bands drawn between rings.
#include "game/splash.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/explosion.h"
#include "game/gameConnection.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "platform/glEntryTable.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "support/simLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Splices the body behind a fixed category field and declares the block through script, then finds
// it again by name. The body goes straight before the closing brace, so each field in it must end
// with its own semicolon; an empty body is fine. Callers check the result for null before using
// it.
SplashData* declareSplash(const char* name, const std::string& body) {
    run(std::string("datablock SplashData(") + name + ") { category = \"test\";" + body + "};");
    return asSplashData(Sim::lookupObject(name));
}

// TearDown deletes by these names. A test that declares a datablock under a new name has to add it
// here, or the block outlives the test and meets the next declaration of that name.
const char* const SplashNames[] = {"TestSplash", "SplashBoom", "SplashParticle", "SplashEmitter"};

class SplashTest : public testing::Test {
protected:
    // Gives every test the connection to a server that adding a splash depends on. The flag is set
    // before the connection joins the sim, and the connection is published as the current one
    // last.
    void SetUp() override {
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
    }
    // The global pointer is cleared before the connection is deleted, so nothing can reach a
    // deleted connection through it. The names are tried whether or not the test declared them.
    void TearDown() override {
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        for (const char* name : SplashNames) {
            deleteNamed(name);
        }
    }

    // Builds a splash and tries to add it. The position is given both through the transform and
    // through placeAt. When the sim refuses the object it has no other owner, so it is deleted
    // here and the caller gets null; otherwise the caller ends it with deleteSelf or lets its
    // lifetime run out.
    Splash* splashAt(SplashData* data, const Point3F& position) {
        auto* splash = new Splash;
        EXPECT_TRUE(splash->setDataBlock(data));
        Matrix44F transform;
        transform.setColumn(3, position);
        splash->setTransform(transform);
        splash->placeAt(position, Point3F(0, 0, 1), 1.0f);
        if (!splash->addToSim()) {
            delete splash;
            return nullptr;
        }
        return splash;
    }

    GameConnection* mConnection = nullptr;
};

} // namespace

// Follows one block from script through the stream into a bare copy, then through the preload. The
// copy never joins the sim, so whatever it knows came from the stream or from resolving ids.
TEST_F(SplashTest, TheDatablockTravelsAndThePreloadResolvesWhatArrived) {
    run("datablock ParticleData(SplashParticle) { lifetimeMS = 100; };"
        "datablock ParticleEmitterData(SplashEmitter) { particles = SplashParticle; };"
        "datablock ExplosionData(SplashBoom) { lifetimeMS = 64; };");
    SplashData* data = declareSplash(
        "TestSplash", "scale = \"1 2 3\"; lifetimeMS = 640; lifetimeVariance = 32; width = 2;"
                      "numSegments = 6; velocity = 4; acceleration = -1; texWrap = 2;"
                      "ejectionFreq = 10; ejectionAngle = 30; ringLifetime = 0.5;"
                      "startRadius = 0.25; emitter[1] = SplashEmitter; explosion = SplashBoom;"
                      "colors[1] = \"1 0 0 0.5\"; times[1] = 0.5; texture[0] = \"fx/ring\";");
    ASSERT_NE(data, nullptr);
    U8 buffer[1500] = {};
    BitStream writer(buffer, sizeof(buffer));
    data->packToStream(&writer);
    // The reader is given only the length that was written, so an unpack that asks for more than
    // the pack wrote shows up in hasError.
    BitStream reader(buffer, writer.tell());
    SplashData copy;
    copy.unpackFromStream(&reader);
    EXPECT_FALSE(reader.hasError());
    EXPECT_EQ(copy.scale, Point3F(1, 2, 3));
    EXPECT_EQ(copy.lifetimeMS, 640);
    EXPECT_EQ(copy.lifetimeVariance, 32);
    EXPECT_EQ(copy.numSegments, 6);
    EXPECT_FLOAT_EQ(copy.acceleration, -1.0f);
    EXPECT_FLOAT_EQ(copy.ejectionAngle, 30.0f);
    EXPECT_FLOAT_EQ(copy.ringLifetime, 0.5f);
    EXPECT_FLOAT_EQ(copy.times[1], 0.5f);
    // The tolerance is one step of an 8-bit channel: 0.5 * 255 is 127.5, which no whole step meets
    // exactly.
    EXPECT_NEAR(copy.colors[1].alpha, 0.5f, 1.0f / 255.0f);
    EXPECT_STREQ(copy.textureName[0], "fx/ring");
    // A texture slot that was never set arrives as null, not as an empty string, just as an unset
    // emitter slot arrives as id 0.
    EXPECT_EQ(copy.textureName[1], nullptr);
    EXPECT_EQ(copy.emitterIds[0], 0u);
    // References travel as ids. The pointers in emitterList and explosion are filled only by the
    // preload below.
    EXPECT_EQ(copy.emitterIds[1], Sim::lookupObject("SplashEmitter")->getId());
    EXPECT_EQ(copy.explosionId, Sim::lookupObject("SplashBoom")->getId());

    // A client resolves the ids; ids naming nothing are logged and left empty.
    char error[256] = "";
    ASSERT_TRUE(copy.preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(copy.emitterList[1], Sim::lookupObject("SplashEmitter"));
    EXPECT_EQ(copy.explosion, Sim::lookupObject("SplashBoom"));
    SplashData broken;
    // No object carries these ids. 4000 is 0xfa0, the form the emitter message prints, while the
    // explosion message prints its id in decimal. The preload still succeeds, so a missing effect
    // does not stop the block from being used.
    broken.emitterIds[2] = 4000;
    broken.explosionId = 4001;
    CapturedLog log;
    ASSERT_TRUE(broken.preloadResources(false, error, sizeof(error)));
    EXPECT_EQ(log.containing("bad datablockId(particle emitter): 0xfa0").size(), 1u);
    EXPECT_EQ(log.containing("bad datablockId(explosion): 4001").size(), 1u);
    EXPECT_EQ(broken.emitterList[2], nullptr);
}

TEST_F(SplashTest, WithoutAConnectionToAServerNoSplashIsAdded) {
    SplashData* data = declareSplash("TestSplash", "");
    ASSERT_NE(data, nullptr);
    // Cleared only after the block is declared, so the missing connection is the one thing that
    // differs from the other tests. TearDown clears it a second time, which does no harm.
    NetConnection::setConnectionToServer(nullptr);
    EXPECT_EQ(splashAt(data, Point3F(0, 0, 0)), nullptr);
}

TEST_F(SplashTest, RingsAreEmittedWhileAliveAndTheSplashEndsAfterTheLastRingsLife) {
    SplashData* data = declareSplash("TestSplash", "lifetimeMS = 320; ringLifetime = 0.25;"
                                                   "ejectionFreq = 10;");
    ASSERT_NE(data, nullptr);
    Splash* splash = splashAt(data, Point3F(1, 2, 3));
    ASSERT_NE(splash, nullptr);
    // This pointer turns null when the splash is deleted, so the end of its life can be checked
    // without touching the freed object.
    SimObjectPtr<Splash> alive(splash);
    EXPECT_EQ(splash->endingTimeMs(), 320u);

    // dt 0 changes nothing; the first short frame emits one ring at once.
    splash->advanceFrame(0.0f);
    EXPECT_EQ(splash->elapsedTime(), 0.0f);
    EXPECT_TRUE(splash->rings().empty());
    splash->advanceFrame(0.01f);
    EXPECT_EQ(splash->rings().size(), 1u);
    splash->advanceFrame(0.05f);
    // With ejectionFreq 10 a ring is due every 0.1 s, and only 0.05 s have passed since the first.
    EXPECT_EQ(splash->rings().size(), 1u);
    // 0.06 s since the ring; 0.25 s more makes three rings more, the first having died.
    splash->advanceFrame(0.25f);
    // The first ring has aged 0.05 + 0.25 = 0.3 s, past its 0.25 s, so four rings made less one
    // gone leave three.
    EXPECT_EQ(splash->rings().size(), 3u);

    // Dead at 320 ms, deleted at 320 + 250 ms.
    for (U32 i = 0; i < 9; ++i) {
        // The lifetime runs on ticks of 32 ms and not on the frames advanced above: nine ticks
        // make 288 ms, the tenth reaches 320.
        splash->tick(nullptr);
    }
    EXPECT_FALSE(splash->isDead());
    splash->tick(nullptr);
    EXPECT_TRUE(splash->isDead());
    const size_t rings = splash->rings().size();
    splash->advanceFrame(0.01f);
    // A dead splash throws up no new rings, so from here the count can only stay or fall.
    EXPECT_LE(splash->rings().size(), rings);
    // Seven more ticks make 17 * 32 = 544 ms, still short of 570; the eighteenth reaches 576 and
    // deletes the splash. Testing the pointer in the loop keeps an early deletion from being
    // ticked again and leaves it to the assertion below.
    for (U32 i = 0; i < 7 && alive; ++i) {
        splash->tick(nullptr);
    }
    ASSERT_TRUE(alive);
    splash->tick(nullptr);
    EXPECT_FALSE(alive);
}

TEST_F(SplashTest, ARingStartsOnACircleAndIsThrownUpAtTheEjectionAngle) {
    SplashData* data = declareSplash("TestSplash", "numSegments = 7; startRadius = 2;"
                                                   "velocity = 10; ejectionAngle = 30;"
                                                   "texFactor = 3;");
    ASSERT_NE(data, nullptr);
    Splash* splash = splashAt(data, Point3F(10, 20, 5));
    ASSERT_NE(splash, nullptr);
    // Kept as a copy with the starting values, against which the aged ring is compared further
    // down. Seven segments give eight points.
    const Splash::Ring ring = splash->createRing();
    ASSERT_EQ(ring.points.size(), 8u);
    EXPECT_EQ(ring.v, 0.0f);
    for (const Splash::RingPoint& point : ring.points) {
        const Point3F offset = point.position - Point3F(10, 20, 5);
        EXPECT_NEAR(offset.length(), 2.0f, 1e-4f);
        EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
        EXPECT_NEAR(point.velocity.length(), 10.0f, 1e-4f);
        // The ejection angle is measured from the vertical: at 30 degrees a speed of 10 gives
        // about 8.66 upwards and 5 along the ground.
        EXPECT_NEAR(point.velocity.z, 10.0f * std::cos(30.0f * 3.14159265f / 180.0f), 1e-3f);
        // The horizontal throw is at right angles to the start offset.
        EXPECT_NEAR(point.velocity.x * offset.x + point.velocity.y * offset.y, 0.0f, 1e-3f);
    }
    // Point 0 starts on the side axis (-1, 0, 0); the points go once round the circle.
    EXPECT_NEAR(ring.points[0].position.x, 8.0f, 1e-4f);
    // The last point must not fall on the first. A ring stores no repeated closing point;
    // renderRings closes the band when it draws.
    EXPECT_GT((ring.points[7].position - ring.points[0].position).length(), 0.1f);

    // Falling: gravity, and once dead the acceleration along the motion.
    Splash::Ring falling = ring;
    splash->updateRing(falling, 0.1f);
    // Gravity takes 9.8 * 0.1 = 0.98 off the upward speed, so about 8.66 becomes 7.68.
    EXPECT_NEAR(falling.points[0].velocity.z, ring.points[0].velocity.z - 0.98f, 1e-4f);
    // The position moves by the speed already reduced in this step, to about 5 + 0.768. Moving
    // first and slowing afterwards would give 5.866 and fail here.
    EXPECT_NEAR(falling.points[0].position.z, 5.0f + falling.points[0].velocity.z * 0.1f, 1e-4f);
    splash->deleteSelf();
}

TEST_F(SplashTest, RingColoursFollowTheKeysAndARingAtItsLifetimeGoes) {
    // With ringLifetime 1 an age in seconds is also the share of the ring's life, so ages compare
    // directly with the key times. One ring a second and a long splash lifetime keep other rings
    // and the splash's end out of the way.
    SplashData* data = declareSplash(
        "TestSplash", "ringLifetime = 1; ejectionFreq = 1; lifetimeMS = 100000;"
                      "times[0] = 0; times[1] = 0.5; times[2] = 0.75; times[3] = 0.8;"
                      "colors[0] = \"0 0 0 0\"; colors[1] = \"1 0 0 1\";"
                      "colors[2] = \"0 1 0 1\"; colors[3] = \"0 0 1 1\";");
    ASSERT_NE(data, nullptr);
    Splash* splash = splashAt(data, Point3F(0, 0, 0));
    ASSERT_NE(splash, nullptr);
    // The first frame makes a ring that has not aged yet.
    splash->advanceFrame(0.25f);
    ASSERT_EQ(splash->rings().size(), 1u);
    struct Step {
        F32 dt;
        ColorF color; // taken at the age before the frame's own ageing
    };
    // The steps are sums of powers of two, so the ages add up without rounding: 0.25, 0.625, 0.75,
    // 0.875 and 0.9375 after each frame in turn.
    const Step steps[] = {
        {0.25f, ColorF(0, 0, 0, 0)},         // age 0: key 0
        {0.375f, ColorF(0.5f, 0, 0, 0.5f)},  // age 0.25: half way to key 1
        {0.125f, ColorF(0.5f, 0.5f, 0, 1)},  // age 0.625: half way from key 1 to key 2
        {0.125f, ColorF(0, 1, 0, 1)},        // age 0.75: key 2
        {0.0625f, ColorF(0, 1, 0, 1)},       // age 0.875, past key 3: kept
    };
    for (const Step& step : steps) {
        splash->advanceFrame(step.dt);
        // The oldest ring is at the front, so this stays the same ring even after the second one
        // is added.
        const ColorF& color = splash->rings().front().color;
        SCOPED_TRACE(step.dt);
        EXPECT_NEAR(color.red, step.color.red, 1e-4f);
        EXPECT_NEAR(color.green, step.color.green, 1e-4f);
        EXPECT_NEAR(color.alpha, step.color.alpha, 1e-4f);
    }
    // A second ring came when a second had passed; the first goes at exactly its lifetime.
    ASSERT_EQ(splash->rings().size(), 2u);
    // 0.9375 + 0.0625 is exactly 1, so a ring goes when its age equals the lifetime, not only when
    // it exceeds it. The splash is then at 1.25 s, too early for a third ring.
    splash->advanceFrame(0.0625f);
    EXPECT_EQ(splash->rings().size(), 1u);
    splash->deleteSelf();
}

TEST_F(SplashTest, TheEmittersRunForTheSplashAndGoWithIt) {
    run("datablock ParticleData(SplashParticle) { lifetimeMS = 100; };"
        "datablock ParticleEmitterData(SplashEmitter) { particles = SplashParticle; };");
    SplashData* data = declareSplash("TestSplash", "emitter[0] = SplashEmitter;");
    ASSERT_NE(data, nullptr);
    Splash* splash = splashAt(data, Point3F(0, 0, 0));
    ASSERT_NE(splash, nullptr);
    // Adding the splash creates an emitter for the filled slot and leaves the others null. The
    // guarded pointer shows below that deleting the splash takes the emitter with it at once.
    SimObjectPtr<ParticleEmitter> emitter(splash->emitter(0));
    ASSERT_TRUE(emitter);
    EXPECT_EQ(splash->emitter(1), nullptr);
    splash->deleteSelf();
    EXPECT_FALSE(emitter);
}

TEST_F(SplashTest, TheGhostUpdateCarriesTheInitialPosition) {
    SplashData* data = declareSplash("TestSplash", "");
    ASSERT_NE(data, nullptr);
    Splash* splash = splashAt(data, Point3F(4, 5, 6));
    ASSERT_NE(splash, nullptr);
    U8 buffer[256] = {};
    BitStream writer(buffer, sizeof(buffer));
    splash->packUpdate(nullptr, GameBase::InitialUpdateMask | GameBase::DataBlockMask, &writer);
    Splash ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    BitStream reader(buffer, writer.tell());
    // The packet error is shared by all connections and objects, so it is emptied first and the
    // check below speaks for this update alone.
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &reader);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.initialPosition(), Point3F(4, 5, 6));
    // The ghost was never placed, so both its initial position and its transform must have come
    // from the update.
    EXPECT_EQ(ghost.getPosition(), Point3F(4, 5, 6));
    splash->deleteSelf();
}

namespace {
// The real GL entries are kept here while the counting functions below stand in for them, which
// lets the test measure the drawing by numbers alone.
GLEntryTable gSaved;
U32 gStrips = 0;
U32 gVertices = 0;
void countBegin(GLenum mode) {
    // Only quad strips count as bands; a begin with another mode leaves the count alone.
    gStrips += mode == GL_QUAD_STRIP ? 1 : 0;
}
void countVertex(GLfloat, GLfloat, GLfloat) {
    ++gVertices;
}
void ignoreEnd() {}
} // namespace

TEST_F(SplashTest, BandsAreDrawnBetweenSuccessiveRingsAndClosed) {
    SplashData* data = declareSplash("TestSplash", "numSegments = 4; ejectionFreq = 10;"
                                                   "lifetimeMS = 100000;");
    ASSERT_NE(data, nullptr);
    Splash* splash = splashAt(data, Point3F(0, 0, 0));
    ASSERT_NE(splash, nullptr);
    gSaved = gGLEntries;
    gGLEntries.glBegin.activePointer = countBegin;
    gGLEntries.glVertex3f.activePointer = countVertex;
    gGLEntries.glEnd.activePointer = ignoreEnd;
    struct Case {
        F32 dt;
        U32 rings, strips;
    };
    // One ring has no partner and draws nothing. After 0.2 s more two further rings have come, and
    // three rings make two bands.
    for (const Case& c : {Case{0.01f, 1, 0}, Case{0.2f, 3, 2}}) {
        splash->advanceFrame(c.dt);
        ASSERT_EQ(splash->rings().size(), c.rings);
        gStrips = gVertices = 0;
        splash->renderRings();
        // For two bands this is 2 * (5 + 1) * 2 = 24 vertices.
        EXPECT_EQ(gStrips, c.strips);
        // Five points a ring, both rings, closed by point 0 again.
        EXPECT_EQ(gVertices, c.strips * (5 + 1) * 2);
    }
    gGLEntries = gSaved;
    splash->deleteSelf();
}

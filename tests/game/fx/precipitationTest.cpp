// PrecipitationData and Precipitation: the datablock's fields and transfer, the ghost
// update and its checks, the drop count, the storm fade, the drops' wrapping and cut-offs,
// the splash list, the script methods and the quads drawn on Mesa.
#include "game/fx/precipitation.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/glEntryTable.h"
#include "platform/platformTime.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The bytes of an update the server object writes for the mask, read into the ghost.
bool sendUpdate(Precipitation& server, Precipitation& ghost, U32 mask) {
    // The buffer starts zeroed and is as large as one packet, so an update that outgrows a real
    // packet can't fit here either.
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    EXPECT_EQ(server.packUpdate(nullptr, mask, &out), 0u);
    // The reader gets only the bytes that were written, rounded up: 13 bits make (13 + 7) / 8 = 2
    // bytes. An unpackUpdate that reads much more than packUpdate wrote runs out of data instead
    // of reading zeros from the rest of the buffer.
    BitStream in(packet, (out.getBitPosition() + 7) / 8);
    // The packet error is shared by the whole program. It is cleared before the read so that an
    // older error isn't taken for this update's, and again afterwards so that a refusal expected
    // by one test doesn't reach the next.
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    const bool ok = NetConnection::getPacketError()[0] == '\0';
    NetConnection::clearPacketError();
    return ok;
}

// A snapshot in list order, from the head. The drops still belong to the object, and the vector
// doesn't follow a later fillDropList, so a test that changes the count must know which of its
// pointers still belong to the list.
std::vector<PrecipitationDrop*> drops(const Precipitation& object) {
    std::vector<PrecipitationDrop*> list;
    for (PrecipitationDrop* drop = object.dropList(); drop; drop = drop->next) {
        list.push_back(drop);
    }
    return list;
}

// Splashing drops are chained through nextSplash, apart from next, so a drop can be in both lists
// at once. startSplash links at the head, which puts the newest splash first here.
std::vector<PrecipitationDrop*> splashes(const Precipitation& object) {
    std::vector<PrecipitationDrop*> list;
    for (PrecipitationDrop* drop = object.splashList(); drop; drop = drop->nextSplash) {
        list.push_back(drop);
    }
    return list;
}

// A camera at the origin looking along +y.
Matrix44F eyeAtOrigin() {
    return Matrix44F(true);
}

class PrecipitationTest : public testing::Test {
protected:
    void SetUp() override {
        // Made by script rather than with new, so that the name TestRain exists for the tests that
        // create their Precipitation by script. The 400 ms splash time is what the splash test's
        // frame times are built on.
        run("datablock PrecipitationData(TestRain) { splashMS = 400; };");
        mData = asPrecipitationData(Sim::lookupObject("TestRain"));
        ASSERT_NE(mData, nullptr);
        // An empty preference counts as full density, as the drop count test shows. Since the
        // variable is global, TearDown empties it again, or a density such as 1000 would carry
        // over into later tests.
        Con::setVariableValue("$pref::precipitationDensity", "");
    }
    void TearDown() override {
        // The objects go before the datablock, because they were set up with it and may still
        // refer to it while they are deleted.
        for (Precipitation* object : mObjects) {
            object->deleteSelf();
        }
        // Looked up by name instead of through mData, so this also works when SetUp stopped early
        // and the datablock was not made.
        if (SimObject* data = Sim::lookupObject("TestRain")) {
            data->deleteSelf();
        }
        Con::setVariableValue("$pref::precipitationDensity", "");
    }

    // A ghost with the fields given, added so that it keeps drops.
    Precipitation* ghost(S32 drops, bool collision = false) {
        // The ghost flag and numDrops must be set before addToSim: the list is filled by the time
        // this returns, with ghost(10) holding 10 drops at once. TearDown deletes what is put in
        // mObjects, so callers must not delete the result.
        auto* object = new Precipitation;
        object->setNetFlags(NetObject::IsGhost);
        object->numDrops = drops;
        object->doCollision = collision;
        EXPECT_TRUE(object->setDataBlock(mData));
        EXPECT_TRUE(object->addToSim());
        mObjects.push_back(object);
        return object;
    }

    PrecipitationData* mData = nullptr;
    std::vector<Precipitation*> mObjects;
};

} // namespace

// Each value sent differs from what a fresh datablock is expected to hold where this document's
// tests show it, such as 0.5 for dropSize and true for useTrueBillboards, so a field left out of
// the stream would show up.
TEST(PrecipitationDataStream, FieldsAndTheSoundFlagArrive) {
    PrecipitationData sent;
    sent.dropTexture = "fx/rain";
    sent.splashTexture = "fx/splash";
    sent.dropSize = 0.25f;
    sent.splashSize = 1.5f;
    sent.splashMS = 321;
    sent.useTrueBillboards = false;
    sent.soundProfileId = 77;
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    BitStream in(buffer, sizeof(buffer));
    PrecipitationData received;
    received.unpackFromStream(&in);
    EXPECT_EQ(received.soundProfileId, 77u);
    EXPECT_STREQ(received.dropTexture, "fx/rain");
    EXPECT_STREQ(received.splashTexture, "fx/splash");
    EXPECT_EQ(received.dropSize, 0.25f);
    EXPECT_EQ(received.splashSize, 1.5f);
    EXPECT_EQ(received.splashMS, 321);
    EXPECT_FALSE(received.useTrueBillboards);

    // Without a sound the flag is clear and the id reads back as 0.
    PrecipitationData quiet;
    BitStream out2(buffer, sizeof(buffer));
    quiet.packToStream(&out2);
    BitStream in2(buffer, sizeof(buffer));
    // Read into the same object on purpose: it still holds 77, "fx/rain" and false from the first
    // transfer. The checks pass only if unpackFromStream overwrites old values, including the id
    // when the sound flag is clear.
    received.unpackFromStream(&in2);
    EXPECT_EQ(received.soundProfileId, 0u);
    EXPECT_STREQ(received.dropTexture, "");
    EXPECT_TRUE(received.useTrueBillboards);
}

// The values are compared as script text, so this also fixes how they are printed: booleans as 1
// or 0, and floats in short form, such as 2 rather than 2.0.
TEST_F(PrecipitationTest, FieldsHaveTheirDefaults) {
    run("new Precipitation(FieldRain) { dataBlock = TestRain; };");
    SimObject* object = Sim::lookupObject("FieldRain");
    ASSERT_NE(object, nullptr);
    struct Case {
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"minSpeed", "1.5"},       {"maxSpeed", "2"},        {"minMass", "0.75"},
        {"maxMass", "0.85"},       {"maxTurbulence", "0.1"}, {"turbulenceSpeed", "0.2"},
        {"rotateWithCamVel", "1"}, {"useTurbulence", "0"},   {"numDrops", "5000"},
        {"boxWidth", "200"},       {"boxHeight", "100"},     {"doCollision", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(run(std::string("return FieldRain.") + c.field + ";"), c.value);
    }
    // This 400 is the value given in SetUp, not a default; the drop size below it was not given
    // and is the default.
    EXPECT_EQ(run("return TestRain.splashMS;"), "400");
    EXPECT_EQ(run("return TestRain.dropSize;"), "0.5");
    EXPECT_TRUE(dynamic_cast<Precipitation*>(object)->getTypeMask() & ProjectileObjectType);
    // Objects made by script are not in mObjects, so the test has to delete them itself, and
    // before TearDown removes their datablock.
    object->deleteSelf();
}

TEST_F(PrecipitationTest, UpdatesCarryTheSettingsPercentageAndStorm) {
    // The sending object lives on the stack and is not added to the simulation; packUpdate only
    // needs its fields. It carries no ghost flag, which is what makes modifyStorm below store and
    // send the storm instead of starting a fade.
    Precipitation server;
    server.numDrops = 40;
    server.minSpeed = 3.0f;
    server.boxHeight = 50.0f;
    server.turbulenceSpeed = 0.5f;
    server.useTurbulence = true;
    server.doCollision = false;
    Precipitation* client = ghost(10);
    EXPECT_EQ(client->dropCount(), 10u);

    ASSERT_TRUE(sendUpdate(server, *client, Precipitation::DataMask));
    EXPECT_EQ(client->numDrops, 40);
    EXPECT_EQ(client->minSpeed, 3.0f);
    EXPECT_EQ(client->boxHeight, 50.0f);
    EXPECT_EQ(client->turbulenceSpeed, 0.5f);
    EXPECT_TRUE(client->useTurbulence);
    EXPECT_FALSE(client->doCollision);
    EXPECT_EQ(client->dropCount(), 40u); // the target changed: refilled

    // At 0 percent the ghost must end with 40 * 0 = 0 drops as soon as the update is read. No tick
    // runs in this test, so the refill has to come from unpackUpdate itself.
    server.setPercentage(0.0f);
    EXPECT_TRUE(server.dirtyMask() & Precipitation::PercentageMask);
    ASSERT_TRUE(sendUpdate(server, *client, Precipitation::PercentageMask));
    EXPECT_EQ(client->percentage(), 0.0f);
    EXPECT_EQ(client->dropCount(), 0u);

    server.modifyStorm(2.0f, 1500);
    EXPECT_FALSE(server.isFading()); // the server only sends it
    ASSERT_TRUE(sendUpdate(server, *client, Precipitation::StormMask));
    EXPECT_TRUE(client->isFading());
    // The target of 2.0 was limited to 1 on its way, since a percentage runs from 0 to 1. The fade
    // time arrives unchanged in milliseconds.
    EXPECT_EQ(client->endPercentage(), 1.0f);
    EXPECT_EQ(client->fadeTimeMs(), 1500u);
}

TEST_F(PrecipitationTest, AnUpdateWithANonFiniteValueIsRefusedWhole) {
    Precipitation server;
    server.numDrops = 30;
    // The server writes the NaN without complaint, so the check under test is the one in the
    // ghost's unpackUpdate.
    server.boxWidth = std::nanf("");
    Precipitation* client = ghost(5);
    EXPECT_FALSE(sendUpdate(server, *client, Precipitation::DataMask));
    // The 30 in the same update was valid, yet the ghost keeps 5. Values must therefore not be
    // stored one by one as they are read, or a bad field would leave a mixture of old and new
    // settings.
    EXPECT_EQ(client->numDrops, 5);
    EXPECT_EQ(client->boxWidth, 200.0f);
    // A cut-short update is refused too.
    U8 packet[2] = {0xFF, 0xFF};
    BitStream in(packet, sizeof(packet));
    NetConnection::clearPacketError();
    client->unpackUpdate(nullptr, &in);
    EXPECT_NE(NetConnection::getPacketError()[0], '\0');
    NetConnection::clearPacketError();
    EXPECT_EQ(client->numDrops, 5);
}

// The count is numDrops * percentage * density, held between 0 and MaxDrops. For example 5000 * 1
// * 0.5 = 2500 and 5000 * 0.25 * 1 = 1250, a negative factor gives 0, and 1000 * 5000 would be
// five million but stops at MaxDrops.
TEST_F(PrecipitationTest, TheDropCountFollowsDensityPercentageAndItsLimits) {
    struct Case {
        const char* density;
        S32 numDrops;
        F32 percentage;
        U32 count;
    };
    const Case cases[] = {
        {"0.5", 5000, 1.0f, 2500},
        {"", 5000, 1.0f, 5000},
        {"1", 5000, 0.25f, 1250},
        {"-1", 5000, 1.0f, 0},
        {"1", -20, 1.0f, 0},
        {"1", 100, -1.0f, 0},
        {"1000", 5000, 1.0f, U32(Precipitation::MaxDrops)},
    };
    // One ghost serves all cases, so the list has to grow and shrink in turn: 2500, 5000, 1250,
    // then empty, then the maximum.
    Precipitation* client = ghost(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.density) + " " + std::to_string(c.numDrops));
        Con::setVariableValue("$pref::precipitationDensity", c.density);
        // Writing the field directly tells the object nothing, which is why fillDropList is called
        // after it.
        client->numDrops = c.numDrops;
        client->setPercentage(c.percentage);
        client->fillDropList();
        EXPECT_EQ(client->dropCount(), c.count);
    }
}

// A cut drop left in the splash list would be reached through nextSplash after it is gone from the
// drop list, so shortening has to unlink it there first.
TEST_F(PrecipitationTest, ShorteningTheListTakesCutDropsOutOfTheSplashList) {
    Precipitation* client = ghost(6);
    std::vector<PrecipitationDrop*> list = drops(*client);
    // The splash list now runs 5, 4, 1. Cutting to three drops keeps 0 to 2, so the two at the
    // head of the splash list have to go and the one at its end has to stay.
    client->startSplash(list[1]);
    client->startSplash(list[4]);
    client->startSplash(list[5]);
    client->numDrops = 3;
    client->fillDropList();
    EXPECT_EQ(client->dropCount(), 3u);
    ASSERT_EQ(splashes(*client).size(), 1u);
    EXPECT_EQ(splashes(*client)[0], list[1]);
}

TEST_F(PrecipitationTest, AStormFadesThePercentageAndRefillsEveryTick) {
    struct Case {
        F32 target;
        U32 fadeMs;
        U32 afterMs;
        F32 percentage;
        bool fading;
    };
    // The percentage moves in a straight line from 1 to the target: halfway to 0.5 it is 1 - 0.5 *
    // 1000 / 2000 = 0.75. Targets of 3 and -1 are held to 1 and 0, and a fade time of 0 reaches
    // the target on the first tick.
    const Case cases[] = {
        {0.5f, 2000, 1000, 0.75f, true}, {0.5f, 2000, 2000, 0.5f, false},
        {3.0f, 2000, 2000, 1.0f, false}, {-1.0f, 2000, 2500, 0.0f, false},
        {0.2f, 0, 0, 0.2f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + " after " + std::to_string(c.afterMs));
        // A fresh ghost for each case, because the fade starts from the current percentage and the
        // cases count on it being 1.
        Precipitation* client = ghost(100);
        const U32 start = getAccumulatedTimeMs();
        client->modifyStorm(c.target, c.fadeMs);
        // The time is an argument, so two seconds of fading are tested without waiting for them.
        client->advanceDrops(eyeAtOrigin(), 90.0f, start + c.afterMs);
        EXPECT_NEAR(client->percentage(), c.percentage, 0.01f);
        EXPECT_EQ(client->isFading(), c.fading);
        // One drop of tolerance covers the rounding of a fractional count to whole drops.
        EXPECT_NEAR(F32(client->dropCount()), 100.0f * c.percentage, 1.0f);
    }
}

TEST_F(PrecipitationTest, DropsLeavingSidewaysKeepTheirHeightAndBelowRestartAtTheTop) {
    Precipitation* client = ghost(1);
    PrecipitationDrop* drop = client->dropList();
    const Box3F box(Point3F(-100, -100, -50), Point3F(100, 100, 50));
    // The box is 200 wide, so this drop is more than one width out and needs two steps: -350 + 200
    // = -150, then -150 + 200 = 50. The y of 120 further down needs one step the other way, 120 -
    // 200 = -80.
    drop->position = Point3F(-350.0f, 30.0f, 10.0f);
    client->wrapDrop(drop, box);
    EXPECT_FLOAT_EQ(drop->position.x, 50.0f);
    EXPECT_FLOAT_EQ(drop->position.y, 30.0f);
    EXPECT_FLOAT_EQ(drop->position.z, 10.0f);
    drop->position = Point3F(0.0f, 120.0f, 10.0f);
    client->wrapDrop(drop, box);
    EXPECT_FLOAT_EQ(drop->position.y, -80.0f);

    drop->position = Point3F(0.0f, 0.0f, -60.0f);
    // Marked invalid first, so that the check below proves a restart makes the drop valid again.
    drop->valid = false;
    client->wrapDrop(drop, box);
    // A restarted drop is checked by ranges. Its height may be anywhere in the box, while x runs
    // from -200 to 0, half a width lower than the box's own -100 to 100; a later wrap brings it
    // back inside.
    EXPECT_GE(drop->position.z, -50.0f);
    EXPECT_LT(drop->position.z, 50.0f);
    EXPECT_GE(drop->position.x, -200.0f);
    EXPECT_LT(drop->position.x, 0.0f);
    EXPECT_TRUE(drop->valid);
    EXPECT_GE(drop->speed, client->minSpeed);
    EXPECT_LE(drop->speed, client->maxSpeed);
    EXPECT_LT(drop->frame, 16u);

    // A box of no width, or a drop far out, ends the wrap at once.
    client->boxWidth = 0.0f;
    drop->position = Point3F(-1.0e30f, 0.0f, 0.0f);
    client->wrapDrop(drop, box);
    EXPECT_EQ(drop->position.x, -1.0e30f);
}

TEST_F(PrecipitationTest, WithoutCollisionDropsStayValidAndNeverSplash) {
    Precipitation* client = ghost(200, false);
    const U32 now = getAccumulatedTimeMs();
    // A hundred ticks of 32 ms cover 3.2 seconds of simulated time, with the camera standing
    // still.
    for (U32 tick = 0; tick < 100; ++tick) {
        client->advanceDrops(eyeAtOrigin(), 90.0f, now + tick * 32);
    }
    for (const PrecipitationDrop* drop : drops(*client)) {
        EXPECT_TRUE(drop->valid);
        // Two values pass, 0 and -1000. Any other cutoff height is compared with -1000 and fails.
        EXPECT_EQ(drop->cutoff.z, drop->cutoff.z == 0.0f ? 0.0f : -1000.0f);
    }
    EXPECT_TRUE(splashes(*client).empty());
    // Drops stay inside the box ahead of the camera (y from -100 + 50 to 100 + 50); one
    // restarted this tick lies up to half a box further back until it wraps.
    for (const PrecipitationDrop* drop : drops(*client)) {
        EXPECT_GE(drop->position.y, -150.0f);
        EXPECT_LE(drop->position.y, 150.0f);
        // With the camera at the origin looking along +y, y is the distance ahead of it. A drop is
        // marked as drawn exactly when it is more than half a unit in front.
        EXPECT_EQ(drop->drawn, drop->position.y > 0.5f);
    }
}

TEST_F(PrecipitationTest, SplashesAdvanceInQuartersAndEndAfterTheirTime) {
    Precipitation* client = ghost(3);
    std::vector<PrecipitationDrop*> list = drops(*client);
    for (PrecipitationDrop* drop : list) {
        client->startSplash(drop);
    }
    client->startSplash(list[2]); // already linked: stays where it is
    // Were the second startSplash to link list[2] again, the chain could point back at itself and
    // the walk in splashes() would not end.
    ASSERT_EQ(splashes(*client), (std::vector<PrecipitationDrop*>{list[2], list[1], list[0]}));
    // Removing the newest is the case where the list's head itself has to move on; the other two
    // must stay linked.
    client->stopSplash(list[2]); // the newest
    ASSERT_EQ(splashes(*client), (std::vector<PrecipitationDrop*>{list[1], list[0]}));

    const U32 start = list[0]->splashStartMs;
    struct Case {
        U32 afterMs;
        U32 frame;
        size_t live;
    };
    // With splashMS at 400 each of the four frames lasts 100 ms: 250 ms is 2.5 quarters, so frame
    // 2, and 399 ms is still frame 3. At 400 the splash ends. That case has to stay last, because
    // it empties the list and nothing here starts the splashes again.
    const Case cases[] = {{0, 0, 2}, {100, 1, 2}, {250, 2, 2}, {399, 3, 2}, {400, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.afterMs);
        // Both splashes get the same start again, so each case is measured from one moment,
        // whatever the clock read when they were started.
        list[0]->splashStartMs = list[1]->splashStartMs = start;
        client->advanceDrops(eyeAtOrigin(), 90.0f, start + c.afterMs);
        EXPECT_EQ(splashes(*client).size(), c.live);
        if (c.live) {
            EXPECT_EQ(list[0]->splashFrame, c.frame);
        }
    }
}

TEST_F(PrecipitationTest, ScriptMethodsSetThePercentageAndTheStorm) {
    run("new Precipitation(ScriptRain) { dataBlock = TestRain; };");
    auto* server = dynamic_cast<Precipitation*>(Sim::lookupObject("ScriptRain"));
    ASSERT_NE(server, nullptr);
    // Creating the object may already have marked it for sending. With the bits cleared, those
    // found below come from the script calls.
    server->clearDirtyBits(~0u);
    run("ScriptRain.setPercentage(0.25);");
    EXPECT_EQ(server->percentage(), 0.25f);
    EXPECT_TRUE(server->dirtyMask() & Precipitation::PercentageMask);
    // Scripts give the fade in seconds and the object keeps milliseconds: 2.5 becomes 2500. The
    // time is unsigned, so the negative one below has to become 0 and not wrap round to a huge
    // fade.
    run("ScriptRain.modifyStorm(0.5, 2.5);");
    EXPECT_EQ(server->endPercentage(), 0.5f);
    EXPECT_EQ(server->fadeTimeMs(), 2500u);
    EXPECT_TRUE(server->dirtyMask() & Precipitation::StormMask);
    run("ScriptRain.modifyStorm(0.5, -3);");
    EXPECT_EQ(server->fadeTimeMs(), 0u);
    server->deleteSelf();
}

TEST_F(PrecipitationTest, BlendingMovesDrawnDropsBackAlongTheirFall) {
    Precipitation* client = ghost(1);
    PrecipitationDrop* drop = client->dropList();
    drop->position = Point3F(1.0f, 2.0f, 3.0f);
    drop->speed = 2.0f;
    drop->mass = 0.5f;
    drop->drawn = true;
    // The argument is how far the tick has come. At 0.25 the drop is drawn three quarters of a
    // tick's fall above or below its position by the sign of speed, here 3 - 2 * 0.75 = 1.5; at 1
    // it is drawn at the position itself.
    client->blendTicks(0.25f);
    EXPECT_FLOAT_EQ(drop->renderPosition.z, 3.0f - 2.0f * 0.75f);
    EXPECT_FLOAT_EQ(drop->renderPosition.x, 1.0f);
    client->useTurbulence = true;
    drop->turbulenceAngle = 0.0f;
    client->blendTicks(1.0f);
    // At angle 0 the sway lies along y and is maxTurbulence divided by the mass, 0.1 / 0.5 = 0.2,
    // so y becomes 2.2. A heavier drop sways less.
    EXPECT_NEAR(drop->renderPosition.y, 2.0f + client->maxTurbulence / 0.5f, 1e-5f);
}

// ---- Drawing ----------------------------------------------------------------------------

namespace {

// The view covers world x and z 0..20 at four pixels a unit, looking along +y.
constexpr S32 PixelsPerUnit = 4;
// Twenty units at four pixels each make an 80 by 80 viewport, which fits in the 201 by 100 window
// opened for the suite.
constexpr S32 ViewUnits = 20;

// Adds nothing to ShapeBase; it only gives the connection a control object, without which
// renderDrops draws nothing.
class ViewShape : public ShapeBase {};

class PrecipitationDrawTest : public PrecipitationTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }
    void SetUp() override {
        PrecipitationTest::SetUp();
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        mConnection->setControlObject(&mView);
        mSetup.camera = Point3F(10, -100, 10);
        mSetup.worldToCamera = Matrix44F(true);
        mSetup.cameraToWorld = Matrix44F(true);
    }
    void TearDown() override {
        // The view object is a member of the fixture and the connection is shared program-wide, so
        // both links are cut before the connection is deleted. Otherwise a later test could find a
        // connection that no longer exists.
        mConnection->setControlObject(nullptr);
        NetConnection::setConnectionToServer(nullptr);
        mConnection->deleteSelf();
        PrecipitationTest::TearDown();
    }
    static void clear() {
        glViewport(0, 0, ViewUnits * PixelsPerUnit, ViewUnits * PixelsPerUnit);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Only the colour buffer was cleared, so depth left by an earlier test could hide the
        // quads if the test stayed on.
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, ViewUnits, 0, ViewUnits, -200, 200);
        // Turns world z into up on the screen and +y into the depth, so a point's x and z can be
        // read straight off as pixel columns and rows.
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        // The drop and splash drawing is run with both arrays already enabled; done() disables
        // them so that later tests don't inherit them.
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    static bool litAt(F32 x, F32 z) {
        // Starts at zero, so a read that fails counts as unlit.
        U8 pixel[4] = {};
        glReadPixels(S32(x * PixelsPerUnit), S32(z * PixelsPerUnit), 1, 1, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixel);
        return pixel[0] > 200;
    }
    static void done() {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    GameConnection* mConnection = nullptr;
    ViewShape mView;
    SceneRenderPass::Setup mSetup;
};

} // namespace

TEST_F(PrecipitationDrawTest, DrawnDropsAndSplashesAreSquaresOfTheirSizes) {
    mData->dropSize = 2.0f;
    mData->splashSize = 1.0f;
    Precipitation* client = ghost(3);
    std::vector<PrecipitationDrop*> list = drops(*client);
    list[0]->renderPosition = Point3F(5, 0, 5);
    list[0]->drawn = true;
    list[1]->renderPosition = Point3F(15, 0, 15);
    list[1]->drawn = false;
    // A splash is drawn at the drop's cutoff, the point where its fall ends, and not at its
    // renderPosition.
    list[2]->cutoff = Point3F(15, 0, 5);
    client->startSplash(list[2]);
    SceneRenderPass pass(nullptr, mSetup);
    clear();
    client->renderDrops(&pass);
    client->renderSplashes(&pass);
    done();
    struct Case {
        const char* where;
        F32 x, z;
        bool lit;
    };
    // The size reaches from the centre to each side: with dropSize 2 the square spans 3 to 7, so
    // 6.5 is lit and 7.5 is dark. Were it the whole side, the square would end at 6 and the edge
    // case would fail.
    const Case cases[] = {
        {"drop centre", 5, 5, true},
        {"drop edge", 6.5f, 3.5f, true},
        {"beyond the drop", 7.5f, 5, false},
        {"undrawn drop", 15, 15, false},
        {"splash centre", 15, 5, true},
        {"splash edge", 15.5f, 5.5f, true},
        {"beyond the splash", 16.5f, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(litAt(c.x, c.z), c.lit);
    }
}

TEST_F(PrecipitationDrawTest, MoreQuadsThanABatchAreAllDrawn) {
    Precipitation* client = ghost(Precipitation::BatchQuads + 5);
    mData->dropSize = 0.5f;
    U32 index = 0;
    for (PrecipitationDrop* drop : drops(*client)) {
        // The first full batch far off screen; the last quads on it.
        const bool shown = index >= Precipitation::BatchQuads - 1;
        drop->renderPosition =
            shown ? Point3F(2.0f + 3.0f * F32(index % 6), 0, 10) : Point3F(-50, 0, -50);
        drop->drawn = true;
        ++index;
    }
    SceneRenderPass pass(nullptr, mSetup);
    clear();
    client->renderDrops(&pass);
    done();
    // Six indices in a row give six different remainders, so each quad has its own column at x =
    // 2, 5, 8, 11, 14 or 17, and one can't stand in for another.
    for (U32 i = Precipitation::BatchQuads - 1; i < Precipitation::BatchQuads + 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(litAt(2.0f + 3.0f * F32(i % 6), 10));
    }
}

TEST_F(PrecipitationDrawTest, WithoutAViewObjectNoDropIsDrawn) {
    Precipitation* client = ghost(1);
    client->dropList()->renderPosition = Point3F(5, 0, 5);
    client->dropList()->drawn = true;
    // The drop is placed and marked just like the lit one in the size test, so the missing control
    // object is what keeps the pixel dark.
    mConnection->setControlObject(nullptr);
    SceneRenderPass pass(nullptr, mSetup);
    clear();
    client->renderDrops(&pass);
    done();
    EXPECT_FALSE(litAt(5, 5));
}

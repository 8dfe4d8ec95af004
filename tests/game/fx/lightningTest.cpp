// LightningData, Lightning and LightningStrikeEvent: the datablock's transfer and preload,
// the ghost update and its checks, the server's strike timer and callbacks, the client's
// strikes and bolts, the event's reading, and a bolt drawn on Mesa.
#include "game/fx/lightning.h"

#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/fx/lightningStrikeEvent.h"
#include "game/gameConnection.h"
#include "platform/glEntryTable.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Sends the parts named by the mask from server to ghost through a packet and answers whether the
// ghost accepted them. The reader is limited to the written bytes, so reading more than was packed
// cannot go unnoticed as zeros. The shared packet error is cleared before and after.
bool sendUpdate(Lightning& server, Lightning& ghost, U32 mask) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    server.packUpdate(nullptr, mask, &out);
    BitStream in(packet, (out.getBitPosition() + 7) / 8);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    const bool ok = NetConnection::getPacketError()[0] == '\0';
    NetConnection::clearPacketError();
    return ok;
}

class LightningTest : public testing::Test {
protected:
    void SetUp() override {
        run("datablock LightningData(TestBolts) { category = \"test\"; };");
        // The callback sits in the datablock's namespace and counts the strikes. Script globals
        // outlast a test, so the counter starts again from 0 here.
        run("function TestBolts::onLightningStrike(%this, %lightning) {"
            "   $LightningTest::strikes = $LightningTest::strikes + 1; }"
            "$LightningTest::strikes = 0;");
        mData = asLightningData(Sim::lookupObject("TestBolts"));
        ASSERT_NE(mData, nullptr);
    }
    void TearDown() override {
        // The storms refer to the datablock, so they are deleted before it.
        for (Lightning* object : mObjects) {
            object->deleteSelf();
        }
        if (SimObject* data = Sim::lookupObject("TestBolts")) {
            data->deleteSelf();
        }
    }
    // Makes a storm and hands it to mObjects, which TearDown deletes. The ghost flag is set before
    // addToSim, so the object joins the sim already as a client one. The default height of 150 is
    // half the default box of 300, which puts the bottom of the box at 0.
    Lightning* add(bool ghost, const Point3F& position = Point3F(0, 0, 150)) {
        auto* object = new Lightning;
        if (ghost) {
            object->setNetFlags(NetObject::IsGhost);
        }
        object->setPosition(position);
        EXPECT_TRUE(object->setDataBlock(mData));
        EXPECT_TRUE(object->addToSim());
        mObjects.push_back(object);
        return object;
    }

    LightningData* mData = nullptr;
    std::vector<Lightning*> mObjects;
};

} // namespace

TEST(LightningDataStream, SoundsAndTexturesArriveAndThePreloadGathersThunders) {
    LightningData sent;
    // The first and the last slot are filled and those between left empty, so a slot that is
    // skipped or shifted in the stream shows up.
    sent.strikeTextures[0] = "fx/bolt";
    sent.strikeTextures[7] = "fx/last";
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    BitStream in(buffer, sizeof(buffer));
    LightningData received;
    received.unpackFromStream(&in);
    EXPECT_STREQ(received.strikeTextures[0], "fx/bolt");
    EXPECT_STREQ(received.strikeTextures[3], "");
    EXPECT_STREQ(received.strikeTextures[7], "fx/last");
    // No sounds were set on the sender, and an unset sound arrives as id 0.
    for (SimObjectId id : received.thunderSoundIds) {
        EXPECT_EQ(id, 0u);
    }
    EXPECT_EQ(received.strikeSoundId, 0u);

    AudioProfile first;
    AudioProfile second;
    LightningData gathered;
    // The preload moves the sounds to the front in their order: slots 2 and 6 become 0 and 1, the
    // count is 2 and slot 2 ends up empty. The filled slots are then exactly those below
    // thunderCount.
    gathered.thunderSounds[2] = &first;
    gathered.thunderSounds[6] = &second;
    char error[256] = "";
    ASSERT_TRUE(gathered.preloadResources(true, error, sizeof(error)));
    EXPECT_EQ(gathered.thunderCount, 2u);
    EXPECT_EQ(gathered.thunderSounds[0], &first);
    EXPECT_EQ(gathered.thunderSounds[1], &second);
    EXPECT_EQ(gathered.thunderSounds[2], nullptr);
}

TEST_F(LightningTest, FieldsHaveTheirDefaults) {
    run("new Lightning(FieldBolts) { dataBlock = TestBolts; };");
    auto* server = dynamic_cast<Lightning*>(Sim::lookupObject("FieldBolts"));
    ASSERT_NE(server, nullptr);
    // Script made this one, so it is listed by hand for TearDown to delete ahead of the datablock.
    mObjects.push_back(server);
    const std::string id = "FieldBolts";
    struct Case {
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"strikePeriodMin", "5"}, {"strikePeriodMax", "9"},     {"strikeWidth", "2.5"},
        {"strikeRadius", "20"},   {"chanceToHitTarget", "0.5"}, {"boltStartRadius", "20"},
        {"useFog", "1"},          {"color", "1 1 1 1"},         {"fadeColor", "0.1 0.1 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(run("return " + id + "." + c.field + ";"), c.value);
    }
    // The scale is the full size of the storm's box, so its lowest corner is half of it below the
    // centre: 512 / 2 = 256 and 300 / 2 = 150.
    EXPECT_EQ(server->getScale(), Point3F(512, 512, 300));
    EXPECT_EQ(server->getWorldBox().min, Point3F(-256, -256, -150)); // centred on the origin
    EXPECT_TRUE(server->isScopeAlways());
}

TEST_F(LightningTest, TheUpdateCarriesPlaceScaleAndLookButNotAlphaOrPeriods) {
    Lightning server;
    server.setPosition(Point3F(10, 20, 30));
    server.strikeWidth = 4.0f;
    server.chanceToHitTarget = 0.25f;
    // The alphas of 0.2 and 0.4 do not travel: both colours arrive with 1.
    server.color = ColorF(0.5f, 0.6f, 0.7f, 0.2f);
    server.fadeColor = ColorF(0.1f, 0.2f, 0.3f, 0.4f);
    server.useFog = false;
    // The strike period stays behind as well, so the ghost still has its own default of 5
    // afterwards.
    server.strikePeriodMin = 100;
    Lightning* ghost = add(true);
    ASSERT_TRUE(sendUpdate(server, *ghost, GameBase::InitialUpdateMask));
    EXPECT_EQ(ghost->getPosition(), Point3F(10, 20, 30));
    EXPECT_EQ(ghost->getScale(), Point3F(512, 512, 300));
    EXPECT_EQ(ghost->strikeWidth, 4.0f);
    EXPECT_EQ(ghost->chanceToHitTarget, 0.25f);
    EXPECT_EQ(ghost->color.red, 0.5f);
    EXPECT_EQ(ghost->color.alpha, 1.0f);
    EXPECT_EQ(ghost->fadeColor.blue, 0.3f);
    EXPECT_EQ(ghost->fadeColor.alpha, 1.0f);
    EXPECT_FALSE(ghost->useFog);
    EXPECT_EQ(ghost->strikePeriodMin, 5);

    // This packet is complete, so it is the value that gets refused: a radius that is not a
    // number. The ghost keeps the 20 it had.
    server.strikeRadius = std::nanf("");
    EXPECT_FALSE(sendUpdate(server, *ghost, Lightning::SettingsMask));
    EXPECT_EQ(ghost->strikeRadius, 20.0f);
}

TEST_F(LightningTest, PeriodsComeFromTheRangeAndTheDefaultsStrikeEveryTick) {
    struct Case {
        S32 low, high;
    };
    // The last range is the wrong way round. It must give the low value, 70, since the checks
    // below then allow nothing else.
    const Case cases[] = {{5, 9}, {40, 40}, {70, 69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        Lightning* server = new Lightning;
        // The range is set before the object joins the sim, and the period must lie inside it
        // right after that, before the first tick.
        server->strikePeriodMin = c.low;
        server->strikePeriodMax = c.high;
        ASSERT_TRUE(server->setDataBlock(mData));
        ASSERT_TRUE(server->addToSim());
        mObjects.push_back(server);
        EXPECT_GE(server->strikePeriodMs(), U32(c.low));
        EXPECT_LE(server->strikePeriodMs(), U32(c.high < c.low ? c.low : c.high));
    }
    // The first storm has the default range of 5 to 9, shorter than a tick. Four ticks still make
    // four strikes: one each, without catching up on the periods that fit in between.
    Lightning* server = mObjects[0];
    for (U32 i = 0; i < 4; ++i) {
        server->tick(nullptr);
    }
    EXPECT_EQ(run("return $LightningTest::strikes;"), "4");
}

TEST_F(LightningTest, ScriptMethodsDoNothingOnAClient) {
    // The ghost must leave the counter at 0; the same call on a server object then raises it to 1,
    // which shows that the callback does work.
    add(true)->setObjectName("GhostBolts");
    run("GhostBolts.strikeRandomPoint(); GhostBolts.warningFlashes();");
    EXPECT_EQ(run("return $LightningTest::strikes;"), "0");
    add(false)->setObjectName("ServerBolts");
    run("ServerBolts.strikeRandomPoint();");
    EXPECT_EQ(run("return $LightningTest::strikes;"), "1");
}

TEST_F(LightningTest, AStrikeWithNothingBelowLandsAtZeroWithThreeBolts) {
    Lightning* ghost = add(true, Point3F(100, 200, 150));
    ghost->createStrike(0.0f, 0.0f, nullptr); // the warning flash's corner
    ASSERT_EQ(ghost->strikes().size(), 1u);
    const LightningStrike& strike = ghost->strikes().front();
    // The two arguments are fractions of the box, so 0 and 0 mean its lowest corner: 100 - 256 =
    // -156 and 200 - 256 = -56.
    EXPECT_FLOAT_EQ(strike.x, 100.0f - 256.0f);
    EXPECT_FLOAT_EQ(strike.y, 200.0f - 256.0f);
    for (const LightningBolt& bolt : strike.bolts) {
        // The three bolts share one end point. With nothing hit below, its height is 0.
        EXPECT_EQ(bolt.endPoint, Point3F(strike.x, strike.y, 0.0f));
        // Bolts start at the top of the box, 150 + 300 / 2 = 300, and up to boltStartRadius away
        // from the strike on each axis.
        EXPECT_FLOAT_EQ(bolt.startPoint.z, 300.0f);
        EXPECT_LE(std::fabs(bolt.startPoint.x - strike.x), 20.0f);
        EXPECT_LE(std::fabs(bolt.startPoint.y - strike.y), 20.0f);
        EXPECT_EQ(bolt.width, 2.5f);
        // Ten nodes make nine segments, and there is one minor list for each segment.
        EXPECT_EQ(bolt.major.numNodes, 10u);
        EXPECT_EQ(bolt.minor.size(), 9u);
        // The bolts get start times of their own below a quarter of a second, so they need not
        // flash together.
        EXPECT_LT(bolt.renderStartTime, 0.25f);
        EXPECT_EQ(bolt.major.nodes[9].point, bolt.endPoint);
        // A bolt may have no splits, and then nothing is checked here. Those it has count as
        // started from the beginning and are at least 0.75 wide.
        for (const auto& split : bolt.splits) {
            EXPECT_GE(split->width, 0.75f);
            EXPECT_TRUE(split->started);
        }
    }
    // The strike goes once older than 1.6 seconds.
    ghost->advanceFrame(1.0f);
    // The age is now 1.5 seconds, still under the limit; the next 0.2 bring it to 1.7 and the
    // strike is removed.
    ghost->advanceFrame(0.5f);
    EXPECT_EQ(ghost->strikes().size(), 1u);
    ghost->advanceFrame(0.2f);
    EXPECT_TRUE(ghost->strikes().empty());
}

// The fade must be counted from the moment the bolt starts, not from its creation. Otherwise a
// bolt starting at 0.24 would be past its fadeStart of 0.2 already and would begin to fade in its
// first frame.
TEST(LightningBolt, ABoltShowsUnfadedForAFifthOfASecondAfterItStarts) {
    for (F32 startTime : {0.0f, 0.1f, 0.24f}) {
        SCOPED_TRACE(startTime);
        LightningBolt bolt;
        bolt.fadeStart = 0.2f;
        bolt.renderStartTime = startTime;
        F32 shownFor = 0.0f;
        bool everStarted = false;
        // The hundred frames make one second. Even the latest start, 0.24 + 0.2, leaves more than
        // half a second for the fade, so fadeAmount can get above 0.9.
        for (U32 frame = 0; frame < 100; ++frame) {
            bolt.update(0.01f);
            if (bolt.started && !everStarted) {
                everStarted = true;
                EXPECT_FALSE(bolt.fading);
            } else if (everStarted && !bolt.fading) {
                shownFor += 0.01f;
            }
        }
        EXPECT_TRUE(everStarted);
        // The 0.2 seconds are 20 frames, but the one in which the bolt starts is not added to
        // shownFor, which leaves 0.19. The tolerance is one and a half frames.
        EXPECT_NEAR(shownFor, 0.19f, 0.015f);
        EXPECT_GT(bolt.fadeAmount, 0.9f);
    }
}

TEST(LightningNodeList, AWalkRunsFromStartToEndInBoundedSteps) {
    struct Case {
        U32 nodes;
        F32 angle;
        U32 expected;
    };
    // The node count is held to 2 to 10: 0 is raised to 2, for the start and the end, and 50 is
    // lowered to 10. generateNodes writes the corrected count back to numNodes.
    const Case cases[] = {{10, 30.0f, 10}, {4, 15.0f, 4}, {0, 10.0f, 2}, {50, 10.0f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        LightningNodeList list;
        list.startPoint = Point3F(0, 0, 90);
        list.endPoint = Point3F(0, 0, 0);
        list.numNodes = c.nodes;
        list.maxAngle = c.angle;
        list.generateNodes();
        ASSERT_EQ(list.numNodes, c.expected);
        EXPECT_EQ(list.nodes[0].point, list.startPoint);
        EXPECT_EQ(list.nodes[c.expected - 1].point, list.endPoint);
        // The nodes divide the length evenly: 10 nodes over 90 units give segments of 10. A step
        // leaning by up to maxAngle covers the same distance along the line and is longer by 1 /
        // cos, so at 30 degrees it may reach about 11.5.
        const F32 segment = 90.0f / F32(c.expected - 1);
        const F32 longest = segment / std::cos(c.angle * 0.017453292f);
        // The loop leaves out the last step. That node is set on the end point, so the sideways
        // drift gathered so far is made up there and the angle does not bound its length. With
        // only 2 nodes there is nothing to check.
        for (U32 i = 1; i + 1 < c.expected; ++i) {
            const F32 step = (list.nodes[i].point - list.nodes[i - 1].point).length();
            EXPECT_GE(step, segment - 1e-3f);
            EXPECT_LE(step, longest + 1e-3f);
        }
    }
}

TEST(LightningStrikeEvent, UnresolvedGhostsDoNothingAndAMissingTargetIsLogged) {
    // This connection has no ghosts, so the ids 7 and 9 written below cannot be resolved.
    GameConnection connection;
    struct Case {
        const char* what;
        bool lightningFlag, targetFlag;
        bool logged;
    };
    // Only an announced target that cannot be found is logged. An unresolved storm alone stays
    // silent, as does an event without one.
    const Case cases[] = {
        {"no lightning", false, false, false},
        {"lightning without a target", true, false, false},
        {"a target that is not here", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        U8 packet[16] = {};
        BitStream out(packet, sizeof(packet));
        // writeBool returns the flag it wrote, so each part is written only if its flag is set.
        // The order must match what unpack reads: storm id, x and y, then the target flag and id.
        if (out.writeBool(c.lightningFlag)) {
            out.writeUnsigned(7, LightningStrikeEvent::GhostBits);
            out.writeUnitFloat(0.5f, LightningStrikeEvent::FractionBits);
            out.writeUnitFloat(0.25f, LightningStrikeEvent::FractionBits);
            if (out.writeBool(c.targetFlag)) {
                out.writeUnsigned(9, LightningStrikeEvent::GhostBits);
            }
        }
        BitStream in(packet, sizeof(packet));
        // The capture begins before the event is read, so it sees the message whether unpack or
        // process logs it.
        CapturedLog log;
        LightningStrikeEvent event;
        event.unpack(&connection, &in);
        // With no storm resolved, process must return without using it.
        event.process(&connection);
        EXPECT_EQ(event.lightning.getObject(), nullptr);
        EXPECT_EQ(log.containing("could not resolve target ghost properly").size(),
                  c.logged ? 1u : 0u);
        if (c.lightningFlag) {
            // The fractions are sent in a limited number of bits, so they come back close to the
            // value and not exact.
            EXPECT_NEAR(event.x, 0.5f, 0.001f);
            EXPECT_NEAR(event.y, 0.25f, 0.001f);
        }
    }
}

TEST(LightningDraw, AStartedBoltIsAStripOfItsWidthFacingTheCamera) {
    ASSERT_TRUE(openOffscreenGL(201, 100));
    LightningBolt bolt;
    bolt.startPoint = Point3F(10, 0, 18);
    bolt.endPoint = Point3F(10, 0, 2);
    bolt.width = 2.0f;
    // With both angles at 0 the bolt is a straight vertical line at x 10 from z 2 to 18, which
    // makes its pixels predictable. The angles have to be set before generate() builds the nodes.
    bolt.maxMajorAngle = 0.0f;
    bolt.maxMinorAngle = 0.0f;
    bolt.generate();
    glViewport(0, 0, 80, 80);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The view is 20 units over 80 pixels, so 4 pixels to a unit. The turn about x brings the
    // world's z up on the screen, and x stays as it is.
    glOrtho(0, 20, 0, 20, -200, 200);
    glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    // The camera stands off along -y, the axis this view looks along, so a strip turned towards it
    // shows its full width.
    const Point3F camera(10, -100, 10);
    Lightning::renderBolt(bolt, camera); // not started: nothing
    // Starting the bolt draws nothing by itself, so the pixel read next still shows the result of
    // the call above: black.
    bolt.started = true;
    U8 pixel[4] = {};
    glReadPixels(40, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 0);
    Lightning::renderBolt(bolt, camera);
    struct Case {
        const char* where;
        F32 x, z;
        bool lit;
    };
    // A width of 2 reaches 1 to each side, from x 9 to 11: 10.75 is inside and 11.5 outside. The
    // bolt ends at z 18, so 19 is dark.
    const Case cases[] = {
        {"middle", 10, 10, true},
        {"near the edge", 10.75f, 5, true},
        {"beside", 11.5f, 10, false},
        {"above the top", 10, 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        glReadPixels(S32(c.x * 4), S32(c.z * 4), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0] > 200, c.lit);
    }
}

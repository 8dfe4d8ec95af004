// Rigid shapes in a built world: a drop that lands, settles and falls asleep, the sub-step
// count, hanging until hit, impact callbacks, the ghost update with its spread correction,
// the control state, and the datablock's stream and preload.
#include "audio/alxState.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioDescription.h"
#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/rigidShape.h"
#include "game/gameConnection.h"
#include "game/item.h"
#include "game/trigger.h"
#include "support/scriptRun.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "fakeOpenAL.h"
#include "playerTestWorld.h"
#include "shapeBaseTestSupport.h"
#include "soundFixtures.h"
#include "sim/netConnection.h"
#include "platform/glEntryTable.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace PlayerTestWorld;

namespace {

// A unit cube about its own origin, so a crate at rest on a floor at z = 0 has its position at z =
// 0.5.
const Box3F CrateBox(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));

// An item of a small box; a real one takes its box from its shape.
class RigidBoxItem : public Item {
public:
    RigidBoxItem() { setObjBox(Box3F(Point3F(-0.25f, -0.25f, 0), Point3F(0.25f, 0.25f, 0.5f))); }
};

// A rigid shape of a given box; a real one takes its box from its shape.
class Crate : public RigidShape {
public:
    explicit Crate(const Box3F& box) { setObjBox(box); }
    // Sets how many more ticks a ghost goes on moving by itself; with none left, its ticks would
    // not run the body.
    void predict(S32 ticks) { mPredictionCount = ticks; }
    // Governs only the polygons the crate hands to others. A crate with this off still finds its
    // own contacts with the floor, which the debug picture needs.
    bool solid = true;
    // The box as its collision polygons, as a shape's collision detail gives them.
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        if (!solid) {
            return false;
        }
        // The object and the transform are set before the box is emitted, because the box is in
        // object space and the list places it by what was set last.
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }
    // Water as the last tick measured it.
    void setCoverage(F32 coverage, U32 liquidType) {
        mWaterCoverage = coverage;
        mLiquidType = liquidType;
    }
};

// Gives each test a registered datablock and a list that owns the crates. Tests change the
// datablock's fields in place, and crates already using it see the change, so a loop over cases
// sets the field before it ticks.
class RigidShapeTest : public World {
protected:
    void SetUp() override {
        World::SetUp();
        crateData.mass = 2.0f;
        // Without drag a free fall follows from gravity alone, which the sub-step case compares to
        // 1e-5.
        crateData.drag = 0.0f;
        crateData.bodyRestitution = 0.2f;
        crateData.bodyFriction = 0.5f;
        // Sub-steps short enough that a falling body meets the floor within the tolerance.
        crateData.integration = 4;
        // The name matters: the scripts below define their callbacks as CrateData::onImpact and
        // the like, and those are found through the datablock's name.
        ASSERT_TRUE(crateData.assignDataBlockId() && crateData.addToSimNamed("CrateData"));
    }
    void TearDown() override {
        for (auto& crate : crates) {
            // Some tests remove a crate themselves or never add it, so only those still registered
            // are removed. This happens before the datablock goes, as the crates refer to it.
            if (crate->isProperlyAdded()) {
                crate->removeFromSim();
            }
        }
        crateData.removeFromSim();
        World::TearDown();
    }
    // Builds a crate in the order registration needs: the ghost flag and the datablock first, then
    // adding, then the transform. The list keeps ownership, so the returned pointer holds until
    // the test ends.
    Crate* addCrate(const Point3F& position, bool ghost = false) {
        crates.push_back(std::make_unique<Crate>(CrateBox));
        Crate* crate = crates.back().get();
        crate->setModStaticFields(true); // as script's new does
        if (ghost) {
            crate->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(crate->setDataBlock(&crateData));
        EXPECT_TRUE(crate->addToSim());
        Matrix44F at;
        at.setColumn(3, position);
        crate->setTransform(at);
        return crate;
    }
    void ticks(Crate* crate, U32 count) {
        for (U32 i = 0; i < count; ++i) {
            crate->tick(nullptr);
        }
    }
    // The update for mask (as packed for the connection), read by the ghost; false when
    // the read failed.
    bool deliver(RigidShape* from, RigidShape* to, U32 mask, GameConnection* connection = nullptr) {
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        from->packUpdate(connection, mask, &out);
        // The reader gets only the bytes written, rounded up (9 bits make 2 bytes), so an unpack
        // that reads further than the pack wrote runs off the end and is reported as an error.
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        // The packet error is shared by all connections, so it is cleared before the read, to
        // leave out older errors, and after it, to leave none for the next delivery.
        NetConnection::clearPacketError();
        to->unpackUpdate(nullptr, &in);
        // A read can fail in two ways: the stream runs out, or the unpacking sets an error text.
        // Either makes the delivery fail.
        const bool good = !in.hasError() && NetConnection::getPacketError()[0] == '\0';
        NetConnection::clearPacketError();
        return good;
    }

    RigidShapeData crateData;
    // Held by pointer so that a crate's address survives the vector's growth. Declared after the
    // datablock and therefore destroyed before it.
    std::vector<std::unique_ptr<Crate>> crates;
};

TEST_F(RigidShapeTest, ADropLandsOnTheFloorAndFallsAsleepInItsEleventhQuietSubStep) {
    addFloor();
    Crate* crate = addCrate(Point3F(0, 0, 2));
    bool landed = false;
    U32 tick = 0;
    // The limit of 400 ticks of 32 ms is 12.8 seconds, so a body that never sleeps ends the loop
    // and fails below instead of hanging.
    for (; tick < 400 && !crate->body().atRest; ++tick) {
        crate->tick(nullptr);
        // Collected on each tick, since falling asleep clears the hit flag and the state after the
        // loop no longer shows the landing.
        landed = landed || crate->hasBeenHit();
        // The centre may sink to 0.2 below its resting height of 0.5 in the landing, but no
        // deeper.
        EXPECT_GT(crate->getPosition().z, 0.3f) << "tick " << tick;
    }
    EXPECT_TRUE(landed);
    ASSERT_TRUE(crate->body().atRest) << "still moving after " << tick << " ticks";
    EXPECT_NEAR(crate->getPosition().z, 0.5f, 0.15f);
    // The count has to go past the limit, not just reach it, before the body is put to sleep.
    EXPECT_GT(crate->restCount(), RigidShape::RestSubSteps);
    EXPECT_FALSE(crate->hasBeenHit());
    EXPECT_EQ(crate->body().linVelocity, Point3F(0, 0, 0));

    // Each later sub-step wakes, meets the floor again and sleeps without moving.
    const Point3F restingAt = crate->getPosition();
    // Twenty ticks of four sub-steps make 80 chances to creep; the tolerance is for the whole of
    // them.
    ticks(crate, 20);
    EXPECT_TRUE(crate->body().atRest);
    EXPECT_NEAR((crate->getPosition() - restingAt).length(), 0.0f, 1e-4f);
}

TEST_F(RigidShapeTest, AScaledShapeRestsOnItsScaledBox) {
    addFloor();
    crates.push_back(std::make_unique<Crate>(CrateBox));
    Crate* crate = crates.back().get();
    // Doubling the scale moves the underside from 0.5 to 1 below the position, which is the
    // resting height expected below.
    crate->setScale(Point3F(2, 2, 2));
    ASSERT_TRUE(crate->setDataBlock(&crateData));
    ASSERT_TRUE(crate->addToSim());
    Matrix44F at;
    at.setColumn(3, Point3F(0, 0, 3));
    crate->setTransform(at);
    ticks(crate, 200);
    EXPECT_TRUE(crate->body().atRest);
    EXPECT_NEAR(crate->getPosition().z, 1.0f, 0.15f);
}

TEST_F(RigidShapeTest, ADropOnTerrainComesToRestOnTheGround) {
    ShapeTestFiles::startResources();
    TerrainFile* flat = new TerrainFile;
    for (U32 y = 0; y < TerrainFile::BlockSize; ++y) {
        for (U32 x = 0; x < TerrainFile::BlockSize; ++x) {
            // Heights are stored as scaled 16-bit integers, so 50 units are multiplied by
            // HeightScale before the cast.
            flat->heights[TerrainFile::squareIndex(x, y)] = U16(50 * TerrainFile::HeightScale);
        }
    }
    // Built once all the squares have their height, since the tree is derived from them.
    flat->buildHeightTree();
    // Locked, so that the block's load with its CRC finds the instance instead of a file.
    ResManager::get()->registerInstance("terrains/flat.ter", flat, true);
    TerrainBlock* ground = new TerrainBlock;
    // Needed before the assignment below, so that setting a field by name reaches the built-in
    // one.
    ground->setModStaticFields(true);
    ground->assignFieldByName("terrainFile", "terrains/flat.ter");
    ASSERT_TRUE(ground->addToSim());
    Crate* crate = addCrate(Point3F(3, 4, 52));
    ticks(crate, 200);
    EXPECT_TRUE(crate->body().atRest);
    EXPECT_NEAR(crate->getPosition().z, 50.5f, 0.15f);
    // The crate and the terrain leave before the resource manager is destroyed, because the
    // terrain uses the file registered there. TearDown then skips the crate, as it is no longer
    // registered.
    crate->removeFromSim();
    ground->deleteSelf();
    ResManager::destroy();
}

TEST_F(RigidShapeTest, TheSubStepCountDividesTheTick) {
    struct Case { S32 integration; F32 drop; };
    // Free fall from rest over one tick of n sub-steps: position takes each step's old
    // velocity, so the drop is g dt^2 (0 + 1 + ... + n-1) with dt = 0.032 / n.
    const Case cases[] = {{1, 0.0f}, {4, 20.0f * 0.008f * 0.008f * 6.0f}, {0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.integration);
        crateData.integration = c.integration;
        Crate* crate = addCrate(Point3F(0, 0, 10));
        crate->tick(nullptr);
        EXPECT_NEAR(crate->getPosition().z, 10.0f - c.drop, 1e-5f);
        // The speed after the tick does not depend on the number of sub-steps: 20 x 0.032 = 0.64,
        // unless there are none.
        const F32 speed = c.integration == 0 ? 0.0f : 20.0f * 0.032f;
        EXPECT_NEAR(crate->getVelocity().z, -speed, 1e-4f);
        // The object still takes the body's transform and marks its position.
        EXPECT_NE(crate->dirtyMask() & RigidShape::PositionMask, 0u);
    }
}

TEST_F(RigidShapeTest, OnlyMoveOnHitHangsInTheAirUntilAContact) {
    addFloor();
    struct Case { F32 height; bool moves; };
    // At 0.55 the underside is 0.05 above the floor, near enough to count as a contact; at 3
    // nothing is in reach.
    const Case cases[] = {{3.0f, false}, {0.55f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Crate* crate = addCrate(Point3F(0, 0, c.height));
        crate->assignFieldByName("EnableOnlyMoveOnHit", "1");
        ticks(crate, 10);
        // Sleeping clears the hit flag, so a crate that was hit and has already settled is
        // recognised by its rest state.
        EXPECT_EQ(crate->hasBeenHit() || crate->body().atRest, c.moves);
        if (!c.moves) {
            // Compared exactly: a hanging crate must not take even one step of gravity.
            EXPECT_EQ(crate->getPosition().z, c.height);
        }
    }
}

// Both cases land at the same speed and differ only in the datablock's minimum. At 10 units a
// second the impact is above 1 and far below 1000, so only the first calls the script.
TEST_F(RigidShapeTest, TheServerRaisesOnImpactOnlyAboveTheMinimumSpeed) {
    addFloor();
    run("$rigid::impacts = 0; $rigid::last = \"\";"
        "function CrateData::onImpact(%this, %obj, %other, %vec, %len) {"
        "  $rigid::impacts++; $rigid::last = VectorLen(%vec); }");
    struct Case { F32 minimum; bool raised; };
    const Case cases[] = {{1.0f, true}, {1000.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        crateData.minImpactSpeed = c.minimum;
        run("$rigid::impacts = 0;");
        Crate* crate = addCrate(Point3F(0, 0, 0.55f));
        crate->body().linMomentum.set(0, 0, -20.0f); // 10 units a second down
        crate->body().refreshVelocities();
        crate->tick(nullptr);
        // Any number above zero will do, since one tick may report several contacts. The default
        // of -1 makes an unset counter count as not raised.
        EXPECT_EQ(Con::getVariableInt("$rigid::impacts", -1) > 0, c.raised);
        if (c.raised) {
            // The length of the reported vector has to agree with the limit that let the callback
            // through.
            EXPECT_GT(Con::getVariableFloat("$rigid::last", 0.0f), c.minimum);
        }
    }
}

TEST_F(RigidShapeTest, TheGhostTakesTheBodyAndSpreadsACorrectionOverTicks) {
    Crate* crate = addCrate(Point3F(2, 4, 5));
    crates.push_back(std::make_unique<Crate>(CrateBox));
    Crate* ghost = crates.back().get();
    // Built by hand rather than by addCrate, because here the first update must arrive between
    // setting the datablock and adding the ghost.
    ghost->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost->setDataBlock(&crateData));
    // The first update places the ghost before it is added.
    ASSERT_TRUE(deliver(crate, ghost, ~0u));
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_NEAR((ghost->getPosition() - Point3F(2, 4, 5)).length(), 0.0f, 0.01f);
    // An update refills the ghost's count of ticks to predict, and the first one leaves no
    // correction to spread.
    EXPECT_EQ(ghost->predictionCount(), RigidShape::PredictionTicks);
    EXPECT_EQ(ghost->delta().dt, 0.0f);

    // Both speeds zero: the correction takes delta.dt + 3 ticks.
    Matrix44F moved;
    moved.setColumn(3, Point3F(6, 4, 5));
    crate->setTransform(moved);
    crate->body().atRest = true;
    ASSERT_TRUE(deliver(crate, ghost, RigidShape::PositionMask));
    EXPECT_EQ(ghost->delta().warpTicks, 3);
    // The server moved from x = 2 to x = 6, so 4 units over 3 ticks are 1.333 each and the ghost
    // passes 3.33 and 4.67 on its way to 6.
    EXPECT_NEAR(ghost->delta().warpOffset.x, 4.0f / 3.0f, 0.01f);
    for (U32 i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ghost->tick(nullptr);
        EXPECT_NEAR(ghost->getPosition().x, 2.0f + 4.0f * F32(i) / 3.0f, 0.01f);
    }
}

// Once the object exists on the controlling client, position updates no longer carry the body to
// it; the control state does that. The initial update must still place the object, since nothing
// else has done so by then.
TEST_F(RigidShapeTest, TheControllingClientGetsOnlyTheFirstUpdateWhole) {
    GameConnection controller;
    Crate* crate = addCrate(Point3F(1, 2, 3));
    crate->setControllingClient(&controller);
    struct Case { const char* name; U32 mask; bool placed; };
    const Case cases[] = {
        {"initial", ~0u, true},
        {"later", RigidShape::PositionMask | RigidShape::EnergyMask, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ghost per case, never added, so that one left untouched by the update still
        // stands at its starting place, well away from (1, 2, 3).
        Crate ghost(CrateBox);
        ghost.setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost.setDataBlock(&crateData));
        ASSERT_TRUE(deliver(crate, &ghost, c.mask, &controller));
        EXPECT_EQ((ghost.getPosition() - Point3F(1, 2, 3)).length() < 0.01f, c.placed);
        EXPECT_EQ(ghost.predictionCount(), c.placed ? RigidShape::PredictionTicks : 0);
    }
    // The connection is a local that ends with this test, while the crate lives on until TearDown,
    // so the link is cut first.
    crate->setControllingClient(nullptr);
}

// The energy of a shape goes to the connection that controls something mounted on it, even though
// nobody controls the shape itself. Another connection's ghost keeps its level of 0.
TEST_F(RigidShapeTest, TheEnergyGoesToTheClientWhoseRiderIsAboard) {
    crateData.maxEnergy = 100.0f;
    GameConnection rider;
    Crate* crate = addCrate(Point3F(1, 2, 3));
    crates.push_back(std::make_unique<Crate>(CrateBox));
    Crate* aboard = crates.back().get();
    ASSERT_TRUE(aboard->setDataBlock(&crateData));
    ASSERT_TRUE(aboard->addToSim());
    crate->mountObject(aboard, 0);
    // The rider, not the crate, is controlled, so the sender has to look through the mounted
    // objects to find this connection.
    aboard->setControllingClient(&rider);
    crate->setEnergyLevel(40.0f);
    EXPECT_NE(crate->dirtyMask() & RigidShape::EnergyMask, 0u);
    struct Case { const char* name; GameConnection* connection; F32 energy; };
    GameConnection other;
    const Case cases[] = {{"the rider's client", &rider, 40.0f}, {"another", &other, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Crate* ghost = addCrate(Point3F(0, 0, 0), true);
        ASSERT_TRUE(deliver(crate, ghost, RigidShape::EnergyMask, c.connection));
        EXPECT_NEAR(ghost->getEnergyLevel(), c.energy, 0.5f);
    }
    // Both links are undone while the connection still exists and before TearDown removes the two
    // shapes in turn.
    aboard->setControllingClient(nullptr);
    aboard->unmount();
}

TEST_F(RigidShapeTest, AGhostReadsTheBodyStateBeforeItIsAdded) {
    Crate* crate = addCrate(Point3F(1, 2, 3));
    crate->body().linMomentum.set(2, 0, 0);
    crate->body().refreshVelocities();
    Crate ghost(CrateBox);
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(&crateData));
    ASSERT_TRUE(deliver(crate, &ghost, ~0u));
    EXPECT_EQ(ghost.delta().dt, 0.0f);
    // With no earlier place to come from, a ghost not yet added jumps to the position instead of
    // spreading a correction.
    EXPECT_EQ(ghost.delta().warpTicks, 0);
    EXPECT_NEAR((ghost.getPosition() - Point3F(1, 2, 3)).length(), 0.0f, 0.01f);
    // The speed is momentum 2 over mass 2, so the ghost must have derived its velocity from what
    // it read.
    EXPECT_NEAR(ghost.getVelocity().x, 1.0f, 1e-6f);
}

TEST_F(RigidShapeTest, ABadBodyStateIsRefusedWhole) {
    Crate* crate = addCrate(Point3F(1, 2, 3));
    Crate* ghost = addCrate(Point3F(7, 7, 7), true);
    // A momentum that is not a number has to fail the read before any part is applied: position
    // and velocity below are still those the ghost had, not a mixture of old and new.
    crate->body().linMomentum.set(std::nanf(""), 0, 0);
    EXPECT_FALSE(deliver(crate, ghost, RigidShape::PositionMask));
    EXPECT_EQ(ghost->getPosition(), Point3F(7, 7, 7));
    EXPECT_EQ(ghost->getVelocity(), Point3F(0, 0, 0));
}

TEST_F(RigidShapeTest, TheControlStateCarriesTheBody) {
    Crate* crate = addCrate(Point3F(1, 2, 3));
    crate->body().linMomentum.set(4, 0, 0);
    crate->body().angMomentum.set(0, 0, 0.8f);
    crate->body().refreshVelocities();
    crate->assignFieldByName("disableMove", "1");
    Crate* ghost = addCrate(Point3F(0, 0, 0), true);
    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    crate->writeControlState(nullptr, &out);
    BitStream in(buffer, sizeof(buffer));
    ghost->readControlState(nullptr, &in);
    EXPECT_FALSE(in.hasError());
    // Compared exactly, so the control state has to carry the position in full precision, unlike
    // the update for ghosts, which these tests compare with a tolerance.
    EXPECT_EQ(ghost->body().linPosition, Point3F(1, 2, 3));
    EXPECT_NEAR(ghost->getVelocity().x, 2.0f, 1e-6f);
    // The inverse inertia is refreshed before the angular velocity: 0.8 / (0.4 x 2).
    EXPECT_NEAR(ghost->body().angVelocity.z, 1.0f, 1e-5f);
    // The field is set on the sender only, so finding it here shows that the flag travels with the
    // body.
    EXPECT_STREQ(ghost->getFieldByName(internString("disableMove"), nullptr), "1");
}

TEST_F(RigidShapeTest, TheServerReportsEnteringAndLeavingWater) {
    run("$rigid::water = \"\";"
        "function CrateData::onEnterLiquid(%this, %obj, %coverage, %type) {"
        "  $rigid::water = $rigid::water @ \"enter \" @ %coverage @ \" \" @ %type @ \" \"; }"
        "function CrateData::onLeaveLiquid(%this, %obj, %type) {"
        "  $rigid::water = $rigid::water @ \"leave \" @ %type @ \" \"; }");
    Crate* crate = addCrate(Point3F(0, 0, 10));
    crate->setCoverage(0.5f, 2);
    // The tick compares the coverage left by the last one with its own state: 0.5 of type 2 means
    // entering, and the measurement made later in the same tick replaces it.
    crate->tick(nullptr);
    EXPECT_TRUE(crate->isInWater());
    // This tick measured no water (none is placed): the next one leaves it.
    crate->tick(nullptr);
    EXPECT_FALSE(crate->isInWater());
    // One string shows that each callback came once and in order. The type given on leaving is 0,
    // because the new measurement has already replaced type 2.
    EXPECT_EQ(std::string(Con::getVariableValue("$rigid::water")), "enter 0.5 2 leave 0 ");
}

TEST_F(RigidShapeTest, AGhostIsInWaterFromFourFifthsCovered) {
    struct Case { F32 coverage; bool inWater; };
    // The values 0.79 and 0.8 close in on the limit and show that 0.8 itself counts. A crate on
    // the server already enters at 0.5, as the callbacks above show.
    const Case cases[] = {{0.5f, false}, {0.79f, false}, {0.8f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coverage);
        Crate* ghost = addCrate(Point3F(0, 0, 10), true);
        ghost->body().linMomentum.set(0, 0, -1);
        ghost->body().refreshVelocities();
        // A ghost moves by the last move while its prediction lasts.
        ghost->predict(5);
        ghost->setCoverage(c.coverage, 1);
        ghost->tick(nullptr);
        EXPECT_EQ(ghost->isInWater(), c.inWater);
    }
}

TEST_F(RigidShapeTest, ATriggerIsOfferedTheShapeInside) {
    run("$rigid::triggered = 0;"
        "function RigidTriggerData::onEnterTrigger(%this, %trigger, %obj) {"
        "  $rigid::triggered++; }");
    TriggerData* triggerData = new TriggerData;
    ASSERT_TRUE(triggerData->assignDataBlockId() && triggerData->addToSimNamed("RigidTriggerData"));
    Trigger* trigger = new Trigger;
    trigger->setModStaticFields(true);
    ASSERT_TRUE(trigger->setDataBlock(triggerData));
    // A corner and three edges: a unit box reaching along +x, -y and +z. Scaled by 4 and placed at
    // (-2, 2, -2), it spans -2 to 2 on each axis, so the crate at the origin is well inside.
    trigger->assignFieldByName("polyhedron", "0 0 0 1 0 0 0 -1 0 0 0 1");
    trigger->setScale(Point3F(4, 4, 4));
    Matrix44F at;
    at.setColumn(3, Point3F(-2, 2, -2));
    trigger->setTransform(at);
    ASSERT_TRUE(trigger->addToSim());
    Crate* crate = addCrate(Point3F(0, 0, 0));
    crate->tick(nullptr);
    // Exactly one: the crate is offered to the trigger in this tick, and entering is reported
    // once.
    EXPECT_EQ(Con::getVariableInt("$rigid::triggered", -1), 1);
    // The trigger goes before its datablock, which it refers to.
    trigger->deleteSelf();
    triggerData->deleteSelf();
}

TEST_F(RigidShapeTest, TheChaseCameraStandsBehindAndStopsShortOfAWall) {
    crateData.cameraMinDist = 0.0f;
    crateData.cameraMaxDist = 10.0f;
    crateData.cameraOffset = 1.0f;
    Crate* crate = addCrate(Point3F(0, 0, 5));
    struct Case { const char* name; bool wall; F32 y; };
    // Looking along +y: the camera backs off along -y, lifted by the offset; a wall at
    // y = -4 stops it a tenth of its reach (1 unit) short.
    const Case cases[] = {{"open", false, -10.0f}, {"wall", true, -3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolidBox* wall = c.wall ? addSolid(Box3F(Point3F(-5, -1, 0), Point3F(5, 0, 10)),
                                           Point3F(0, -4, 0))
                                : nullptr;
        // Declared anew for each case, because the camera call takes it by pointer and could
        // change it.
        F32 zoom = 1.0f;
        Matrix44F camera;
        crate->getCameraTransform(&zoom, &camera);
        Point3F position;
        camera.getColumn(3, position);
        EXPECT_NEAR(position.x, 0.0f, 1e-4f);
        EXPECT_NEAR(position.y, c.y, 0.05f);
        // The height is checked only without the wall: a path cut short by the wall has not
        // climbed the whole offset.
        if (!c.wall) {
            EXPECT_NEAR(position.z, 6.0f, 1e-4f);
        }
        // The wall is taken out of the world and off the fixture's list, which held it last, so
        // that the calls that follow look through open space.
        if (wall) {
            wall->removeFromSim();
            solids.pop_back();
        }
    }
    // Zoomed all the way in, the camera is the eye.
    F32 zoom = 0.0f;
    Matrix44F eye;
    crate->getCameraTransform(&zoom, &eye);
    // Elements 7 and 11 are the y and z of the position column; the crate stands at (0, 0, 5) and
    // the eye has no offset.
    EXPECT_EQ(eye.m[7], 0.0f);
    EXPECT_EQ(eye.m[11], 5.0f);
}

// The crate touches a trigger and an item at once, and the trigger's script deletes the item
// during the crate's tick. The tick must notice that the item is gone and not go on to use it.
TEST_F(RigidShapeTest, ATriggerScriptDeletingAnotherTouchedObjectIsSurvived) {
    ItemData itemData;
    ASSERT_TRUE(itemData.assignDataBlockId() && itemData.addToSim());
    // On the heap, because the script's delete() frees it; the crates' list or a local would free
    // it a second time.
    Item* item = new RigidBoxItem;
    ASSERT_TRUE(item->setDataBlock(&itemData));
    ASSERT_TRUE(item->addToSim());
    item->setTransform(Matrix44F());
    run("$rigid::item = " + std::to_string(item->getId()) + ";"
        "function RigidDeletingData::onEnterTrigger(%this, %trigger, %obj) {"
        "  if (isObject($rigid::item)) $rigid::item.delete(); }");
    TriggerData* triggerData = new TriggerData;
    ASSERT_TRUE(triggerData->assignDataBlockId() &&
                triggerData->addToSimNamed("RigidDeletingData"));
    Trigger* trigger = new Trigger;
    trigger->setModStaticFields(true);
    ASSERT_TRUE(trigger->setDataBlock(triggerData));
    trigger->assignFieldByName("polyhedron", "0 0 0 1 0 0 0 -1 0 0 0 1");
    trigger->setScale(Point3F(4, 4, 4));
    Matrix44F at;
    at.setColumn(3, Point3F(-2, 2, -2));
    trigger->setTransform(at);
    ASSERT_TRUE(trigger->addToSim());
    Crate* crate = addCrate(Point3F(0, 0, 0));
    crate->tick(nullptr);
    EXPECT_EQ(Sim::lookupObjectById(SimObjectId(Con::getVariableInt("$rigid::item", 0))),
              nullptr);
    trigger->deleteSelf();
    triggerData->deleteSelf();
    // A local object, so it is only unregistered here; deleteSelf would free memory that belongs
    // to the stack.
    itemData.removeFromSim();
}

TEST_F(RigidShapeTest, AScriptDeletingTheShapeInItsTickEndsTheTick) {
    addFloor();
    struct Case { const char* name; const char* script; };
    const Case cases[] = {
        {"impact", "function CrateData::onImpact(%this, %obj, %other, %vec) { %obj.delete(); }"},
        {"water", "function CrateData::onEnterLiquid(%this, %obj, %c, %t) { %obj.delete(); }"},
    };
    crateData.minImpactSpeed = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(c.script);
        // Not put in the owning list: the script deletes this crate in its tick, and an owner
        // would delete it again.
        Crate* crate = new Crate(CrateBox);
        ASSERT_TRUE(crate->setDataBlock(&crateData));
        ASSERT_TRUE(crate->addToSim());
        Matrix44F at;
        at.setColumn(3, Point3F(0, 0, 0.55f));
        crate->setTransform(at);
        crate->body().linMomentum.set(0, 0, -20.0f);
        crate->body().refreshVelocities();
        // Each crate both falls fast enough for an impact and starts in water; which callback
        // deletes it depends only on the script run for the case.
        crate->setCoverage(0.5f, 1);
        // Taken before the tick, since the pointer may not be used once the script has deleted the
        // crate.
        const SimObjectId id = crate->getId();
        crate->tick(nullptr);
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
        // Both callbacks are replaced by empty ones, so that a deleting script does not reach the
        // next case, where the other one is meant to act.
        run("function CrateData::onImpact(%this, %obj, %other, %vec) {}"
            "function CrateData::onEnterLiquid(%this, %obj, %c, %t) {}");
    }
}

TEST_F(RigidShapeTest, AGhostLeavesATrailOfItsDatablocksEmitter) {
    run("datablock ParticleData(RigidTrailParticle) { lifetimeMS = 2000; };"
        "datablock ParticleEmitterData(RigidTrail) { particles = \"RigidTrailParticle\";"
        "ejectionPeriodMS = 10; };");
    ParticleEmitterData* trail = asParticleEmitterData(Sim::lookupObject("RigidTrail"));
    ASSERT_NE(trail, nullptr);
    crateData.particleTrailEmitter = trail;
    Crate* crate = addCrate(Point3F(1, 2, 3));
    struct Case { const char* name; bool bad; };
    const Case cases[] = {{"known emitter", false}, {"unknown id", true}};
    // These pointers become null when their emitter goes away by itself, which the clean-up below
    // relies on.
    std::vector<SimObjectPtr<ParticleEmitter>> trails;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        // Packed while the datablock still names the emitter, so the two cases send the same
        // update and differ only in what the ghost finds.
        crate->packUpdate(nullptr, ~0u, &out);
        if (c.bad) {
            // The same update naming a datablock id nothing has.
            crateData.particleTrailEmitter = nullptr;
        }
        crates.push_back(std::make_unique<Crate>(CrateBox));
        Crate* ghost = crates.back().get();
        ghost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(ghost->setDataBlock(&crateData));
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        ghost->unpackUpdate(nullptr, &in);
        if (c.bad) {
            // Deleted after the ghost has read the id and before it is added, so the id names
            // nothing when the ghost sets up its trail. The ghost must still be added, just
            // without one.
            trail->deleteSelf();
        }
        ASSERT_TRUE(ghost->addToSim());
        EXPECT_EQ(ghost->trailEmitter() != nullptr, !c.bad);
        if (!c.bad) {
            ghost->body().linMomentum.set(10, 0, 0);
            ghost->body().refreshVelocities();
            // At 5 units a second for a tenth of a second, with 10 ms between particles, there is
            // ample time to leave some.
            ghost->advanceFrame(0.1f);
            EXPECT_GT(ghost->trailEmitter()->particleCount(), 0u);
            trails.push_back(ghost->trailEmitter());
        }
        // Removed within the loop, so that what is left of the trail belongs to the emitter alone.
        ghost->removeFromSim();
    }
    // A trail outlives its shape while its particles last; it goes before their datablock,
    // so that no later client tick moves particles of a deleted datablock.
    for (SimObjectPtr<ParticleEmitter>& left : trails) {
        if (!left.isNull()) {
            left->deleteSelf();
        }
    }
    crateData.particleTrailEmitter = nullptr;
    // The particle datablock goes last, after the emitters and the emitter datablock that name it.
    run("RigidTrailParticle.delete();");
}

TEST_F(RigidShapeTest, TheDatablockStreamCarriesEveryValue) {
    AudioProfile* thud = new AudioProfile;
    ASSERT_TRUE(thud->assignDataBlockId() && thud->addToSim());
    RigidShapeData sent;
    sent.gravityScale = 0.5f;
    sent.bodyRestitution = 0.25f;
    sent.bodyFriction = 0.75f;
    // One profile serves both a sound sent as an id and one that is looked up on reading; it stays
    // registered until the checks are done.
    sent.hardImpactSound = thud;
    sent.minImpactSpeed = 3.0f;
    sent.integration = 4;
    sent.collisionTol = 0.2f;
    sent.massBox.set(1, 2, 3);
    sent.cameraRoll = false;
    sent.cameraOffset = 1.5f;
    sent.waterSound[RigidShapeData::ImpactWaterHard] = thud;
    sent.dragForce = 0.3f;
    sent.particleTrailEmitterId = 0;
    U8 buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    RigidShapeData received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackFromStream(&in);
    EXPECT_FALSE(in.hasError());
    EXPECT_EQ(received.gravityScale, 0.5f);
    EXPECT_EQ(received.bodyRestitution, 0.25f);
    EXPECT_EQ(received.bodyFriction, 0.75f);
    EXPECT_EQ(received.softImpactSoundId, 0u);
    // Impact sounds arrive as ids and their pointers wait for preload, while the water sounds
    // below are already pointers after reading. An unset sound arrives as id 0.
    EXPECT_EQ(received.hardImpactSoundId, thud->getId());
    EXPECT_EQ(received.hardImpactSound, nullptr); // until preload
    EXPECT_EQ(received.minImpactSpeed, 3.0f);
    EXPECT_EQ(received.integration, 4);
    // A value like 0.2 has no short binary form, so equality shows that the stream sends the
    // number in full.
    EXPECT_EQ(received.collisionTol, 0.2f);
    EXPECT_EQ(received.massBox, Point3F(1, 2, 3));
    EXPECT_FALSE(received.cameraRoll);
    EXPECT_EQ(received.cameraOffset, 1.5f);
    EXPECT_EQ(received.waterSound[RigidShapeData::ImpactWaterHard], thud);
    EXPECT_EQ(received.waterSound[RigidShapeData::WaterWake], nullptr);
    EXPECT_EQ(received.dragForce, 0.3f);
    thud->deleteSelf();
}

TEST_F(RigidShapeTest, PreloadRaisesTheDragForceAndCentresTheMass) {
    RigidShapeData data;
    data.dragForce = 0.0f;
    data.massCenter.set(1, 2, 3);
    data.particleTrailEmitterId = 4000; // names nothing
    char error[256] = {};
    // An emitter id that names nothing does not fail the preload; the pointer just stays null.
    EXPECT_TRUE(data.preloadResources(false, error, sizeof(error)));
    // Zero drag force is lifted to a minimum of 0.01, so values from script below that do not stay
    // as given.
    EXPECT_FLOAT_EQ(data.dragForce, 0.01f);
    EXPECT_EQ(data.massCenter, Point3F(0, 0, 0));
    EXPECT_EQ(data.particleTrailEmitter, nullptr);
}

TEST_F(RigidShapeTest, ADatablockOfAnotherClassIsRefused) {
    crates.push_back(std::make_unique<Crate>(CrateBox));
    ShapeBaseData other;
    ASSERT_TRUE(other.assignDataBlockId() && other.addToSim());
    // Either step may refuse, and adding is tried only if the datablock was accepted. The crate
    // therefore stays unregistered, and TearDown passes over it.
    EXPECT_FALSE(crates.back()->setDataBlock(&other) && crates.back()->addToSim());
    other.removeFromSim();
}

} // namespace

namespace {

// The debug picture seen from above: world x and y 0..4 at this many pixels a unit.
constexpr S32 RigidPixelsPerUnit = 25;
// Four units at 25 pixels make a picture of 100 x 100, which fits the window opened below.
constexpr S32 RigidViewUnits = 4;

class RigidShapeDrawTest : public RigidShapeTest {
protected:
    // Every drawing test opens the same window size; the first one opened stays.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }
    void TearDown() override {
        // The flag is shared by all objects, so it is switched off again for the tests that
        // follow.
        GameBase::smShowBoundingBox = 0;
        RigidShapeTest::TearDown();
    }
    // Clears the picture and sets a view straight down the z axis, with x to the right and y up,
    // so a world point (x, y) lands on pixel (25x, 25y). Blending is off so that the colours read
    // back are those drawn.
    static void clear() {
        glViewport(0, 0, RigidViewUnits * RigidPixelsPerUnit, RigidViewUnits * RigidPixelsPerUnit);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, RigidViewUnits, 0, RigidViewUnits, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // Whether a pixel within two of the world point has the colour (channels above 200 or
    // below 60 as given).
    static bool colourNear(F32 x, F32 y, bool red, bool green, bool blue) {
        U8 pixels[5 * 5 * 4] = {};
        // Reads a 5 x 5 square about the point; (2, 2) covers pixels 48 to 52 both ways. The
        // margin allows for how lines and points are rounded to pixels.
        glReadPixels(S32(x * RigidPixelsPerUnit) - 2, S32(y * RigidPixelsPerUnit) - 2, 5, 5,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // Values from 60 to 200 match neither state, so a grey or half-covered pixel never passes
        // for a full colour.
        auto is = [](U8 value, bool on) { return on ? value > 200 : value < 60; };
        for (U32 i = 0; i < 25; ++i) {
            if (is(pixels[i * 4], red) && is(pixels[i * 4 + 1], green) &&
                is(pixels[i * 4 + 2], blue)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(RigidShapeDrawTest, TheDebugPictureShowsTheCentreAndEveryContact) {
    addFloor();
    Crate* crate = addCrate(Point3F(2, 2, 0.55f));
    crate->solid = false; // the polygons would cover the rest
    // The tick fills the collision list that the picture draws; at 0.55 the crate is close enough
    // to the floor to have contacts.
    crate->tick(nullptr);
    ASSERT_GT(crate->collisionList().count, 0);
    const Point3F contact = crate->collisionList().records[0].point;
    // First without the flag, to show that the same points stay dark unless the picture is asked
    // for.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "boxes on" : "boxes off");
        GameBase::smShowBoundingBox = on ? 1 : 0;
        clear();
        crate->drawShape(nullptr, nullptr);
        const Point3F centre = crate->getPosition();
        // The mark at the centre is white; looking 0.1 to its right, 2.5 pixels, finds a line that
        // runs out from the centre.
        EXPECT_EQ(colourNear(centre.x + 0.1f, centre.y, true, true, true), on);
        EXPECT_EQ(colourNear(contact.x, contact.y, false, false, true), on);
    }
}

TEST_F(RigidShapeDrawTest, TheDebugPictureOutlinesTheCollisionPolygons) {
    Crate* crate = addCrate(Point3F(2, 2, 0.5f));
    GameBase::smShowBoundingBox = 1;
    U8 edge[4] = {};
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "solid" : "without polygons");
        crate->solid = solid;
        clear();
        crate->drawShape(nullptr, nullptr);
        // The box's side at x = 1.5 in grey outline.
        glReadPixels(S32(1.5f * RigidPixelsPerUnit), S32(2.0f * RigidPixelsPerUnit) + 5, 1, 1,
                     GL_RGBA, GL_UNSIGNED_BYTE, edge);
        // The outline is grey at 0.6 of full brightness, and 0.6 x 255 = 153. Without polygons the
        // background's 0 remains.
        EXPECT_EQ(edge[1], solid ? 153 : 0);
    }
}

} // namespace

namespace {

// Impacts on a client, played into the recording OpenAL: each sound a wave file of its own
// length, so the size of the buffer played tells which one it was.
class RigidShapeSoundTest : public RigidShapeTest {
protected:
    void SetUp() override {
        RigidShapeTest::SetUp();
        ShapeTestFiles::startResources();
        // Registered before any sound is added, since the resource manager needs it to build an
        // object from a .wav file.
        ResManager::get()->setCreateFunction(".wav", constructWavResource);
        ASSERT_TRUE(Alx::openAudioDevice());
        description = new AudioDescription;
        description->mSettings.is3D = true;
        ASSERT_TRUE(description->assignDataBlockId() && description->addToSim());
        soft = addSound("sounds/soft.wav", SoftBytes);
        hard = addSound("sounds/hard.wav", HardBytes);
        crateData.softImpactSound = soft;
        crateData.hardImpactSound = hard;
        // Sub-steps short enough for 60 units a second within the tolerance.
        crateData.integration = 32;
    }
    void TearDown() override {
        // The order follows who uses what: the datablock drops its sounds, the base removes crates
        // and datablock, then the profiles go, then the description they share, and only then the
        // audio system and the resource manager.
        crateData.softImpactSound = nullptr;
        crateData.hardImpactSound = nullptr;
        RigidShapeTest::TearDown();
        for (AudioProfile* profile : {soft, hard}) {
            profile->deleteSelf();
        }
        description->deleteSelf();
        audioShutdown();
        ResManager::destroy();
    }
    AudioProfile* addSound(const char* file, U32 bytes) {
        // The file has to exist on disk before the resource manager is told of it, and the profile
        // refers to it by the same interned name.
        mWorking.folder().write(file, SoundFixtures::pcmWav(1, 22050, 16, bytes));
        ResManager::get()->addFile(file);
        AudioProfile* profile = new AudioProfile;
        profile->mFilename = internString(file);
        profile->mDescription = description;
        EXPECT_TRUE(profile->assignDataBlockId() && profile->addToSim());
        return profile;
    }
    // Follows each recorded play call back to a size: the number after the first blank is the
    // source, the source names its buffer, and the buffer's size tells the two sounds apart. The
    // result is in the order of play.
    std::vector<ALsizei> playedSizes() {
        std::vector<ALsizei> sizes;
        for (const std::string& call : mOpenAL.callsOf("alSourcePlay")) {
            const ALuint source = ALuint(std::stoul(call.substr(call.find(' ') + 1)));
            const ALuint buffer = ALuint(mOpenAL.source(source).integers[AL_BUFFER]);
            sizes.push_back(mOpenAL.buffers[buffer].size);
        }
        return sizes;
    }

    static constexpr U32 SoftBytes = 2002;
    static constexpr U32 HardBytes = 4004;
    WorkingFolder mWorking;
    FakeOpenAL mOpenAL;
    AudioDescription* description = nullptr;
    AudioProfile* soft = nullptr;
    AudioProfile* hard = nullptr;
};

TEST_F(RigidShapeSoundTest, AClientLandingPlaysTheSoundOfItsImpactSpeed) {
    addFloor(true);
    struct Case { F32 speed; std::vector<ALsizei> played; };
    // Restitution 0.2: the change of velocity is 1.2 times the landing speed.
    const Case cases[] = {{10.0f, {}}, {25.0f, {SoftBytes}}, {50.0f, {HardBytes}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        Crate* ghost = addCrate(Point3F(0, 0, 0.55f), true);
        ghost->predict(5);
        // Momentum is speed times the datablock's mass, and the refresh then gives the ghost
        // exactly the speed of the case.
        ghost->body().linMomentum.set(0, 0, -c.speed * crateData.mass);
        ghost->body().refreshVelocities();
        // Cleared right before the tick, so that only sounds of this landing are counted.
        mOpenAL.clearCalls();
        ghost->tick(nullptr);
        EXPECT_EQ(playedSizes(), c.played);
        // Each ghost starts at the same place, so the last one has to be gone before the next is
        // added.
        ghost->removeFromSim();
    }
}

} // namespace


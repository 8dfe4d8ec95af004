// PlayerData: its stream through a real bit stream, its preload's clamps, pickup reach and
// action list over shapes from the test builder, and the assembly of one shape from part
// shapes and sequence files shared by two datablocks.
#include "game/playerData.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/decalData.h"
#include "shapeBaseTestSupport.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Carries one datablock through a shared buffer. Call send first: it records how many bits were
// written, and receive expects to read exactly that many, so a pack and unpack that disagree on a
// field's width show up even when the values happen to match.
struct PlayerDataTrip {
    U8 buffer[4096] = {};
    U32 bits = 0;

    void send(PlayerData& block) {
        BitStream out(buffer, sizeof(buffer));
        block.packToStream(&out);
        bits = out.getBitPosition();
    }
    void receive(PlayerData& block) {
        BitStream in(buffer, sizeof(buffer));
        block.unpackFromStream(&in);
        EXPECT_FALSE(in.hasError());
        EXPECT_EQ(in.getBitPosition(), bits);
    }
};

// One sequence over the skeleton's spine.
std::string spineSequenceFile(const std::string& name) {
    ShapeFiles::SequenceFileDescription file;
    file.nodeNames = {"Bip01 Spine"};
    // Two rotations for one node, one for each of the two keyframes set below.
    file.rots = {ShortQuat(), ShortQuat()};
    TSShape::Sequence sequence = ShapeFiles::sequence(-1);
    sequence.numKeyframes = 2;
    sequence.duration = 1.0f;
    // Bit 0 means the first entry of this file's own nodeNames, not a node index in the shape that
    // imports the sequence.
    sequence.rotationMatters.set(0);
    file.sequenceNames = {name};
    file.sequences = {sequence};
    return ShapeFiles::buildSequenceFile(file);
}

} // namespace

TEST(PlayerDataStream, FieldsTravelAndNonFieldsKeepTheirDefaults) {
    PlayerData standard;
    EXPECT_EQ(standard.mass, 9.0f);
    EXPECT_EQ(standard.maxEnergy, 60.0f);
    EXPECT_EQ(standard.recoverDelay, 30);

    // Each case changes the sending block through set, and arrived then judges the receiving
    // block.
    struct Case {
        const char* name;
        void (*set)(PlayerData&);
        bool (*arrived)(const PlayerData&);
    };
    // The box scale travels as a whole number of 127ths: 0.5 * 127 = 63.5 drops to 63 and arrives
    // as 63/127, about 0.496, while 3.0 is held to 1. The pickup radius isn't sent at all, so the
    // receiver keeps its own 0.
    const Case cases[] = {
        {"defaults", [](PlayerData&) {},
         [](const PlayerData& d) {
             return d.runForce == 360.0f && d.jumpDelay == 30 && d.renderFirstPerson &&
                    std::string(d.genres) == "hipb" && d.footPuffNumParts == 15;
         }},
        {"floats",
         [](PlayerData& d) {
             d.obPlayerRadius = 0.7f;
             d.maxJumpSpeed = 12.5f;
             d.minImpactSpeed = 3.0f;
             d.groundImpactShakeFalloff = 4.0f;
         },
         [](const PlayerData& d) {
             return d.obPlayerRadius == 0.7f && d.maxJumpSpeed == 12.5f &&
                    d.minImpactSpeed == 3.0f && d.groundImpactShakeFalloff == 4.0f;
         }},
        {"half box scale", [](PlayerData& d) { d.selfSelectBoxScale = 0.5f; },
         [](const PlayerData& d) { return d.selfSelectBoxScale == 63.0f / 127.0f; }},
        {"box scale above one", [](PlayerData& d) { d.selfSelectBoxScale = 3.0f; },
         [](const PlayerData& d) { return d.selfSelectBoxScale == 1.0f; }},
        {"packed ids",
         [](PlayerData& d) {
             d.footPuffId = 3;
             d.splashEmitterId[2] = 4098;
             d.decalId = 0;
         },
         [](const PlayerData& d) {
             return d.footPuffId == 3 && d.splashEmitterId[2] == 4098 && d.decalId == 0;
         }},
        {"texts",
         [](PlayerData& d) {
             d.gender = internString("f", true);
             d.sequenceFile = internString("avatars/list.txt", true);
         },
         [](const PlayerData& d) {
             return std::string(d.gender) == "f" &&
                    std::string(d.sequenceFile) == "avatars/list.txt";
         }},
        {"not sent", [](PlayerData& d) { d.pickupRadius = 4.0f; },
         [](const PlayerData& d) { return d.pickupRadius == 0.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerData sent;
        c.set(sent);
        PlayerDataTrip trip;
        trip.send(sent);
        PlayerData received;
        // A fresh block already holds the defaults, so the defaults case would pass without any
        // transfer. Spoiling these two fields first proves that 360 and 15 came out of the stream.
        received.runForce = -1.0f;
        received.footPuffNumParts = -1;
        trip.receive(received);
        if (std::string(c.name) != "defaults") {
            received.runForce = 360.0f;
        }
        EXPECT_TRUE(c.arrived(received));
    }
}

class PlayerDataPreload : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        // Without a create function for ".dsq" the manager could not turn the sequence files
        // written by the tests into sequences. It must be registered after startResources, which
        // sets the manager up.
        ResManager::get()->setCreateFunction(".dsq", constructTSSequence);
    }
    void TearDown() override {
        // Only one test creates this named object, hence the isObject test; removing it keeps the
        // name free for later tests.
        run("if (isObject(WrongKind)) WrongKind.delete();");
        ResManager::destroy();
    }
    void write(const std::string& path, const std::string& bytes) {
        mWorking.folder().write(path, bytes);
        // The manager is already running when a test writes a file, so the new path has to be
        // added to it by hand before a preload can find it.
        ResManager::get()->addFile(path.c_str());
    }
    bool preload(PlayerData& block, const char* path, bool server = true) {
        block.shapeFile = internString(path);
        // Emptied before each call, so a message printed by a failing assertion belongs to this
        // preload and not to an earlier one.
        mError[0] = '\0';
        return block.preloadResources(server, mError, sizeof(mError));
    }

    WorkingFolder mWorking;
    char mError[256] = {};
};

TEST_F(PlayerDataPreload, ClampsReachAndJumpSpeedsAndLogsTheDelay) {
    ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
    const struct {
        F32 pickup;
        F32 expectedPickup;
        // With a box of 1 by 1 by 2 the radius is held between 1 and 2. The delta is the whole
        // part of what exceeds 1: a radius of 5 becomes 2 and gives 1, while 1.5 stays and its 0.5
        // drops to 0.
        S32 delta;
    } reach[] = {{0.0f, 1.0f, 0}, {5.0f, 2.0f, 1}, {1.5f, 1.5f, 0}};
    for (const auto& r : reach) {
        SCOPED_TRACE(r.pickup);
        PlayerData block;
        block.boundingBox = Point3F(1, 1, 2);
        block.pickupRadius = r.pickup;
        // One delay lies beyond the limit and one exactly on it: 200 is cut to 127 and logged,
        // whereas 127 is accepted without a message.
        block.jumpDelay = 200;
        block.recoverDelay = 127;
        // Equal speeds leave no range between them, so preload lifts the maximum to 0.1 above the
        // minimum, giving 1000.1.
        block.minJumpSpeed = 1000.0f;
        block.maxJumpSpeed = 1000.0f;
        block.jumpEnergyDrain = 5.0f;
        CapturedLog log;
        ASSERT_TRUE(preload(block, "shapes/body.dts")) << mError;
        EXPECT_EQ(block.pickupRadius, r.expectedPickup);
        EXPECT_EQ(block.pickupDelta, r.delta);
        EXPECT_EQ(block.jumpDelay, 127);
        EXPECT_EQ(log.containing("PlayerData:: Jump delay exceeds range (0-127)").size(), 1u);
        EXPECT_TRUE(log.containing("Recover delay").empty());
        EXPECT_FLOAT_EQ(block.maxJumpSpeed, 1000.1f);
        // The block sets no minimum energy itself; preload raises it to the drain, so a jump can't
        // start with less than it costs.
        EXPECT_EQ(block.minJumpEnergy, 5.0f);
    }
}

TEST_F(PlayerDataPreload, ActionListStartsWithTheTableAndMarksDeaths) {
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({"Bip01 Head"});
    // "run" becomes "Death1"; "wave" stays; no table sequence but the missing ones.
    for (std::string& name : shape.names) {
        if (name == "run") {
            name = "Death1";
        }
    }
    ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", shape);
    PlayerData block;
    CapturedLog log;
    ASSERT_TRUE(preload(block, "shapes/body.dts")) << mError;
    // The table actions come first whether or not the shape has them, and the shape's two
    // remaining sequences, "Death1" and "wave", follow.
    EXPECT_EQ(block.actionCount, PlayerData::TableActionCount + 2);
    // A table action the shape lacks still holds its slot, with its name and direction but
    // sequence -1. Code that indexes the table by position relies on this, and must check for -1
    // before playing.
    EXPECT_EQ(block.actionList[1].sequence, -1);
    EXPECT_EQ(std::string(block.actionList[1].name), "run");
    EXPECT_EQ(block.actionList[1].dir.y, 1.0f);
    EXPECT_EQ(log.containing("PlayerData::preload - Unable to find named animation sequence 'run'!")
                  .size(),
              1u);
    // The table fills slots 0 to 7, so 8 is the first action taken from the shape's own sequences.
    const PlayerData::ActionAnimation& death = block.actionList[8];
    EXPECT_EQ(std::string(death.name), "Death1");
    EXPECT_TRUE(death.death);
    EXPECT_EQ(death.speed, 0.0f);
    EXPECT_EQ(std::string(block.actionList[9].name), "wave");
    EXPECT_FALSE(block.isTableSequence(block.actionList[9].sequence));
    // Each entry is the node's index in the shape, or -1 when the skeleton has no node of that
    // name.
    EXPECT_EQ(block.boneNode[0], 0);  // "Bip01 Pelvis"
    EXPECT_EQ(block.boneNode[5], 3);  // "Bip01 Head"
    EXPECT_EQ(block.boneNode[9], -1); // "Bip01 Hand"
    EXPECT_EQ(block.extraNode, 0);
}

TEST_F(PlayerDataPreload, AReceivedIdOfAnotherClassIsLoggedAndLeftEmpty) {
    ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
    run("new DecalData(WrongKind) { textureName = \"marks/wrong\"; };");
    DecalData* wrong = asDecalData(Sim::lookupObject("WrongKind"));
    ASSERT_TRUE(wrong);
    PlayerData block;
    // The same decal id goes into both fields: it is the wrong class for the emitter and the right
    // one for the decal, so one preload shows both outcomes.
    block.footPuffId = wrong->getId();
    block.decalId = wrong->getId();
    CapturedLog log;
    // Passing false for server selects the path that turns received ids into pointers. A bad id
    // costs only its own pointer, and the preload still succeeds.
    ASSERT_TRUE(preload(block, "shapes/body.dts", false)) << mError;
    EXPECT_EQ(block.footPuffEmitter, nullptr);
    EXPECT_EQ(block.decalData, wrong);
    char expected[128];
    // The id is handed out at run time, so the expected message has to be built from it, in
    // hexadecimal as the log prints it.
    std::snprintf(expected, sizeof(expected),
                  "PlayerData::preload - Invalid packet, bad datablockId(footPuffEmitter): 0x%x",
                  wrong->getId());
    EXPECT_EQ(log.containing(expected).size(), 1u);
}

TEST_F(PlayerDataPreload, TwoDatablocksAssembleTheirSharedShapeOnceAndAFailureChangesNothing) {
    // Base and part are written from one description, so their skeletons match and the part can be
    // joined.
    ShapeFiles::ShapeDescription part = ShapeTestFiles::skeletonWith({});
    ShapeTestFiles::writeShape(mWorking, "avatars/base.dts", part);
    ShapeTestFiles::writeShape(mWorking, "avatars/parts/hat.dts", part);
    write("avatars/mhwalk.dsq", spineSequenceFile("walk"));
    // In an entry the leading "!" becomes "m" and a following "g" the genre letter: with genre
    // "h", "!gwalk" leads to "mhwalk" and "!wave" to "mwave".
    write("avatars/list.txt", "!gwalk\n!wave\n");

    // "avatars/mwave.dsq" is missing: nothing is imported, the preload fails.
    PlayerData first;
    first.genres = internString("h", true);
    first.sequenceFile = internString("avatars/list.txt", true);
    first.shapesFolder = internString("avatars/parts", true);
    CapturedLog log;
    EXPECT_FALSE(preload(first, "avatars/base.dts"));
    EXPECT_STREQ(mError, "Missing sequence avatars/mwave.dsq mwave for avatars/base.dts");
    EXPECT_EQ(log.containing("failed to construct animations sequences!").size(), 1u);
    TSShape* shape = first.shape();
    ASSERT_TRUE(shape);
    const U32 sequences = shape->sequences.size();
    // The two steps are tracked apart. Joining the parts succeeded and stays done, while the
    // import is still open, so a later preload has only the sequences left to add. The walk file
    // exists, yet it isn't imported alone.
    EXPECT_TRUE(shape->stitched);
    EXPECT_FALSE(shape->sequencesImported);
    const U32 objects = shape->objects.size();

    write("avatars/mwave.dsq", spineSequenceFile("wave"));
    PlayerData second;
    second.genres = internString("h", true);
    second.sequenceFile = internString("avatars/list.txt", true);
    second.shapesFolder = internString("avatars/parts", true);
    ASSERT_TRUE(preload(second, "avatars/base.dts")) << mError;
    PlayerData third;
    third.genres = internString("h", true);
    third.sequenceFile = internString("avatars/list.txt", true);
    third.shapesFolder = internString("avatars/parts", true);
    ASSERT_TRUE(preload(third, "avatars/base.dts")) << mError;

    // Every block naming this path gets the same shape object, which is why the flags live on the
    // shape and not on the datablock.
    EXPECT_EQ(second.shape(), shape);
    EXPECT_EQ(shape->objects.size(), objects);
    // Two sequences are added, not four, because the third preload finds the import already done.
    // Likewise the object count hasn't moved since the first, failed attempt.
    EXPECT_EQ(shape->sequences.size(), sequences + 2);
    EXPECT_TRUE(shape->sequencesImported);
    // The imported sequence goes by its file's name, "mhwalk", not by the "walk" stored inside the
    // file.
    EXPECT_GE(shape->sequenceIndexByName(internString("mhwalk")), 0);
    EXPECT_EQ(third.actionCount, second.actionCount);
}

TEST_F(PlayerDataPreload, EachActionMovesAsItsGroundFramesDoOverOneSecond) {
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({});
    // One ground frame that ends 2 units along y after a duration of 1 second should give speed 2
    // / 1 = 2 and direction (0, 1, 0).
    shape.groundTrans.push_back(Point3F(0, 2, 0));
    shape.groundRots.push_back(ShortQuat());
    TSShape::Sequence walk = ShapeFiles::sequence(ShapeFiles::addName(shape, "walk"));
    walk.numKeyframes = 2;
    walk.duration = 1.0f;
    walk.flags = TSShape::SeqGroundTransform;
    // The description may already hold ground frames, so the index is taken from the end, where
    // the new one was just pushed.
    walk.firstGroundFrame = S32(shape.groundTrans.size() - 1);
    walk.numGroundFrames = 1;
    shape.sequences.push_back(walk);
    // A table action without ground motion keeps its table direction at speed 1.
    TSShape::Sequence side = ShapeFiles::sequence(ShapeFiles::addName(shape, "side"));
    side.numKeyframes = 2;
    side.duration = 1.0f;
    shape.sequences.push_back(side);
    ShapeTestFiles::writeShape(mWorking, "shapes/walker.dts", shape);

    PlayerData block;
    ASSERT_TRUE(preload(block, "shapes/walker.dts")) << mError;
    const PlayerData::ActionAnimation* walking = nullptr;
    for (U32 i = 0; i < block.actionCount; ++i) {
        if (std::string(block.actionList[i].name) == "walk") {
            walking = &block.actionList[i];
        }
    }
    ASSERT_TRUE(walking);
    EXPECT_NEAR(walking->speed, 2.0f, 1e-3f);
    EXPECT_NEAR(walking->dir.y, 1.0f, 1e-5f);
    EXPECT_NEAR(walking->dir.x, 0.0f, 1e-5f);
    // Slot 3 is the table's "side". Its sequence is found, but without ground frames there is no
    // motion to measure, so the table's direction of -1 in x stands.
    const PlayerData::ActionAnimation& sideways = block.actionList[3];
    EXPECT_GE(sideways.sequence, 0);
    EXPECT_EQ(sideways.dir.x, -1.0f);
    EXPECT_EQ(sideways.speed, 1.0f);
    EXPECT_FALSE(sideways.velocityScale);
    EXPECT_TRUE(block.isTableSequence(sideways.sequence));
}

TEST_F(PlayerDataPreload, APartWithAnotherSkeletonFailsThePreloadAndLeavesTheShape) {
    ShapeFiles::ShapeDescription base = ShapeTestFiles::skeletonWith({});
    ShapeFiles::ShapeDescription bad = ShapeTestFiles::skeletonWith({});
    // Hanging node 2 under node 0 changes only the hierarchy; names and node count still match the
    // base, so the parent links must be compared too.
    bad.nodes[2].parentIndex = 0;
    ShapeTestFiles::writeShape(mWorking, "avatars/base.dts", base);
    ShapeTestFiles::writeShape(mWorking, "avatars/parts/bad.dts", bad);
    PlayerData block;
    block.shapesFolder = internString("avatars/parts", true);
    CapturedLog log;
    EXPECT_FALSE(preload(block, "avatars/base.dts"));
    EXPECT_EQ(log.containing("failed to construct player from shapes (meshes)!").size(), 1u);
    // The base shape itself did load, so it can be inspected. The checks below show that a refused
    // part leaves neither extra objects nor a larger count in the first subshape.
    ASSERT_TRUE(block.shape());
    EXPECT_FALSE(block.shape()->stitched);
    EXPECT_EQ(block.shape()->objects.size(), base.objects.size());
    EXPECT_EQ(block.shape()->subShapeNumObjects[0], base.subShapes[0].numObjects);
}

TEST_F(PlayerDataPreload, TheActionListHoldsAtMost1023Actions) {
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({});
    // The old sequences go together with the triggers and ground frames they refer to, leaving a
    // shape whose only sequences are the ones added below.
    shape.sequences.clear();
    shape.triggers.clear();
    shape.groundTrans.clear();
    shape.groundRots.clear();
    for (U32 i = 0; i < 1100; ++i) {
        TSShape::Sequence still =
            ShapeFiles::sequence(ShapeFiles::addName(shape, "still" + std::to_string(i)));
        still.duration = 1.0f;
        shape.sequences.push_back(still);
    }
    ShapeTestFiles::writeShape(mWorking, "shapes/many.dts", shape);
    PlayerData block;
    // Too many sequences is no failure: the list fills up and the rest are left out.
    ASSERT_TRUE(preload(block, "shapes/many.dts")) << mError;
    EXPECT_EQ(block.actionCount, PlayerData::MaxActions);
    // The last slot is 1022, and the table takes the first 8, so it holds number 1022 - 8 = 1014.
    EXPECT_EQ(std::string(block.actionList[PlayerData::MaxActions - 1].name), "still1014");
}

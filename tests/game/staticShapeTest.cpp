// StaticShape: adding (type bits from the datablock, refused datablock classes), the powered
// and on switches on server and client, its ghost update (transform and scale, switches,
// the lighting block), move triggers reaching the images, the datablock stream, and the
// damage and destroyed poses of the shape's sequences with the damage-state callbacks.
#include "game/staticShape.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/moveManager.h"
#include "game/shapeImage.h"
#include "lighting/shapeLighting.h"
#include "lighting/shapeShadow.h"
#include "sceneGraph/lightManager.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "support/scriptRun.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each test fresh resources with a cube shape on disk, which the datablocks from makeData
// load. Tests put shapes of their own beside it through mWorking.
class StaticShapeTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/prop.dts", ShapeFiles::cubeShape());
    }
    // Not every test makes all of these objects, hence the isObject guards. The shape goes before
    // the datablock it uses, and the resource manager goes last, after the objects that loaded
    // from it.
    void TearDown() override {
        run("if (isObject(Prop)) Prop.delete(); if (isObject(PropData)) PropData.delete();"
            "if (isObject(PlainData)) PlainData.delete();");
        ResManager::destroy();
    }

    // Declares PropData in script and preloads it as a server would. The extra fields come after
    // the default shapeFile, so a shapeFile among them replaces it. The name is fixed: a test that
    // calls this in a loop deletes the block before the next round.
    StaticShapeData* makeData(const std::string& extra = "") {
        run("new StaticShapeData(PropData) { shapeFile = \"shapes/prop.dts\"; " + extra + " };");
        StaticShapeData* block = dynamic_cast<StaticShapeData*>(Sim::lookupObject("PropData"));
        char error[256] = {};
        EXPECT_TRUE(block && block->preloadResources(true, error, sizeof(error))) << error;
        return block;
    }

    WorkingFolder mWorking;
};

// One packed update of a server object, read back into a ghost.
struct StaticShapeTrip {
    U8 buffer[1024] = {};
    U32 bits = 0;

    // Writes from the start of the buffer each time, so one trip can carry several updates in
    // turn, each replacing the last.
    void pack(StaticShape& object, U32 mask) {
        BitStream out(buffer, sizeof(buffer));
        object.packUpdate(nullptr, mask, &out);
        bits = out.getBitPosition();
    }
    void unpack(StaticShape& ghost) {
        BitStream in(buffer, sizeof(buffer));
        // Emptied first, so that a later getPacketError tells only of this update.
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
    }
};

Point3F positionOf(const Matrix44F& transform) {
    Point3F position;
    transform.getColumn(3, position);
    return position;
}

} // namespace

TEST_F(StaticShapeTest, AddingAppliesOnlyTheAllowedDynamicTypeBits) {
    struct Case { U32 dynamicType; U32 added; };
    const Case cases[] = {
        {0x00000004u, 0x00000004u},
        {0x40000000u, 0x40000000u},
        {0xBF000000u, 0u}, // bits 24 to 29 and 31 are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dynamicType);
        // The field is signed, so the mask is written as an S32: 0xBF000000 goes into the script
        // as -1090519040 and has to come back as the same bits.
        StaticShapeData* block = makeData("dynamicType = " + std::to_string(S32(c.dynamicType)) + ";");
        StaticShape object;
        ASSERT_TRUE(object.setDataBlock(block));
        ASSERT_TRUE(object.addToSim());
        // Only the requested bits and the two static ones are compared, so other type bits of the
        // shape do not matter. In the last case all requested bits are dropped and just the static
        // ones remain.
        EXPECT_EQ(object.getTypeMask() & (c.dynamicType | StaticObjectType | StaticShapeObjectType),
                  c.added | StaticObjectType | StaticShapeObjectType);
        EXPECT_TRUE(object.isClassStaticShape());
        object.removeFromSim();
        block->deleteSelf();
    }
}

TEST_F(StaticShapeTest, RefusesDataBlocksThatAreNoStaticShapeData) {
    run("new ShapeBaseData(PlainData) { shapeFile = \"shapes/prop.dts\"; };");
    StaticShape object;
    // The block is a valid ShapeBaseData of the wrong class. The refusal is checked where the
    // shape is added, not where the block is set.
    object.setDataBlock(static_cast<GameBaseData*>(Sim::lookupObject("PlainData")));
    EXPECT_FALSE(object.addToSim());
}

TEST_F(StaticShapeTest, SwitchesOnServerAndClient) {
    StaticShapeData* block = makeData();
    run("new StaticShape(Prop) { dataBlock = PropData; };");
    StaticShape* server = dynamic_cast<StaticShape*>(Sim::lookupObject("Prop"));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(run("return Prop.getAmOn();"), "1");
    // A shape just added may already have bits set; clearing them makes the masks below show the
    // effect of one call each.
    server->clearDirtyBits(0xFFFFFFFFu);
    run("Prop.setPoweredState(true);");
    EXPECT_EQ(run("return Prop.getPoweredState();"), "1");
    EXPECT_EQ(server->dirtyMask(), 0u); // the powered state marks nothing
    run("Prop.setAmOn(false);");
    // Unlike the powered state, switching marks every bit, so the whole object is sent again.
    EXPECT_EQ(server->dirtyMask(), 0xFFFFFFFFu);

    // A client ghost hears the on state in the update, but never the powered state.
    StaticShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(block));
    StaticShapeTrip trip;
    // The on state travels with the position bit, so this one bit is enough for the ghost to hear
    // of it.
    trip.pack(*server, StaticShape::PositionMask);
    trip.unpack(ghost);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_FALSE(ghost.getAmOn());
    EXPECT_FALSE(ghost.getPoweredState());
    // On a ghost the setter has no effect, so the powered state stays false there whether it comes
    // from the server or from local code.
    ghost.setPoweredState(true);
    EXPECT_FALSE(ghost.getPoweredState());
}

TEST_F(StaticShapeTest, UpdateCarriesTransformScaleAndLighting) {
    StaticShapeData* block = makeData();
    StaticShape server;
    ASSERT_TRUE(server.setDataBlock(block));
    ASSERT_TRUE(server.addToSim());
    Matrix44F transform(true);
    transform.setColumn(3, Point3F(3, -2, 7));
    server.setTransform(transform);
    server.setScale(Point3F(2, 3, 4));
    server.lightingProperties().receiveSunLight = false;
    server.lightingProperties().customAmbientLighting = ColorF(1, 0, 0, 1);

    StaticShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(block));
    StaticShapeTrip trip;
    trip.pack(server, StaticShape::PositionMask | StaticShape::LightingMask);
    trip.unpack(ghost);
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
    Point3F position;
    ghost.getTransform().getColumn(3, position);
    EXPECT_EQ(position, Point3F(3, -2, 7));
    EXPECT_EQ(ghost.getScale(), Point3F(2, 3, 4));
    EXPECT_FALSE(ghost.lightingProperties().receiveSunLight);
    EXPECT_EQ(ghost.lightingProperties().customAmbientLighting, ColorF(1, 0, 0, 1));

    // Without the bits the ghost keeps what it has.
    server.setScale(Point3F(1, 1, 1));
    server.lightingProperties().receiveSunLight = true;
    // The server has changed since the last update, but an empty mask sends neither value, and the
    // ghost must not fall back to defaults.
    trip.pack(server, 0);
    trip.unpack(ghost);
    EXPECT_EQ(ghost.getScale(), Point3F(2, 3, 4));
    EXPECT_FALSE(ghost.lightingProperties().receiveSunLight);
    // The server shape lives on the stack, so it has to leave the sim before it goes out of scope.
    server.removeFromSim();
}

TEST(ShapeLightingTest, BlockFormAndAtMostSevenLightIds) {
    // A ghost sends the ids it holds, so eight stored ids show the limit.
    StaticShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    for (S32 id = 0; id < 8; ++id) {
        // The ids run 1, 1001, 2001 up to 7001, so each value tells which place in the list it
        // came from.
        ghost.lightingProperties().lightGroupIds.pushBack(id * 1000 + 1);
    }
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    // The object's mask is 0 here, so the block shrinks to a single false bit. The second call
    // writes the full block right behind it in the same stream.
    packShapeLighting(StaticShape::LightingMask, &ghost, nullptr, 0, &out);
    EXPECT_EQ(out.getBitPosition(), 1u);
    packShapeLighting(StaticShape::LightingMask, &ghost, nullptr, StaticShape::LightingMask, &out);

    BitStream in(buffer, sizeof(buffer));
    // Consumes the lone bit of the first call, leaving the reader at the start of the full block.
    EXPECT_FALSE(in.readBool());
    StaticShape reader;
    reader.setNetFlags(NetObject::IsGhost);
    unpackShapeLighting(&reader, nullptr, &in);
    const Vector<S32>& ids = reader.lightingProperties().lightGroupIds;
    ASSERT_EQ(ids.size(), 7u);
    // The seventh id is 6 * 1000 + 1. The eighth, 7001, was left out by the sender, and the equal
    // positions below show that the reader expected no more than was sent.
    EXPECT_EQ(ids[6], 6001);
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
}

TEST(StaticShapeDataTest, StreamCarriesItsFieldsAndShadowLevels) {
    StaticShapeData sent;
    sent.noIndividualDamage = true;
    // A negative value shows that the sign survives the stream.
    sent.dynamicType = -7;
    U8 buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    BitStream in(buffer, sizeof(buffer));
    StaticShapeData received;
    received.unpackFromStream(&in);
    EXPECT_TRUE(received.noIndividualDamage);
    EXPECT_EQ(received.dynamicType, -7);
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    // The sender never set the shadow levels, so these are the constructor's defaults, equal on
    // both ends.
    EXPECT_FLOAT_EQ(received.shadowDetailLevel, 0.01f);
    EXPECT_FLOAT_EQ(received.fullShadowDetailLevel, 0.4f);
}

TEST(ScopeAlwaysShapeTest, IsGhostedToEveryClientAndCastsStaticShadows) {
    // The shape is never added to the sim or given a datablock, so its flags and type bits must
    // already come from construction.
    ScopeAlwaysShape shape;
    EXPECT_TRUE(shape.isScopeAlways());
    EXPECT_TRUE(shape.isGhostable());
    EXPECT_TRUE(shape.getTypeMask() & StaticShadowCasterObjectType);
    EXPECT_TRUE(shape.getTypeMask() & StaticShapeObjectType);
}

TEST_F(StaticShapeTest, MountedShapeFollowsItsMountAndResendsItsTransformOnUnmount) {
    StaticShapeData* block = makeData();
    StaticShape mount;
    StaticShape rider;
    ASSERT_TRUE(mount.setDataBlock(block) && mount.addToSim());
    ASSERT_TRUE(rider.setDataBlock(block) && rider.addToSim());
    mount.mountObject(&rider, 0);
    Matrix44F moved(true);
    moved.setColumn(3, Point3F(5, 6, 7));
    mount.setTransform(moved);
    // The mount has two transforms and the rider reads both: its tick takes the simulation
    // transform, blendTicks the render one. Both are moved here, only the render one further down.
    mount.applyRenderTransform(moved);

    Point3F position;
    // Adding and mounting may have set bits; without this the check after the tick could not tell
    // whether following the mount set any.
    rider.clearDirtyBits(0xFFFFFFFFu);
    rider.tick(nullptr);
    rider.getTransform().getColumn(3, position);
    EXPECT_EQ(position, Point3F(5, 6, 7));
    // Every side follows the mount by itself: following sends nothing.
    EXPECT_FALSE(rider.dirtyMask() & StaticShape::PositionMask);
    moved.setColumn(3, Point3F(1, 1, 1));
    mount.applyRenderTransform(moved);
    rider.blendTicks(0.5f);
    rider.getRenderTransform().getColumn(3, position);
    EXPECT_EQ(position, Point3F(1, 1, 1));

    rider.clearDirtyBits(0xFFFFFFFFu);
    rider.unmount();
    // Once unmounted the rider no longer gets its place from the mount, so the position bit is set
    // to send clients the place where it was left.
    EXPECT_TRUE(rider.dirtyMask() & StaticShape::PositionMask);
    rider.removeFromSim();
    mount.removeFromSim();
}

// The same two-state image sits in slots 0 and 1, and each move trigger works the slot of its own
// number. The image goes Down while its trigger is held and Up when it is let go, so its state
// shows whether the trigger arrived.
TEST_F(StaticShapeTest, MoveTriggersWorkTheImagesOnlyWhileEnabled) {
    ShapeTestFiles::writeShape(mWorking, "shapes/lever.dts", ShapeTestFiles::skeletonWith({}));
    run("datablock ShapeBaseImageData(Lever) { shapeFile = \"shapes/lever.dts\";"
        "stateName[0] = \"Up\"; stateTransitionOnTriggerDown[0] = \"Down\";"
        "stateName[1] = \"Down\"; stateTransitionOnTriggerUp[1] = \"Up\"; };");
    ShapeBaseImageData* lever = asShapeBaseImageData(Sim::lookupObject("Lever"));
    char error[256] = {};
    ASSERT_TRUE(lever && lever->preloadResources(true, error, sizeof(error))) << error;
    StaticShapeData* block = makeData();

    struct Case { ShapeBase::DamageState state; bool followed; };
    const Case cases[] = {
        {ShapeBase::Enabled, true},
        {ShapeBase::Disabled, false},
        {ShapeBase::Destroyed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage state " << c.state);
        StaticShape shape;
        ASSERT_TRUE(shape.setDataBlock(block) && shape.addToSim());
        ASSERT_TRUE(shape.mountImage(lever, 0, true, 0));
        ASSERT_TRUE(shape.mountImage(lever, 1, true, 0));
        shape.setDamageState(c.state);
        MoveCommand move;
        move.trigger[1] = 1;
        shape.tick(&move);
        EXPECT_FALSE(shape.getImageTrigger(0));
        EXPECT_EQ(shape.getImageTrigger(1), c.followed);
        EXPECT_STREQ(shape.getImageState(1), c.followed ? "Down" : "Up");
        // No move leaves the triggers as they are.
        shape.tick(nullptr);
        EXPECT_EQ(shape.getImageTrigger(1), c.followed);
        // Swaps the two triggers: an enabled shape presses slot 0 and releases slot 1 in one move.
        // A disabled or destroyed one ignores both, so its slot 1 has been Up all along.
        move.trigger[0] = 1;
        move.trigger[1] = 0;
        shape.tick(&move);
        EXPECT_EQ(shape.getImageTrigger(0), c.followed);
        EXPECT_FALSE(shape.getImageTrigger(1));
        EXPECT_STREQ(shape.getImageState(1), "Up");
        shape.removeFromSim();
    }
    // TearDown does not know this name, so the image is deleted here, after the shapes that
    // mounted it are gone.
    run("Lever.delete();");
}

TEST_F(StaticShapeTest, BlendingFreezesTheShadowAndItsTextureOnlyWithoutSequences) {
    ShapeTestFiles::writeShape(mWorking, "shapes/animated.dts", ShapeFiles::skeletonShape());
    struct Case {
        const char* shapeFile;
        bool animationFrozen;
    } cases[] = {{"shapes/prop.dts", true}, {"shapes/animated.dts", false}};
    LightDescription sun;
    LightDescription lamp;
    for (const Case& c : cases) {
        StaticShapeData* block =
            makeData(std::string("shapeFile = \"") + c.shapeFile + "\";");
        StaticShape shape;
        ASSERT_TRUE(shape.setDataBlock(block) && shape.addToSim()) << c.shapeFile;
        LightingProperties& lighting = shape.lightingProperties();
        ShapeShadow& first = lighting.shadowFor(&sun);
        // A light asked for twice gives the same shadow, while another light gets one of its own,
        // so both flags can be watched through these references.
        EXPECT_EQ(&lighting.shadowFor(&sun), &first);
        ShapeShadow& second = lighting.shadowFor(&lamp);
        for (int call = 0; call < 2; ++call) {
            // Reset before each round, so the second pass shows that every blend freezes the
            // movement again and not just the first.
            first.movementFrozen = second.movementFrozen = false;
            shape.blendTicks(0.5f);
            for (ShapeShadow* shadow : {&first, &second}) {
                EXPECT_TRUE(shadow->movementFrozen) << c.shapeFile << call;
                EXPECT_EQ(shadow->animationFrozen, c.animationFrozen) << c.shapeFile << call;
            }
        }
        // A new datablock drops the shadows built for the old shape.
        run("new StaticShapeData(PlainData) { shapeFile = \"shapes/prop.dts\"; };");
        auto* other = dynamic_cast<StaticShapeData*>(Sim::lookupObject("PlainData"));
        char error[256] = {};
        ASSERT_TRUE(other && other->preloadResources(true, error, sizeof(error))) << error;
        ASSERT_TRUE(shape.setDataBlock(other));
        // The record has let go of both shadows, so first and second must not be used from here
        // on.
        EXPECT_TRUE(lighting.shadows.empty());
        EXPECT_EQ(lighting.findShadow(&sun), nullptr);
        shape.removeFromSim();
        // Both names are used again in the next round, so the blocks have to go first.
        run("PropData.delete(); PlainData.delete();");
    }
}

// The shape's "Damage" sequence slides the pelvis 2 units along x as damage reaches
// destroyedLevel; its "Destroyed" sequence lifts the spine 5 units along y.
TEST_F(StaticShapeTest, DamageAndDestructionByScriptPoseTheShapeOnServerAndClient) {
    ShapeFiles::ShapeDescription machine = ShapeTestFiles::skeletonWith({});
    // Node 0 is the pelvis and node 1 the spine. Each sequence moves a node of its own, so the two
    // poses can be read apart.
    const S32 damage =
        ShapeTestFiles::addMoveSequence(machine, "Damage", 0, Point3F(0, 0, 1), Point3F(2, 0, 1));
    const S32 destroyed = ShapeTestFiles::addMoveSequence(machine, "destroyed", 1,
                                                          Point3F(0, 0, 2), Point3F(0, 5, 2));
    ShapeTestFiles::writeShape(mWorking, "shapes/machine.dts", machine);
    // maxDamage 63: the damage levels below travel exactly in the update's 6 bits.
    StaticShapeData* block =
        makeData("shapeFile = \"shapes/machine.dts\"; maxDamage = 63; destroyedLevel = 42;");
    // The preload in makeData finds the sequences by name and stores their indices, which must be
    // the ones they got when added.
    EXPECT_EQ(block->damageSequence, damage);
    EXPECT_EQ(block->destroyedSequence, destroyed);
    // Each callback appends its own name and the old state it was given, so $heard records which
    // callbacks ran, in what order and with what argument.
    run("$heard = \"\";"
        "function PropData::onDisabled(%db, %obj, %old) { $heard = $heard @ \"onDisabled:\" @ %old @ \" \"; }"
        "function PropData::onDestroyed(%db, %obj, %old) { $heard = $heard @ \"onDestroyed:\" @ %old @ \" \"; }"
        "function PropData::onEnabled(%db, %obj, %old) { $heard = $heard @ \"onEnabled:\" @ %old @ \" \"; }"
        "new StaticShape(Prop) { dataBlock = PropData; };");
    StaticShape* server = dynamic_cast<StaticShape*>(Sim::lookupObject("Prop"));
    ASSERT_NE(server, nullptr);
    // One ghost serves all steps, so every update meets the pose the previous one left, as on a
    // real client.
    StaticShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(block));

    struct Step {
        const char* script;
        F32 pelvisX; // the damage pose
        F32 spineY;  // the destroyed pose
        const char* heard;
    };
    // Damage 21 of destroyedLevel 42 is half way, so the pelvis slides 1 of its 2 units.
    // Destroying an enabled shape runs both callbacks, each told the old state Enabled. In the
    // last step the level is still 63, beyond 42, so the damage pose stops at its full 2 units.
    const Step steps[] = {
        {"Prop.setDamageLevel(21);", 1.0f, 0.0f, ""},
        {"Prop.setDamageState(\"Destroyed\");", 1.0f, 5.0f,
         "onDisabled:Enabled onDestroyed:Enabled "},
        // At destroyedLevel the destroyed pose takes over from the damage one.
        {"Prop.setDamageLevel(63);", 0.0f, 5.0f, ""},
        {"Prop.setDamageState(\"Enabled\");", 2.0f, 0.0f, "onEnabled:Destroyed "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        run(std::string("$heard = \"\";") + step.script);
        EXPECT_EQ(run("return $heard;"), step.heard);
        TSShapeInstance* instance = server->getShapeInstance();
        // The node transforms are computed when the detail is applied, so they are refreshed
        // before being read.
        instance->reapplyCurrentDetail();
        EXPECT_NEAR(positionOf(instance->nodeTransforms[0]).x, step.pelvisX, 1e-4f);
        EXPECT_NEAR(positionOf(instance->nodeTransforms[1]).y, step.spineY, 1e-4f);

        // The client takes the pose of the destroyed sequence at once; the damage pose with
        // the next drawing of its instance.
        StaticShapeTrip trip;
        trip.pack(*server, ShapeBase::DamageMask);
        trip.unpack(ghost);
        server->clearDirtyBits(ShapeBase::DamageMask);
        TSShapeInstance* shown = ghost.getShapeInstance();
        // Read before the refresh on purpose: the spine must already be right from the unpack
        // alone, while the pelvis is checked only after reapplyCurrentDetail.
        EXPECT_NEAR(positionOf(shown->nodeTransforms[1]).y, step.spineY, 1e-4f);
        shown->reapplyCurrentDetail();
        EXPECT_NEAR(positionOf(shown->nodeTransforms[0]).x, step.pelvisX, 1e-4f);
    }
}

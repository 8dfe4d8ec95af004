// ShapeBase: registration with a preloaded datablock (instance, object box, type bits),
// datablock changes (threads kept, refused classes), the "onTrigger" callbacks of a tick,
// the control state, the camera scope query, the server's sound time-outs, joining the
// light set and the console settings.
#include "game/shapeBase.h"

#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/shapeImage.h"
#include "sceneGraph/sceneGraph.h"
#include "shapeBaseTestSupport.h"
#include "sim/objectTypes.h"
#include "support/scriptRun.h"
#include "terrain/sky.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Drives ShapeBase objects directly through ticks, packing calls and queries, and reads back their
// state, dirty bits and the script variables their callbacks write. SetUp provides two shape
// files, a skeleton with two sequences and a cube with none, and makeData turns either into a
// preloaded datablock. ShapeA serves both as a datablock name and as the script namespace in which
// tests define callbacks. The objects live on the stack, so each test unregisters them before they
// go out of scope and before TearDown deletes the datablocks.
class ShapeBaseObjectTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        ShapeFiles::ShapeDescription other = ShapeFiles::cubeShape();
        ShapeTestFiles::writeShape(mWorking, "shapes/cube.dts", other);
    }
    void TearDown() override {
        // A test creates only some of these names, so each is checked first. The blocks are
        // deleted while the resource manager that loaded their shapes still exists.
        run("if (isObject(ShapeA)) ShapeA.delete(); if (isObject(ShapeB)) ShapeB.delete();"
            "if (isObject(PlainData)) PlainData.delete();");
        ResManager::destroy();
    }

    // The extra text goes into the object body as it stands, so each field in it needs its own
    // semicolon. The preload is called by hand here, and the null check keeps a failed lookup from
    // being dereferenced; the caller then gets null.
    ShapeBaseData* makeData(const char* name, const char* file, const char* extra = "") {
        run(std::string("new ShapeBaseData(") + name + ") { shapeFile = \"" + file + "\"; " +
            extra + " };");
        ShapeBaseData* block = asShapeBaseData(Sim::lookupObject(name));
        char error[256] = {};
        EXPECT_TRUE(block && block->preloadResources(true, error, sizeof(error))) << error;
        return block;
    }

    WorkingFolder mWorking;
};

} // namespace

TEST_F(ShapeBaseObjectTest, RegistrationBindsTheShapeAndTypeBits) {
    ShapeBaseData* plain = makeData("ShapeA", "shapes/body.dts", "cameraDefaultFov = 70;");
    ShapeBaseData* advert = makeData("ShapeB", "shapes/cube.dts", "advert = true;");
    // The height of the object box tells the two shapes apart: 4 for the skeleton and 1 for the
    // cube.
    struct Case { ShapeBaseData* block; F32 boxMaxZ; bool advert; };
    for (const Case& c : {Case{plain, 4.0f, false}, Case{advert, 1.0f, true}}) {
        SCOPED_TRACE(c.block->getObjectName());
        ShapeBase object;
        ASSERT_TRUE(object.setDataBlock(c.block));
        ASSERT_TRUE(object.addToSim());
        ASSERT_NE(object.getShapeInstance(), nullptr);
        EXPECT_EQ(object.getShapeInstance()->getShape(), c.block->shape());
        EXPECT_EQ(object.getObjBox().max.z, c.boxMaxZ);
        EXPECT_TRUE(object.getTypeMask() & ShapeBaseObjectType);
        EXPECT_EQ((object.getTypeMask() & AdvertObjectType) != 0, c.advert);
        EXPECT_EQ(object.getCameraFov(), c.block->cameraDefaultFov);
        // 0x400000 is 1 << 22, so this fails as soon as the first free mask bit moves.
        EXPECT_EQ(object.nextFreeMask(), 0x400000u);
        object.removeFromSim();
    }
}

TEST_F(ShapeBaseObjectTest, NewDataBlockKeepsThreadsItsShapeHasAndRefusesOtherClasses) {
    ShapeBaseData* body = makeData("ShapeA", "shapes/body.dts");
    ShapeBaseData* cube = makeData("ShapeB", "shapes/cube.dts");
    ShapeBase object;
    ASSERT_TRUE(object.setDataBlock(body));
    ASSERT_TRUE(object.addToSim());
    ASSERT_TRUE(object.setThreadSequence(0, 1, true));
    ASSERT_TRUE(object.setThreadSequence(1, 0, true));
    // Valid indices are 0 and 1, so 2 is the first one out of range.
    EXPECT_FALSE(object.setThreadSequence(2, 2, true)); // the skeleton has two sequences
    EXPECT_FALSE(object.setThreadSequence(2, 63, true));

    // Binding the same shape again keeps both threads on the new instance.
    run("new ShapeBaseData(PlainData) { shapeFile = \"shapes/body.dts\"; };");
    ShapeBaseData* again = asShapeBaseData(Sim::lookupObject("PlainData"));
    char error[256] = {};
    ASSERT_TRUE(again->preloadResources(true, error, sizeof(error)));
    // This is another datablock with the same shape file, so the object gets a new shape instance
    // while the sequence numbers stay valid.
    ASSERT_TRUE(object.setDataBlock(again));
    EXPECT_EQ(object.scriptThread(0).sequence, 1);
    ASSERT_NE(object.scriptThread(0).thread, nullptr);
    // Asks the new instance itself, because the recorded sequence number alone would not show that
    // the thread was bound again.
    EXPECT_EQ(object.getShapeInstance()->threadSequenceIndex(object.scriptThread(0).thread), 1);

    // The cube has no sequences: the threads are cleared, not left out of range.
    ASSERT_TRUE(object.setDataBlock(cube));
    EXPECT_EQ(object.scriptThread(0).sequence, -1);
    EXPECT_EQ(object.scriptThread(0).state, ShapeBase::Thread::Stop);
    EXPECT_EQ(object.scriptThread(0).thread, nullptr);

    GameBaseData* wrongClass = new GameBaseData;
    ASSERT_TRUE(wrongClass->addToSim());
    // The plain GameBaseData is registered and valid, so its class is the only ground for refusal.
    // A refusal must leave both accessors below on the cube, not half changed.
    EXPECT_FALSE(object.setDataBlock(wrongClass));
    EXPECT_EQ(object.shapeData(), cube);
    EXPECT_EQ(object.getDataBlock(), cube);
    wrongClass->deleteSelf();
    object.removeFromSim();
}

TEST_F(ShapeBaseObjectTest, TickCallsOnTriggerOnlyForChangedTriggers) {
    // Appends one "trigger=state " entry per call, so the string shows which triggers were
    // reported and in what order.
    run("function ShapeA::onTrigger(%this, %obj, %trigger, %state) {"
        "  $triggers = $triggers @ %trigger @ \"=\" @ %state @ \" \"; }");
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts");
    ShapeBase object;
    ASSERT_TRUE(object.setDataBlock(block));
    ASSERT_TRUE(object.addToSim());
    // Each row is compared with the triggers of the row before. In the third, trigger 0 is
    // released and trigger 1 pressed while 5 stays held, which gives "0=0 1=1 " and no entry for
    // 5.
    struct Step { U8 triggers[MoveCommand::TriggerCount]; const char* calls; };
    const Step steps[] = {
        {{1, 0, 0, 0, 0, 1}, "0=1 5=1 "},
        {{1, 0, 0, 0, 0, 1}, ""},
        {{0, 1, 0, 0, 0, 1}, "0=0 1=1 "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.calls);
        Con::setVariableValue("$triggers", "");
        MoveCommand move;
        std::copy(step.triggers, step.triggers + MoveCommand::TriggerCount, move.trigger);
        object.tick(&move);
        EXPECT_EQ(Con::getVariableValue("$triggers"), std::string(step.calls));
    }
    // A tick without a move changes nothing.
    Con::setVariableValue("$triggers", "");
    object.tick(nullptr);
    EXPECT_EQ(Con::getVariableValue("$triggers"), std::string(""));
    // Trigger 1 was down in the last move, and a null move must not count as letting it go.
    EXPECT_TRUE(object.getTriggerState(1));
    object.removeFromSim();
    // Script variables outlive the test, so the text is emptied for whatever runs next.
    run("$triggers = \"\";");
}

TEST_F(ShapeBaseObjectTest, TicksRechargeEnergyAndRepairDamage) {
    run("function ShapeA::onDamage(%this, %obj, %change) {"
        "  $damageCalls = $damageCalls @ %change @ \" \"; }");
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts", "maxEnergy = 10;");
    ShapeBase object;
    ASSERT_TRUE(object.setDataBlock(block));
    ASSERT_TRUE(object.addToSim());
    object.setRechargeRate(4.0f);
    object.setDamageLevel(0.25f);
    object.setRepairRate(0.1f);
    Con::setVariableValue("$damageCalls", "");
    // Both rates apply per tick. Energy goes 0, 4, 8 and then stops at 10 instead of 12. Damage
    // goes 0.25, 0.15, 0.05 and then stops at 0, so the third callback reports the real change of
    // -0.05 and not the full rate of -0.1. The fourth tick has nothing left to repair and makes no
    // call.
    struct Step { F32 energy; F32 damage; const char* calls; };
    const Step steps[] = {
        {4.0f, 0.15f, "-0.100000 "},
        {8.0f, 0.05f, "-0.100000 "},
        {10.0f, 0.0f, "-0.050000 "},
        {10.0f, 0.0f, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.energy);
        Con::setVariableValue("$damageCalls", "");
        // Cleared before each tick so that the bit checked below can only come from that tick.
        object.clearDirtyBits(ShapeBase::DamageMask);
        object.tick(nullptr);
        EXPECT_FLOAT_EQ(object.getEnergyLevel(), step.energy);
        EXPECT_NEAR(object.getDamageLevel(), step.damage, 1e-6f);
        EXPECT_EQ(Con::getVariableValue("$damageCalls"), std::string(step.calls));
        // The damage bit is expected exactly when the callback was made, so an undamaged object
        // costs no update.
        EXPECT_EQ((object.dirtyMask() & ShapeBase::DamageMask) != 0, step.calls[0] != '\0');
    }
    // No recharge while disabled.
    object.setEnergyLevel(0.0f);
    object.setDamageState(ShapeBase::Disabled);
    object.tick(nullptr);
    EXPECT_EQ(object.getEnergyLevel(), 0.0f);
    object.removeFromSim();
}

TEST_F(ShapeBaseObjectTest, ControlStateCarriesEnergyAndRechargeRate) {
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts", "maxEnergy = 50;");
    ShapeBase server;
    ShapeBase client;
    ASSERT_TRUE(server.setDataBlock(block));
    ASSERT_TRUE(client.setDataBlock(block));
    ASSERT_TRUE(server.addToSim());
    ASSERT_TRUE(client.addToSim());
    server.setEnergyLevel(80.0f); // held to maxEnergy
    server.setRechargeRate(0.25f);
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof(buffer));
    server.writeControlState(nullptr, &out);
    // 64 bits have room for two 32-bit values, the energy and the rate. Anything added to the
    // control state fails here, and the reader must then change in step with the writer.
    EXPECT_EQ(out.getBitPosition(), 64u);
    BitStream in(buffer, sizeof(buffer));
    client.readControlState(nullptr, &in);
    // The server was given 80 but held it to 50, so 50 is what travels.
    EXPECT_EQ(client.getEnergyLevel(), 50.0f);
    EXPECT_EQ(client.getRechargeRate(), 0.25f);
    // Same state, same checksum; a changed rate changes it.
    EXPECT_EQ(server.getControlStateChecksum(nullptr), client.getControlStateChecksum(nullptr));
    client.setRechargeRate(0.5f);
    EXPECT_NE(server.getControlStateChecksum(nullptr), client.getControlStateChecksum(nullptr));
    server.removeFromSim();
    client.removeFromSim();
}

// Reads the values without setting them first, so a test that changes one of these variables has
// to put it back. They are compared as text, so the way the console writes the number counts as
// well.
TEST(ShapeBaseSettings, ConsoleVariablesStartAtTheirDefaults) {
    struct Case { const char* name; const char* value; };
    const Case cases[] = {
        {"$SB::DFDec", "0.007"},
        {"$SB::WODec", "0.007"},
        {"$pref::environmentMaps", "1"},
        {"$SB::TooManyMeshesThreshhold", "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Con::getVariableValue(c.name), std::string(c.value));
    }
}

TEST_F(ShapeBaseObjectTest, DebugNamePriorityAndEditorChanges) {
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts");
    ShapeBase object;
    ShapeBase rider;
    ShapeBase stranger;
    for (ShapeBase* shape : {&object, &rider, &stranger}) {
        ASSERT_TRUE(shape->setDataBlock(block));
        ASSERT_TRUE(shape->addToSim());
    }
    const std::string unnamed = object.debugString();
    // Only the tail is compared, 8 characters here and 4 for "-Bob" below; what comes before it is
    // left open.
    EXPECT_EQ(unnamed.substr(unnamed.size() - 8), "-unnamed");
    object.setShapeName("Bob");
    const std::string named = object.debugString();
    EXPECT_EQ(named.substr(named.size() - 4), "-Bob");

    object.mountObject(&rider, 2);
    struct Case { const char* name; NetObject* camera; bool viewer; };
    const Case cases[] = {
        {"the object itself", &object, true},
        {"a shape riding on it", &rider, true},
        {"another shape", &stranger, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraScopeQuery query;
        query.camera = c.camera;
        // Filled in by hand because cameraScopeQuery is not called here. The two values must be
        // reciprocals: a distance of 1000 gives 1.0e6 and 1.0e-6.
        query.visibleDistanceSquared = 1.0e6f;
        query.inverseVisibleDistanceSquared = 1.0e-6f;
        const F32 priority = object.updatePriority(&query, 0, 0);
        // Viewer priority must go to the camera object itself and to a shape mounted on it, and to
        // no unrelated shape, which gets a computed value instead.
        EXPECT_EQ(priority == ShapeBase::ViewerPriority, c.viewer) << priority;
    }

    // All bits are cleared so that the media bit below can only come from inspectPostApply.
    object.clearDirtyBits(~0u);
    object.inspectPostApply();
    EXPECT_TRUE(object.dirtyMask() & ShapeBase::MediaMask);
    // Unmounted before either shape is unregistered, so that neither goes while still linked to
    // the other.
    rider.unmount();
    for (ShapeBase* shape : {&object, &rider, &stranger}) {
        shape->removeFromSim();
    }
}

TEST_F(ShapeBaseObjectTest, ScopeQueryTakesTheClientSkyDistanceAndTheControlCameraFov) {
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts");
    ShapeBase object;
    ASSERT_TRUE(object.setDataBlock(block));
    ASSERT_TRUE(object.addToSim());
    object.setCameraFov(60.0f);
    SceneGraph graph(true);
    SceneGraph* const previous = gClientSceneGraph;
    // The query finds the sky through this global, so it is pointed at the local graph and
    // restored below. Between the two there are only EXPECT checks: an ASSERT would return early
    // and leave the global pointing at a graph that no longer exists.
    gClientSceneGraph = &graph;
    Sky sky;
    GameConnection controller;
    GameConnection stranger;
    controller.setControlObject(&object);

    const F32 half = 30.0f * 3.14159265f / 180.0f;
    // A query as constructed supplies the expected angles for a connection that does not control
    // the object, since those fields must then be left alone.
    const CameraScopeQuery untouched;
    // The sinFov field is checked against the cosine of half the camera angle: a fov of 60 degrees
    // gives a half angle of 0.5236 radians and a value of 0.8660.
    struct Case { const char* name; bool withSky; GameConnection* connection; F32 distance;
                  F32 fov; F32 cosine; };
    const Case cases[] = {
        {"no sky, no control object", false, &stranger, 1000.0f, untouched.fov,
         untouched.sinFov},
        {"a client sky (its default 250), controlling", true, &controller, 250.0f, half,
         std::cos(half)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sky is detached only after the loop, so cases without one have to come first.
        if (c.withSky) {
            graph.attachObject(&sky);
        }
        CameraScopeQuery query;
        object.cameraScopeQuery(c.connection, &query);
        EXPECT_EQ(query.camera, &object);
        EXPECT_FLOAT_EQ(query.visibleDistance, c.distance);
        EXPECT_FLOAT_EQ(query.visibleDistanceSquared, c.distance * c.distance);
        // With the sky's 250 the square is 62500 and its inverse 0.000016; all three values must
        // agree.
        EXPECT_FLOAT_EQ(query.inverseVisibleDistanceSquared, 1.0f / (c.distance * c.distance));
        EXPECT_NEAR(query.fov, c.fov, 1e-5f);
        EXPECT_NEAR(query.sinFov, c.cosine, 1e-5f);
    }
    graph.detachObject(&sky);
    gClientSceneGraph = previous;
    // The connection lets go of the object before the object is unregistered.
    controller.setControlObject(nullptr);
    object.removeFromSim();
}

TEST_F(ShapeBaseObjectTest, ServerStopsSoundsThatDoNotLoopAfterHalfASecond) {
    // The profiles name no sound file and audio is never started: the test looks only at the
    // slot's play flag and its dirty bit.
    run("datablock AudioDescription(OnceSound) { isLooping = false; };"
        "datablock AudioDescription(LoopSound) { isLooping = true; };"
        "datablock AudioProfile(OnceProfile) { description = OnceSound; };"
        "datablock AudioProfile(LoopProfile) { description = LoopSound; };");
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts");
    ShapeBase object;
    ASSERT_TRUE(object.setDataBlock(block));
    ASSERT_TRUE(object.addToSim());

    // The waits of 400 and 600 ms lie on either side of the half second limit, and the looping
    // profile shows that the limit does not apply to it.
    struct Case { const char* profile; U32 waitedMs; bool playing; };
    const Case cases[] = {
        {"OnceProfile", 400, true},
        {"OnceProfile", 600, false},
        {"LoopProfile", 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " after " + std::to_string(c.waitedMs) + " ms");
        AudioProfile* profile = AudioProfile::lookup(Sim::lookupObject(c.profile)->getId());
        ASSERT_NE(profile, nullptr);
        // Frees the slot from the case before, so that every start is a new one with its own start
        // time.
        object.stopSound(0);
        ASSERT_TRUE(object.startSound(0, profile));
        Sim::advanceBy(c.waitedMs);
        // Starting the sound may mark the slot dirty too, so the bits are cleared before the tick;
        // a set bit then means that the tick itself stopped the sound.
        object.clearDirtyBits(~0u);
        object.tick(nullptr);
        EXPECT_EQ(object.soundSlot(0).play, c.playing);
        EXPECT_EQ((object.dirtyMask() & ShapeBase::SoundMask0) != 0, !c.playing);
    }
    object.removeFromSim();
    run("OnceProfile.delete(); LoopProfile.delete(); OnceSound.delete(); LoopSound.delete();");
}

TEST_F(ShapeBaseObjectTest, GhostsCarryingALitImageJoinTheLightSet) {
    ShapeBaseData* block = makeData("ShapeA", "shapes/body.dts");
    // Neither image is registered. The dark one keeps the light type it was constructed with, so
    // the two differ only in that field.
    ShapeBaseImageData dark;
    ShapeBaseImageData lit;
    lit.lightType = ShapeBaseImageData::PulsingLight;
    struct Case { const char* name; bool ghost; U32 slot; ShapeBaseImageData* image;
                  bool member; };
    const Case cases[] = {
        {"a ghost without images", true, 0, nullptr, false},
        {"a ghost with an image giving no light", true, 0, &dark, false},
        {"a ghost with a lit image in slot 1", true, 1, &lit, true},
        {"a server object with a lit image", false, 0, &lit, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBase object;
        if (c.ghost) {
            object.setNetFlags(NetObject::IsGhost);
        }
        ASSERT_TRUE(object.setDataBlock(block));
        // Mounted before addToSim, so registration has to look at the images already in the slots,
        // and in slot 1 as well as slot 0.
        object.mountImage(c.image, c.slot, true, 0);
        ASSERT_TRUE(object.addToSim());
        EXPECT_EQ(Sim::lightSet()->isMember(&object), c.member);
        object.removeFromSim();
        // The object is destroyed at the end of this pass, so a set that still held it would keep
        // a dangling pointer.
        EXPECT_FALSE(Sim::lightSet()->isMember(&object));
    }
}

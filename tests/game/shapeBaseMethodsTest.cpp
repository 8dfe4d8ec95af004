// ShapeBase's script methods on a server object and a client ghost: the damage, energy,
// visual-state, camera, mounting, image, thread, sound, name, bone and mesh families, with
// the failure value each gives for a slot out of range or an argument of the wrong kind.
#include "game/shapeBase.h"

#include "collision/abstractPolyList.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "math/mathFunctionText.h"
#include "sim/objectTypes.h"
#include "shapeBaseTestSupport.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "ts/tsShape.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs script calls against live shape objects and compares the returned text, or the C++ state
// behind it, with what is expected. The fixture loads a body and a gun shape, declares their
// datablocks in script and registers two server objects, the main one and a rider. Most tests hand
// a table of calls to expectCalls, whose rows run in order on the same objects, so a row often
// relies on what earlier rows left behind. Tests that need a ghost or another shape build it
// locally and take it out of the sim before they end.
struct Call {
    const char* script; // "%o" stands for the object, "%r" for a second shape object
    const char* result;
};

class ShapeBaseMethodsTest : public testing::Test {
protected:
    // The order matters: the shape files must exist before the datablocks preload them, and the
    // datablocks must be preloaded before the objects take them. A fatal assertion here makes
    // gtest skip the test body.
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        ShapeTestFiles::writeShape(mWorking, "shapes/gun.dts",
                                   ShapeTestFiles::skeletonWith({"muzzlePoint"}));
        run("datablock ShapeBaseData(Torso) { shapeFile = \"shapes/body.dts\"; maxDamage = 2;"
            "maxEnergy = 50; cameraMinFov = 10; cameraMaxFov = 100; };"
            "datablock ShapeBaseImageData(Gun) { shapeFile = \"shapes/gun.dts\"; };"
            "new SimObject(NotAShape);");
        char error[256] = {};
        for (const char* name : {"Torso", "Gun"}) {
            // The cast gives null both for an unknown name and for an object that is no datablock,
            // so a script that failed to declare one ends in the assertion and not in a crash.
            SimDataBlock* block = dynamic_cast<SimDataBlock*>(Sim::lookupObject(name));
            ASSERT_TRUE(block && block->preloadResources(true, error, sizeof(error))) << error;
        }
        mBody = asShapeBaseData(Sim::lookupObject("Torso"));
        ASSERT_TRUE(mObject->setDataBlock(mBody));
        ASSERT_TRUE(mObject->addToSim());
        ASSERT_TRUE(mRider->setDataBlock(mBody));
        ASSERT_TRUE(mRider->addToSim());
    }
    // Undoes SetUp from the top down: objects leave the sim and are deleted first, then the
    // datablocks they use, and the resource manager goes last because shapes and instances depend
    // on it.
    void TearDown() override {
        mRider->removeFromSim();
        mObject->removeFromSim();
        mRider.reset();
        mObject.reset();
        run("Gun.delete(); Torso.delete(); NotAShape.delete();");
        ResManager::destroy();
    }

    // Replaces every mark with the object's id, searching again from the start until none is left;
    // this ends because an id is only digits. Script with a variable such as %obj must not pass
    // through here, since its first two characters would be taken for the mark. The objects must
    // already be in the sim to have their ids.
    std::string expand(const std::string& script) const {
        std::string text = script;
        for (const auto& [mark, object] :
             {std::pair{"%o", mObject.get()}, std::pair{"%r", mRider.get()}}) {
            for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                text.replace(at, 2, std::to_string(object->getId()));
            }
        }
        return text;
    }
    // Each script becomes one return expression, so it must be an expression and not a list of
    // statements. Calls joined with @ run from left to right and their results are glued together;
    // a setter that returns nothing adds an empty string, so setting and then reading 0.5 gives
    // just "0.5".
    void expectCalls(const std::vector<Call>& calls) {
        for (const Call& c : calls) {
            EXPECT_EQ(run("return " + expand(c.script) + ";"), c.result) << c.script;
        }
    }

    WorkingFolder mWorking;
    ShapeBaseData* mBody = nullptr;
    // Deleted before the resources their instances use.
    std::unique_ptr<ShapeBase> mObject = std::make_unique<ShapeBase>();
    std::unique_ptr<ShapeBase> mRider = std::make_unique<ShapeBase>();
};

// A unit cube of the given type in the server container that emits its faces.
class Block : public SceneObject {
public:
    Block(const Point3F& position, U32 type) {
        setTypeMask(type);
        // Centred on the position: a block at x = 5 fills 4.5 to 5.5.
        setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        setPosition(position);
    }
    // Emits the whole cube without looking at the query box or sphere, and reports true even if
    // nothing overlaps. The object's transform is handed to the list first because the box is in
    // local coordinates.
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }
};

} // namespace

TEST_F(ShapeBaseMethodsTest, DamageAndEnergyFamily) {
    // With a maximum damage of 2, a level of 0.5 reads as 0.25. Negative damage is ignored, while
    // a negative level or repair rate becomes 0. Results run together: "Enabled100" is the state
    // followed by enabled, disabled and destroyed, and "0Enabled" is a refused state name followed
    // by the unchanged state. In "111" a destroyed object also counts as disabled. Energy of 20
    // out of 50 gives 0.4.
    expectCalls({
        {"%o.setDamageLevel(0.5) @ %o.getDamageLevel()", "0.5"},
        {"%o.getDamagePercent()", "0.25"},
        {"%o.applyDamage(-1) @ %o.getDamageLevel()", "0.5"},
        {"%o.applyDamage(1) @ %o.getDamageLevel()", "1.5"},
        {"%o.setDamageLevel(-3) @ %o.getDamageLevel()", "0"},
        {"%o.setRepairRate(-2) @ %o.getRepairRate()", "0"},
        {"%o.setRepairRate(0.25) @ %o.getRepairRate()", "0.25"},
        {"%o.getDamageState() @ %o.isEnabled() @ %o.isDisabled() @ %o.isDestroyed()", "Enabled100"},
        {"%o.setDamageState(\"Broken\") @ %o.getDamageState()", "0Enabled"},
        {"%o.setDamageState(\"Disabled\") @ %o.isEnabled() @ %o.isDisabled() @ %o.isDestroyed()",
         "1010"},
        {"%o.setDamageState(\"Destroyed\") @ %o.isDisabled() @ %o.isDestroyed()", "111"},
        {"%o.setEnergyLevel(20) @ %o.getEnergyLevel()", "0"}, // only while Enabled
        {"%o.setDamageState(\"enabled\") @ %o.getDamageState()", "1Enabled"},
        {"%o.setEnergyLevel(20) @ %o.getEnergyLevel() @ \" \" @ %o.getEnergyPercent()", "20 0.4"},
        {"%o.setRechargeRate(0.5) @ %o.getRechargeRate()", "0.5"},
    });
    EXPECT_EQ(mObject->getDamageState(), ShapeBase::Enabled);
}

// Repair of 5 on a damage of 1 is kept as 1, and the negative repair changes nothing. At 0.25 a
// tick, two ticks leave 0.5 and four leave 0. When damage is then set to 1 again, another tick
// heals nothing; an uncapped reserve would still hold 4 and bring it to 0.75.
TEST_F(ShapeBaseMethodsTest, RepairWaitsInAReserveCappedAtTheDamage) {
    mObject->setDamageLevel(1.0f);
    // With the object's own repair rate at zero, the healing below can come only from the reserve.
    mObject->setRepairRate(0.0f);
    run(expand("%o.applyRepair(5); %o.applyRepair(-1);"));
    mBody->repairRate = 0.25f; // the reserve drains at the datablock's rate per tick
    mObject->tick(nullptr);
    mObject->tick(nullptr);
    EXPECT_FLOAT_EQ(mObject->getDamageLevel(), 0.5f);
    mObject->tick(nullptr);
    mObject->tick(nullptr);
    EXPECT_FLOAT_EQ(mObject->getDamageLevel(), 0.0f);
    mObject->setDamageLevel(1.0f); // the reserve was capped at 1 and is spent
    mObject->tick(nullptr);
    EXPECT_FLOAT_EQ(mObject->getDamageLevel(), 1.0f);
    mBody->repairRate = 0.0f;
}

// Out-of-range values are clamped, not refused: a damage flash of 3 becomes 1, a white-out of 3
// becomes 1.5 and -1 becomes 0. A field of view of 300 stops at 100, the limit in the Torso
// datablock, while 50 lies inside it.
TEST_F(ShapeBaseMethodsTest, VisualStatesAndCameraOnTheServer) {
    expectCalls({
        {"%o.canCloak()", "1"},
        {"%o.setCloaked(1, 2) @ %o.isCloaked()", "1"},
        {"%o.setDamageFlash(3) @ %o.getDamageFlash()", "1"},
        {"%o.setWhiteOut(3) @ %o.getWhiteOut()", "1.5"},
        {"%o.setWhiteOut(-1) @ %o.getWhiteOut()", "0"},
        {"%o.setHidden(1) @ %o.isHidden()", "1"},
        {"%o.setCameraFov(300) @ %o.getCameraFov()", "100"},
        {"%o.setCameraFov(50) @ %o.getCameraFov()", "50"},
        {"%o.getControllingClient() @ %o.getControllingObject()", "00"},
        {"%o.getVelocity()", "0 0 0"},
        {"%o.setVelocity(\"1 2 3\")", "1"},
        {"%o.applyImpulse(\"0 0 0\", \"1 0 0\")", "1"},
        {"%o.setIsChatTarget(1) @ %o.isChatTarget()", "1"},
        {"%o.setShapeName(\"Bob\") @ %o.getShapeName()", "Bob"},
        {"%o.getSkinName()", "base.body"}, // the first material until a skin is given
        {"%o.setSkinName(\"red.body\") @ %o.getSkinName()", "red.body"},
    });
    // The second argument of setCloaked has no script getter in the table, so it is read back
    // here.
    EXPECT_EQ(mObject->cloakMode(), 2u);
    // The new skin must reach the shape instance's material names, not only the name that the
    // getter returns.
    EXPECT_STREQ(mObject->getShapeInstance()->getBaseMaterialNames()[0], "red.body");
    run(expand("%o.startFade(500, 250, 1);"));
    EXPECT_TRUE(mObject->isFading());
    // Script gives the fade time in milliseconds, so 500 is held as 0.5 seconds.
    EXPECT_FLOAT_EQ(mObject->fadeTime(), 0.5f);
}

TEST_F(ShapeBaseMethodsTest, ServerOnlySettersLeaveAGhostAlone) {
    ShapeBase ghost;
    // Marked as a ghost before it takes its datablock and joins the sim, so both steps already see
    // a client object.
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mBody));
    ASSERT_TRUE(ghost.addToSim());
    const std::string id = std::to_string(ghost.getId());
    // The script method answers 0 on a ghost even though the object has a field of view, as the
    // C++ getter shows further down.
    EXPECT_EQ(run("return " + id + ".getCameraFov();"), "0");
    // Each value lies within its permitted range, for example 20 between 10 and 100, so an
    // unchanged reading means that the call was ignored and not that the value was clamped.
    run(id + ".setCloaked(1, 1);" + id + ".setDamageFlash(0.5);" + id + ".setWhiteOut(0.5);" + id +
        ".setCameraFov(20);");
    EXPECT_FALSE(ghost.isCloaked());
    EXPECT_EQ(ghost.getDamageFlash(), 0.0f);
    EXPECT_EQ(ghost.getWhiteOut(), 0.0f);
    EXPECT_EQ(ghost.getCameraFov(), mBody->cameraDefaultFov);
    // The ghost lives on the stack, so it has to leave the sim before its destructor runs.
    ghost.removeFromSim();
}

// The return value tells only whether the argument was a suitable object. Node 40 and node "x"
// both return 1 and yet leave the rider unmounted, which is why the rows read "10"; a real mount
// reads "11". In the same way, unmounting an object that rides nothing here returns 1 and changes
// nothing. Past the end of the list, the mounted object is 0 and its node is -1.
TEST_F(ShapeBaseMethodsTest, MountingRefusesOtherObjectsAndNodesOutsideTheMountPoints) {
    expectCalls({
        {"%o.mountObject(NotAShape, 1)", "0"},
        {"%o.mountObject(%r, 40) @ %r.isMounted()", "10"},
        {"%o.mountObject(%r, \"x\") @ %r.isMounted()", "10"},
        {"%o.mountObject(%r, 3) @ %r.isMounted()", "11"},
        {"%r.getObjectMount() == %o", "1"},
        {"%o.getMountedObjectCount()", "1"},
        {"%o.getMountedObject(0) == %r", "1"},
        {"%o.getMountedObject(1) @ %o.getMountedObjectNode(1)", "0-1"},
        {"%o.getMountedObjectNode(0)", "3"},
        {"%o.getMountNodeObject(3) == %r", "1"},
        {"%o.getMountNodeObject(4)", "0"},
        {"%o.unmountObject(NotAShape)", "0"},
        {"%r.unmountObject(%o) @ %r.isMounted()", "11"}, // %o rides nothing on %r
        {"%o.unmountObject(%r) @ %r.isMounted() @ %o.getMountedObjectCount()", "100"},
        {"%o.mountObject(%r, 5) @ %r.unmount() @ %r.getObjectMount()", "10"},
    });
}

TEST_F(ShapeBaseMethodsTest, MountingAndUnmountingCallTheRidersDatablockOnTheServer) {
    // The callbacks append to a log: a letter, then 1 for each object id that matches, then the
    // node. These functions are passed to run directly, because expand would damage %obj.
    run("$mountLog = \"\";"
        "function Torso::onMount(%db, %obj, %mount, %node) {"
        "  $mountLog = $mountLog @ \"m\" @ (%obj == " + std::to_string(mRider->getId()) +
        ") @ (%mount == " + std::to_string(mObject->getId()) + ") @ %node; }"
        "function Torso::onUnmount(%db, %obj, %mount, %node) {"
        "  $mountLog = $mountLog @ \"u\" @ %node; }");
    run(expand("%o.mountObject(%r, 3); %o.mountObject(%r, 5); %o.unmountObject(%r);"));
    // Moving the rider to node 5 unmounts it from node 3 first.
    EXPECT_EQ(run("return $mountLog;"), "m113u3m115u5");
    run("$mountLog = \"\";");
    // Only the flag on the rider differs from the calls above, so an empty log shows that the
    // callbacks depend on it. It is cleared again so that the rider is a server object when
    // TearDown removes it.
    mRider->setNetFlags(NetObject::IsGhost);
    run(expand("%o.mountObject(%r, 3); %o.unmountObject(%r);"));
    mRider->clearNetFlags(NetObject::IsGhost);
    EXPECT_EQ(run("return $mountLog;"), "");
}

// Slot 1 is usable and slot 2 is already refused, so the first rows collect what each getter gives
// for a bad slot: "Error", -1, a forward vector, the origin or an identity transform. Torso is a
// datablock of the wrong kind, so it is neither mounted nor found. The third argument of
// mountImage, 0, makes the image start unloaded, which is why the loaded row reads "011". The
// final "010" is a refused unmount, a good one, and then an empty slot.
TEST_F(ShapeBaseMethodsTest, ImageFamilyAndItsFailureValues) {
    expectCalls({
        {"%o.mountImage(Torso, 0)", "0"},
        {"%o.mountImage(Gun, 2)", "0"},
        {"%o.getMountedImage(2) @ %o.getPendingImage(-1)", "00"},
        {"%o.getImageState(2)", "Error"},
        {"%o.getImageSkinTag(2)", "-1"},
        {"%o.getMuzzleVector(2)", "0 1 0"},
        {"%o.getMuzzlePoint(2)", "0 0 0"},
        {"%o.getSlotTransform(2)", "0 0 0 1 0 0 0"},
        {"%o.isImageMounted(Torso) @ %o.getMountSlot(Torso)", "0-1"},
        {"%o.isImageMounted(Gun) @ %o.getMountSlot(Gun)", "0-1"},
        {"%o.mountImage(Gun, 1, 0)", "1"},
        {"%o.getMountedImage(1) == Gun.getId()", "1"},
        {"%o.isImageMounted(Gun) @ %o.getMountSlot(Gun)", "11"},
        {"%o.getImageLoaded(1) @ %o.setImageLoaded(1, 1) @ %o.getImageLoaded(1)", "011"},
        {"%o.setImageAmmo(1, 1) @ %o.getImageAmmo(1) @ %o.setImageAmmo(2, 1)", "110"},
        {"%o.setImageTrigger(1, 1) @ %o.getImageTrigger(1) @ %o.setImageTrigger(3, 1)", "110"},
        {"%o.isImageFiring(1) @ %o.isImageFiring(7)", "00"},
        {"%o.getImageSkinTag(1)", "0"},
        {"%o.unmountImage(2) @ %o.unmountImage(1) @ %o.getMountedImage(1)", "010"},
    });
}

// The rows follow slot 0 through its life: it cannot play without a sequence, plays "wave",
// refuses to play again while playing, pauses once, and can still be paused at a given position
// when already paused. After that, play resumes it. Slot 1 is within range but holds no thread, so
// setting its direction or stopping it gives 0.
TEST_F(ShapeBaseMethodsTest, ThreadsBySlotAndSequenceName) {
    // Opened before the calls so that it catches the complaints looked up at the end of the test.
    CapturedLog log;
    expectCalls({
        {"%o.playThread(4, \"run\") @ %o.stopThread(-1) @ %o.pauseThread(9)", "000"},
        {"%o.playThread(0)", "0"}, // no sequence yet
        {"%o.playThread(0, \"nothing\")", "0"},
        {"%o.playThread(0, \"wave\")", "1"},
        {"%o.playThread(0)", "0"}, // playing already
        {"%o.pauseThread(0) @ %o.pauseThread(0)", "10"},
        {"%o.pauseThread(0, 0.5)", "1"},
        {"%o.playThread(0) @ %o.setThreadDir(0, 0) @ %o.setThreadDir(1, 0)", "110"},
        {"%o.stopThread(0) @ %o.stopThread(1)", "10"},
        {"%o.forceReplayThread(2, \"run\")", "1"},
        {"%o.playAudio(0, NotAShape) @ %o.playAudio(2, NotAShape) @ %o.stopAudio(2)", "000"},
    });
    const TSShape* shape = mObject->getShapeInstance()->getShape();
    // Stopping keeps the sequence and the direction in the slot; only the state changes.
    EXPECT_EQ(mObject->scriptThread(0).sequence, shape->sequenceIndexByName(internString("wave")));
    EXPECT_EQ(mObject->scriptThread(0).state, ShapeBase::Thread::Stop);
    EXPECT_FALSE(mObject->scriptThread(0).forward);
    EXPECT_TRUE(mObject->scriptThread(2).forceReplay);
    EXPECT_EQ(mObject->scriptThread(2).state, ShapeBase::Thread::Play);
    EXPECT_FALSE(log.containing("Could not play thread for slot 0").empty());
    EXPECT_FALSE(log.containing("Unable to find sequence named \"nothing\"").empty());
}

// A bone is given by name or by an index in its plain form, from 0 to 2 here, so "01", "1x", a
// blank and 3 are all refused. The vector must have exactly three parts. Scale and offset are kept
// apart: after bone 0 is given an offset, its scale still reads 1 1 1.
TEST_F(ShapeBaseMethodsTest, BonesByCanonicalIndexOrNodeName) {
    // The skeleton's nodes: "Bip01 Pelvis", "Bip01 Spine", "eye".
    expectCalls({
        {"%o.getNumBones()", "3"},
        {"%o.getBoneName(1)", "Bip01 Spine"},
        {"%o.getBoneName(9)", ""},
        {"%o.setScaleBone(\"01\", \"2 2 2\")", "0"},
        {"%o.setScaleBone(\" \", \"2 2 2\") @ %o.setScaleBone(\"\", \"2 2 2\")", "00"},
        {"%o.setScaleBone(\"nobody\", \"2 2 2\") @ %o.setScaleBone(3, \"2 2 2\")", "00"},
        {"%o.setScaleBone(1, \"2 2\") @ %o.setScaleBone(1, \"2 2 2 2\")", "00"},
        {"%o.setScaleBone(1, \"2 3 4\") @ \" \" @ %o.getBoneScaling(1)", "1 2 3 4"},
        {"%o.setScaleBone(\"eye\", \"5 5 5\") @ \" \" @ %o.getBoneScaling(2)", "1 5 5 5"},
        {"%o.setOffsetBone(\"Bip01 Pelvis\", \"0 0 1\") @ \" \" @ %o.getBoneOffsetting(0)",
         "1 0 0 1"},
        {"%o.setOffsetBone(\"1x\", \"0 0 1\")", "0"},
        {"%o.getBoneScaling(0)", "1 1 1"},
    });
}

TEST_F(ShapeBaseMethodsTest, MeshesSwitchedByNameOrAllAndListed) {
    const TSShape* shape = mObject->getShapeInstance()->getShape();
    // Meshes are listed by the index of their name in the shape's name table, not by their
    // position among the shape's objects.
    const S32 body = shape->indexOfName(internString("body"));
    const S32 flag = shape->indexOfName(internString("flag"));
    // Copies the list into a standard vector, which gtest can compare with the expected one and
    // print on failure.
    auto visible = [&](const ShapeBase& object) {
        std::vector<S32> list;
        for (S32 index : object.visibleMeshes()) {
            list.push_back(index);
        }
        return list;
    };
    struct Case {
        const char* script;
        std::vector<S32> list;
    };
    // The rows build on each other. Switching "flag" on twice adds it once, and a name that is
    // unknown or belongs to a node leaves the list as it was.
    const Case cases[] = {
        {"%o.MeshOff(\"flag\");", {body}},
        {"%o.MeshOff(\"nothing\"); %o.MeshOff(\"eye\");", {body}}, // "eye" is a node
        {"%o.MeshOn(\"flag\"); %o.MeshOn(\"flag\");", {body, flag}},
        {"%o.MeshOff(\"*\");", {}},
        {"%o.MeshOn(\"*\");", {body, flag}},
    };
    for (const Case& c : cases) {
        run(expand(c.script));
        EXPECT_EQ(visible(*mObject), c.list) << c.script;
    }

    // A client applies the change at once.
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mBody));
    ASSERT_TRUE(ghost.addToSim());
    run(std::to_string(ghost.getId()) + ".MeshOff(\"flag\");");
    // Every mesh is checked, so hiding "flag" must not hide the body as well.
    for (const TSShapeInstance::MeshObjectInstance& object :
         ghost.getShapeInstance()->meshObjects) {
        EXPECT_EQ(object.forceHidden, object.record->nameIndex == flag);
    }

    CapturedLog log;
    run(std::to_string(ghost.getId()) + ".MeshOnOffList();" + std::to_string(ghost.getId()) +
        ".DumpReplacableSkins();");
    std::vector<std::string> lines;
    for (const CapturedLog::Line& line : log.lines()) {
        lines.push_back(line.text);
    }
    // The lines must match exactly, including the double space after "Hidden" and the padding
    // before the material's index.
    EXPECT_EQ(lines, (std::vector<std::string>{"Visible meshes:", "body", "Hidden  meshes:", "flag",
                                               " 0 base.body"}));
    ghost.removeFromSim();
}

TEST_F(ShapeBaseMethodsTest, DeployPositionsClearOfInteriorsAndStaticShapes) {
    // The body's box (-1 -1 0)..(1 1 4) shrinks to (-0.9 -0.9 0.2)..(0.9 0.9 3.8).
    std::vector<Block*> blocks = {new Block({5, 0, 0}, StaticShapeObjectType),
                                  new Block({-5, 0, 0}, InteriorObjectType),
                                  new Block({0, 5, 0}, PlayerObjectType)};
    // Registering a block is not enough for it to block anything; it must also be added to the
    // world, where the position check looks for obstacles.
    for (Block* block : blocks) {
        ASSERT_TRUE(block->addToSim());
        block->addToWorld();
    }
    // Has no shape file, so the last row can show that a datablock without a shape refuses every
    // position, even a free one.
    run("datablock ShapeBaseData(Shapeless) { mass = 2; };");
    // The static block starts at x = 4.5. At 4 the shrunk box reaches 4.9 and is blocked; at 3.5
    // it reaches 4.4 and is clear, though the full box would touch at 4.5. At a height of -3.5 the
    // box spans -3.3 to 0.3 and meets the block, which starts at -0.5. Turned upside down it spans
    // -7.3 to -3.7 and lies below, so the box must turn with the transform.
    expectCalls({
        {"Torso.checkDeployPos(\"0 0 0 0 0 1 0\")", "1"},
        {"Torso.checkDeployPos(\"4 0 0 0 0 1 0\")", "0"},
        {"Torso.checkDeployPos(\"3.5 0 0 0 0 1 0\")", "1"}, // touches only the full box
        {"Torso.checkDeployPos(\"-4 0 0 0 0 1 0\")", "0"},
        {"Torso.checkDeployPos(\"0 4 0 0 0 1 0\")", "1"}, // avatars do not block
        {"Torso.checkDeployPos(\"5 0 -3.5 0 0 1 0\")", "0"},
        {"Torso.checkDeployPos(\"5 0 -3.5 1 0 0 3.14159265\")", "1"}, // upside down, below
        {"Torso.checkDeployPos(\"4.8 0 0 0 0 1 0.785398\")", "0"},
        {"Shapeless.checkDeployPos(\"0 0 0 0 0 1 0\")", "0"},
    });
    run("Shapeless.delete();");
    for (Block* block : blocks) {
        // The blocks were made with new and are held by plain pointers, so they must be given up
        // here explicitly, before the fixture tears down.
        block->deleteSelf();
    }
}

TEST_F(ShapeBaseMethodsTest, DeployTransformStandsTheUpAxisOnTheNormal) {
    // A normal that points straight up needs no turn, so the text must be the position followed by
    // exactly the identity rotation.
    EXPECT_EQ(run("return Torso.getDeployTransform(\"1 2 3\", \"0 0 1\");"), "1 2 3 1 0 0 0");
    struct Case {
        const char* normal;
        Point3F up;
    };
    // Normals need not have unit length: "0 0 5" gives (0, 0, 1), and "0 1 1" is divided by the
    // square root of 2 to give 0.7071 twice. Straight down is covered as the exact opposite of up,
    // and a zero normal, which has no direction, falls back to straight up.
    const Case cases[] = {
        {"0 0 5", {0, 0, 1}},          {"0 0 -1", {0, 0, -1}}, {"1 0 0", {1, 0, 0}},
        {"0 -2 0", {0, -1, 0}},        {"0 1 1", {0, 0.7071068f, 0.7071068f}},
        {"1 1 1", {0.57735f, 0.57735f, 0.57735f}}, {"0 0 0", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normal);
        const std::string text =
            run(std::string("return Torso.getDeployTransform(\"4 5 6\", \"") + c.normal + "\");");
        const Matrix44F m = MathText::readTransform(text.c_str());
        Point3F axes[4];
        // Columns 0 to 2 are the axes and column 3 is the position.
        for (U32 i = 0; i < 4; ++i) {
            m.getColumn(i, axes[i]);
        }
        EXPECT_NEAR(axes[2].x, c.up.x, 1e-4f);
        EXPECT_NEAR(axes[2].y, c.up.y, 1e-4f);
        EXPECT_NEAR(axes[2].z, c.up.z, 1e-4f);
        // Only the up axis is fixed by the normal. The turn around it is left open, so the other
        // two axes are checked for being at right angles to it and not for their direction.
        EXPECT_NEAR(mDot(axes[0], axes[2]), 0.0f, 1e-4f);
        EXPECT_NEAR(mDot(axes[1], axes[2]), 0.0f, 1e-4f);
        EXPECT_NEAR(axes[0].length(), 1.0f, 1e-4f);
        EXPECT_EQ(axes[3], Point3F(4, 5, 6));
    }
}

TEST_F(ShapeBaseMethodsTest, ChildBonesAndTheRenderQuestionOnTheServer) {
    // "Bip01 Pelvis" (0) holds "Bip01 Spine" (1), which holds "eye" (2).
    CapturedLog log;
    // Only direct children are listed: bone 0 gives "1" and not "1 2". A bone without children and
    // an index out of range both give an empty string.
    expectCalls({
        {"%o.getChildBones(0)", "1"},
        {"%o.getChildBones(1)", "2"},
        {"%o.getChildBones(2)", ""},
        {"%o.getChildBones(3) @ %o.getChildBones(-1)", ""},
        {"%o.didRenderLastRender()", "0"},
        {"%o.getAIRepairPoint()", "0 0 0"}, // no "mount31"
    });
    // The message names the object's id and must appear once for the single call in the table.
    EXPECT_EQ(log.containing("ShapeBase::didRenderLastRender() - this is meaningless on "
                             "server-side objects. " +
                             std::to_string(mObject->getId()))
                  .size(),
              1u);
}

TEST_F(ShapeBaseMethodsTest, MountNodesPlaceRidersAndTheRepairPoint) {
    // The extra nodes follow the skeleton's three, so "mount31" is node 3 and "mount2" is node 4;
    // the mount number and the node index are different things.
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({"mount31", "mount2"});
    shape.defaultTrans[3] = Point3F(0, 1, 0); // both under the pelvis at (0 0 1)
    shape.defaultTrans[4] = Point3F(1, 0, 0);
    ShapeTestFiles::writeShape(mWorking, "shapes/mounts.dts", shape);
    run("datablock ShapeBaseData(Mounts) { shapeFile = \"shapes/mounts.dts\"; };");
    char error[256] = {};
    SimDataBlock* block = dynamic_cast<SimDataBlock*>(Sim::lookupObject("Mounts"));
    ASSERT_TRUE(block && block->preloadResources(true, error, sizeof(error))) << error;
    ShapeBase carrier;
    ASSERT_TRUE(carrier.setDataBlock(asShapeBaseData(block)));
    ASSERT_TRUE(carrier.addToSim());
    // Both a shift and a quarter turn about z, so a mount point that ignored the rotation would
    // land in the wrong place.
    Matrix44F place = MathText::readTransform("10 0 0 0 0 1 1.5707963");
    carrier.setTransform(place);
    carrier.setScale(Point3F(2, 2, 2));
    carrier.getShapeInstance()->reapplyCurrentDetail();

    const std::string id = std::to_string(carrier.getId());
    // Node 31 sits at (0 1 1) in the shape, (0 2 2) scaled; node "mount2" at (2 0 2).
    auto expectPlaced = [&](const Point3F& actual, const Point3F& scaledLocal) {
        Point3F expected;
        place.transformPointTo(scaledLocal, expected);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    };
    const std::string point = run("return " + id + ".getAIRepairPoint();");
    SCOPED_TRACE(point);
    expectPlaced(MathText::readPoint3F(point.c_str()), Point3F(0, 2, 2));
    Matrix44F mount;
    carrier.getMountTransform(2, &mount);
    Point3F position;
    mount.getColumn(3, position);
    expectPlaced(position, Point3F(2, 0, 2));
    carrier.getMountTransform(3, &mount); // no "mount3": the object's own transform
    mount.getColumn(3, position);
    EXPECT_EQ(position, Point3F(10, 0, 0));
    carrier.removeFromSim();
    run("Mounts.delete();");
}

TEST_F(ShapeBaseMethodsTest, UseMeshKeepsOneMeshOfItsCategory) {
    ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith({});
    // The part between the dots is the category. The two names spell it with different capitals so
    // that the rows below can show that case is ignored.
    shape.names[U32(shape.objects[0].nameIndex)] = "base.Hair.long";
    shape.names[U32(shape.objects[1].nameIndex)] = "base.hair.short";
    ShapeTestFiles::writeShape(mWorking, "shapes/hair.dts", shape);
    run("datablock ShapeBaseData(Haired) { shapeFile = \"shapes/hair.dts\"; };");
    char error[256] = {};
    SimDataBlock* block = dynamic_cast<SimDataBlock*>(Sim::lookupObject("Haired"));
    ASSERT_TRUE(block && block->preloadResources(true, error, sizeof(error))) << error;
    ShapeBase object;
    ASSERT_TRUE(object.setDataBlock(asShapeBaseData(block)));
    ASSERT_TRUE(object.addToSim());
    const TSShape* loaded = object.getShapeInstance()->getShape();
    const S32 longHair = loaded->indexOfName(internString("base.Hair.long"));
    const S32 shortHair = loaded->indexOfName(internString("base.hair.short"));
    const std::string id = std::to_string(object.getId());

    CapturedLog log;
    // Without category names even an existing mesh is refused, and the message speaks of the
    // category, not of the mesh.
    run(id + ".UseMesh(\"base.hair.short\");"); // no categories yet
    EXPECT_EQ(log.containing("UseMesh(): Unknown mesh category: base.hair.short.").size(), 1u);
    EXPECT_EQ(object.visibleMeshes().size(), 0u);

    // "cap" is a known category with no mesh in this shape, while "wig" is never added; the two
    // fail in different ways below.
    Vector<StringTableEntry> categories;
    categories.pushBack(internString("hair"));
    categories.pushBack(internString("cap"));
    object.setMeshCategoryNames(categories);
    struct Case {
        const char* script;
        std::vector<S32> visible;
    };
    // Choosing the long hair removes the short one, since both share a category. From then on
    // every row must leave the long hair in place, because a failed choice may not hide the mesh
    // in use.
    const Case cases[] = {
        {".UseMesh(\"base.hair.short\");", {shortHair}},
        {".UseMesh(\"base.hair.long\");", {longHair}}, // the category ignores case
        {".UseMesh(\"base.hair.curly\");", {longHair}},
        {".UseMesh(\"base.cap.red\");", {longHair}},
        {".UseMeshRandom(\"cap\");", {longHair}}, // an empty category
        {".UseMeshRandom(\"wig\");", {longHair}},
    };
    for (const Case& c : cases) {
        run(id + c.script);
        std::vector<S32> visible(object.visibleMeshes().begin(), object.visibleMeshes().end());
        EXPECT_EQ(visible, c.visible) << c.script;
    }
    // "cap" is a known category, so "base.cap.red" is reported as an unknown mesh, just like
    // "base.hair.curly"; only "wig" is reported as missing from the categories.
    EXPECT_EQ(log.containing("UseMesh(): Unknown mesh: base.hair.curly.").size(), 1u);
    EXPECT_EQ(log.containing("UseMesh(): Unknown mesh: base.cap.red.").size(), 1u);
    EXPECT_EQ(log.containing("GetMeshCatList(): not found: wig").size(), 1u);
    // The choice is random, so it is repeated and only the rule is checked: exactly one mesh stays
    // visible, and it is one of the two hairs.
    for (U32 i = 0; i < 8; ++i) {
        run(id + ".UseMeshRandom(\"*\");");
        ASSERT_EQ(object.visibleMeshes().size(), 1u);
        EXPECT_TRUE(object.visibleMeshes()[0] == longHair || object.visibleMeshes()[0] == shortHair);
    }
    // The object leaves the sim before the datablock it uses is deleted.
    object.removeFromSim();
    run("Haired.delete();");
}

TEST_F(ShapeBaseMethodsTest, DumpsOfTheShapeAndItsHierarchyGoToFiles) {
    run(expand("%o.dumpPlayer(); %o.ModelDump();"));
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the file begins with this text.
    EXPECT_EQ(TempDir::read(mWorking.folder().file("Model.dump")).rfind("\r\nShape Hierarchy:", 0),
              0u);
    EXPECT_EQ(TempDir::read(mWorking.folder().file("body.dts.txt")).rfind("smallestVisibleSize:", 0),
              0u);

    run("datablock ShapeBaseData(Shapeless) { mass = 2; };");
    CapturedLog log;
    ShapeBase bare;
    ASSERT_TRUE(bare.setDataBlock(asShapeBaseData(Sim::lookupObject("Shapeless"))));
    ASSERT_TRUE(bare.addToSim());
    run(std::to_string(bare.getId()) + ".ModelDump();" + std::to_string(bare.getId()) +
        ".dumpPlayer();");
    // Both dumps run on an object without a shape, yet just one such message may appear between
    // them.
    EXPECT_EQ(log.containing("No shapeinstance").size(), 1u);
    bare.removeFromSim();
    run("Shapeless.delete();");
}

TEST_F(ShapeBaseMethodsTest, AGhostRetexturesItsOwnMaterialListOnly) {
    const TSShape* shape = mObject->getShapeInstance()->getShape();
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mBody));
    ASSERT_TRUE(ghost.addToSim());
    const TSMaterialList* own = ghost.getShapeInstance()->currentMaterialList();
    ASSERT_NE(own, nullptr);
    // A ghost works on its own copy of the material list. If it shared the shape's list, changing
    // a texture on one ghost would show on every object with that shape.
    EXPECT_NE(own, shape->materialList.get());

    // Textures are the clients' business: the server's instance keeps what it has.
    const TSMaterialList* serverList = mObject->getShapeInstance()->currentMaterialList();
    // The target exists in this shape, so the unchanged list shows that the server ignores the
    // call and not that the name was wrong.
    run(expand("%o.setTargetTexture(\"base.body\", \"red.png\");"));
    EXPECT_EQ(mObject->getShapeInstance()->currentMaterialList(), serverList);
    CapturedLog log;
    // No material has this name, so the ghost logs the miss and keeps the very same list; the
    // pointer comparison would notice a needless copy.
    run(std::to_string(ghost.getId()) + ".setTargetTexture(\"base.hat\", \"red.png\");");
    EXPECT_EQ(log.containing("target not found: \"base.hat\"").size(), 1u);
    EXPECT_EQ(ghost.getShapeInstance()->currentMaterialList(), own);
    ghost.removeFromSim();
}

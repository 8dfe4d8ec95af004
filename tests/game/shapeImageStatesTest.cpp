// ShapeBase image slots and their machine on a server object and a client ghost: entry,
// time-outs, conditions, re-entry, the trigger, replacements a state holds back, energy as
// ammo, the fire counter, the mass, script callbacks, a cycle without time, a state script
// that deletes its object, and what an emptied slot keeps for its next image.
#include "game/shapeBase.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "shapeBaseTestSupport.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Ready waits for the trigger; Fire lasts 0.1 s (four ticks) and forbids image changes.
const char* const GunStates =
    "stateName[0] = \"Activate\"; stateTransitionOnTimeout[0] = \"Ready\";"
    "stateName[1] = \"Ready\"; stateTransitionOnTriggerDown[1] = \"Fire\";"
    "stateName[2] = \"Fire\"; stateFire[2] = true; stateTimeoutValue[2] = 0.1;"
    "stateTransitionOnTimeout[2] = \"Ready\"; stateScript[2] = \"onFire\";"
    "stateAllowImageChange[2] = false;";

// The image callbacks write to the script variable $calls, so a test can compare which ran and in
// what order as one string. Most objects are locals of their test and must be taken out of the
// simulation before they go out of scope.
class ImageSlotTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        ShapeTestFiles::writeShape(mWorking, "shapes/gun.dts",
                                   ShapeTestFiles::skeletonWith({"muzzlePoint"}));
        // $calls is emptied here because console variables outlast a single test. Each entry is
        // followed by a space, so the expected strings end in one too. The mass of 2 is the base
        // to which the images add theirs.
        run("datablock ShapeBaseData(Body) { shapeFile = \"shapes/body.dts\"; mass = 2;"
            "maxEnergy = 100; };"
            "$calls = \"\";"
            "function record(%what) { $calls = $calls @ %what @ \" \"; }");
        mBody = asShapeBaseData(Sim::lookupObject("Body"));
        char error[256] = {};
        ASSERT_TRUE(mBody && mBody->preloadResources(true, error, sizeof(error))) << error;
    }
    void TearDown() override {
        for (const std::string& name : mImages) {
            // A test may have deleted its image itself, and one defined several times is listed
            // several times, hence the check.
            run("if (isObject(" + name + ")) " + name + ".delete();");
        }
        run("Body.delete();");
        ResManager::destroy();
    }

    // An image datablock named name with the fields given, preloaded; its onMount,
    // onUnmount and onFire record themselves with the object's slot.
    ShapeBaseImageData* makeImage(const std::string& name, const std::string& fields) {
        // The callbacks are defined in the namespace of the image's own name. Mounting and
        // unmounting record the name and the slot, as in mountGun1, but onFire records only the
        // slot, as in fire1. A test can replace one of them by defining it again after this call.
        run("datablock ShapeBaseImageData(" + name + ") { shapeFile = \"shapes/gun.dts\"; " +
            fields + " };"
            "function " + name + "::onMount(%this, %obj, %slot) { record(\"mount\" @ %this.getName() @ %slot); }"
            "function " + name + "::onUnmount(%this, %obj, %slot) { record(\"unmount\" @ %this.getName() @ %slot); }"
            "function " + name + "::onFire(%this, %obj, %slot) { record(\"fire\" @ %slot); }");
        mImages.push_back(name);
        ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject(name.c_str()));
        char error[256] = {};
        EXPECT_TRUE(image && image->preloadResources(true, error, sizeof(error))) << error;
        return image;
    }
    void makeObject(ShapeBase& object, bool ghost = false) {
        if (ghost) {
            object.setNetFlags(NetObject::IsGhost);
        }
        ASSERT_TRUE(object.setDataBlock(mBody));
        ASSERT_TRUE(object.addToSim());
    }
    // A tick is 0.032 s. A time-out of 0.1 s therefore has not run out after three ticks (0.096 s)
    // but has after four (0.128 s), which is where the counts of 3 and 4 in the tests come from.
    static void ticks(ShapeBase& object, U32 count) {
        for (U32 i = 0; i < count; ++i) {
            object.tick(nullptr);
        }
    }
    static std::string calls() { return Con::getVariableValue("$calls"); }
    // A state without a name yields null, which could not be put in a std::string, so a readable
    // word stands in for it.
    static std::string stateOf(const ShapeBase& object, U32 slot) {
        const char* name = object.getImageState(slot);
        return name ? name : "(none)";
    }

    WorkingFolder mWorking;
    ShapeBaseData* mBody = nullptr;
    std::vector<std::string> mImages;
};

} // namespace

// Compares an image without any states of its own with one whose first state has a time-out of
// zero.
TEST_F(ImageSlotTest, MountingEntersStateZeroAndFollowsTimeoutsOfZeroAtOnce) {
    ShapeBaseImageData* plain = makeImage("Plain", "mass = 3;");
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    ShapeBase object;
    makeObject(object);
    ASSERT_TRUE(object.mountImage(plain, 0, true, 0));
    // An image that names no states still runs in its state 0, which has no name and leads
    // nowhere; three ticks later it is still there.
    EXPECT_EQ(object.getImageStruct(0).state, &plain->state[0]);
    EXPECT_EQ(object.getImageState(0), nullptr);
    EXPECT_TRUE(object.getImageLoaded(0));
    // The body's 2 plus the image's 3. Unmounting takes the image's share away again.
    EXPECT_FLOAT_EQ(object.getMass(), 5.0f);
    ticks(object, 3);
    EXPECT_EQ(object.getImageStruct(0).state, &plain->state[0]);

    ASSERT_TRUE(object.mountImage(gun, 1, false, 0));
    // Activate sets no time-out value, so its time is zero and the step to Ready is taken inside
    // mountImage, before any tick.
    EXPECT_EQ(stateOf(object, 1), "Ready");
    EXPECT_EQ(calls(), "mountPlain0 mountGun1 ");
    EXPECT_TRUE(object.isImageMounted(gun));
    EXPECT_EQ(object.getMountSlot(gun), 1);
    // The index of the state marked as firing, here 2. For an image without one the result is 0.
    EXPECT_EQ(object.getImageFireState(1), 2);
    EXPECT_EQ(object.getImageFireState(0), 0);

    EXPECT_TRUE(object.unmountImage(0));
    // The slot is already empty, so the call reports false, and the next check shows that
    // onUnmount did not run a second time.
    EXPECT_FALSE(object.unmountImage(0));
    EXPECT_EQ(calls(), "mountPlain0 mountGun1 unmountPlain0 ");
    EXPECT_EQ(object.getMountedImage(0), nullptr);
    EXPECT_FLOAT_EQ(object.getMass(), 2.0f);
    object.removeFromSim();
}

TEST_F(ImageSlotTest, TheTriggerFiresAndTheTimeoutLeadsBackWhileItStaysDown) {
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    ShapeBase object;
    makeObject(object);
    ASSERT_TRUE(object.mountImage(gun, 0, true, 0));
    // Mounting has marked the slot's mask already; clearing it makes sure that the check below
    // sees the change caused by the trigger.
    object.clearDirtyBits(~0u);
    // The machine reacts within this call: the object is in Fire, with the shot counted, before
    // any tick has passed.
    object.setImageTrigger(0, true);
    EXPECT_TRUE(object.getImageTrigger(0));
    EXPECT_EQ(stateOf(object, 0), "Fire");
    EXPECT_TRUE(object.isImageFiring(0));
    EXPECT_EQ(object.getImageStruct(0).fireCount, 1u);
    EXPECT_TRUE(object.dirtyMask() & ShapeBase::ImageMask0);
    // 0.096 s have passed, just short of the 0.1 s of Fire.
    ticks(object, 3);
    EXPECT_EQ(object.getImageStruct(0).fireCount, 1u);
    // The time-out leads to Ready, whose held trigger fires again in the same tick.
    ticks(object, 1);
    EXPECT_EQ(stateOf(object, 0), "Fire");
    EXPECT_EQ(object.getImageStruct(0).fireCount, 2u);
    // Letting go does not cut Fire short. It still runs its 0.1 s, but Ready then finds the
    // trigger up and stays.
    object.setImageTrigger(0, false);
    ticks(object, 4);
    EXPECT_EQ(stateOf(object, 0), "Ready");
    EXPECT_EQ(calls(), "mountGun0 fire0 fire0 ");
    // Eight more firings bring the three-bit counter round to where it was.
    for (U32 i = 0; i < 8; ++i) {
        object.setImageTrigger(0, true);
        // The trigger is down just long enough to enter Fire and up again before the time-out, so
        // each round is exactly one shot.
        object.setImageTrigger(0, false);
        ticks(object, 4);
    }
    // Equal counters can thus hide eight shots: whoever compares them sees a change, not a number
    // of shots.
    EXPECT_EQ(object.getImageStruct(0).fireCount, 2u);
    object.removeFromSim();
}

// The trigger goes down right after mounting, while Hold still has its full 0.1 s. A waiting state
// ignores it for three ticks and takes it on the fourth; one that does not wait takes it within
// setImageTrigger, so that case needs no tick.
TEST_F(ImageSlotTest, ConditionsWaitForTheTimeoutOrNot) {
    struct Case { const char* name; const char* wait; U32 ticks; const char* state; };
    const Case cases[] = {
        {"waiting, before the time-out", "true", 3, "Hold"},
        {"waiting, after the time-out", "true", 4, "Done"},
        {"not waiting", "false", 0, "Done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBaseImageData* image = makeImage(
            "Waiter", std::string("stateName[0] = \"Hold\"; stateTimeoutValue[0] = 0.1;"
                                  "stateTransitionOnTriggerDown[0] = \"Done\";"
                                  "stateWaitForTimeout[0] = ") + c.wait + ";"
                                  "stateName[1] = \"Done\";");
        ShapeBase object;
        makeObject(object);
        ASSERT_TRUE(object.mountImage(image, 0, true, 0));
        object.setImageTrigger(0, true);
        ticks(object, c.ticks);
        EXPECT_EQ(stateOf(object, 0), c.state);
        // The object goes out of the simulation before the image it has mounted is deleted; the
        // next case defines Waiter again.
        object.removeFromSim();
        run("Waiter.delete();");
    }
}

TEST_F(ImageSlotTest, AConditionHoldingOnMountIsTakenAtOnce) {
    ShapeBaseImageData* image = makeImage(
        "Waiter", "stateName[0] = \"Hold\"; stateTimeoutValue[0] = 0.1;"
                  "stateTransitionOnTriggerDown[0] = \"Done\"; stateName[1] = \"Done\";");
    ShapeBase object;
    makeObject(object);
    // setImage is used here because, unlike mountImage, it takes the trigger along with the image.
    // The trigger is therefore already down when state 0 is entered, and Done is reached without a
    // tick although Hold has a time-out of 0.1 s.
    ASSERT_TRUE(object.setImage(0, image, 0, true, false, true, false));
    EXPECT_EQ(stateOf(object, 0), "Done");
    object.removeFromSim();
}

TEST_F(ImageSlotTest, AConditionOnEntrySkipsTheStatesActionsAndReentryRestartsItsTimeout) {
    ShapeBaseImageData* image = makeImage(
        "Gun", "stateName[0] = \"Check\"; stateFire[0] = true; stateScript[0] = \"onFire\";"
               "stateTransitionOnNotLoaded[0] = \"Empty\"; stateRecoil[0] = \"HeavyRecoil\";"
               "stateName[1] = \"Empty\"; stateTimeoutValue[1] = 0.064;"
               "stateTransitionOnTimeout[1] = \"Empty\"; stateScript[1] = \"onFire\";"
               "stateLoadedFlag[1] = \"Empty\";");
    ShapeBase object;
    makeObject(object);
    // Mounted as not loaded, so the condition of Check holds the moment it is entered and the
    // machine goes straight on to Empty.
    ASSERT_TRUE(object.mountImage(image, 1, false, 0));
    EXPECT_EQ(stateOf(object, 1), "Empty");
    // Check is marked as firing, but it was left before its actions ran, so no shot is counted.
    EXPECT_EQ(object.getImageStruct(1).fireCount, 0u);
    // The single fire1 comes from the script of Empty, as the one of Check was skipped. It stands
    // before the mount entry because the first states are entered before onMount is called.
    EXPECT_EQ(calls(), "fire1 mountGun1 ");
    // Two ticks are exactly the 0.064 s of Empty, whose time-out leads back to itself. That counts
    // as a fresh entry: the script runs again and the full time is set anew.
    ticks(object, 2);
    EXPECT_EQ(calls(), "fire1 mountGun1 fire1 ");
    EXPECT_FLOAT_EQ(object.getImageStruct(1).delayTime, 0.064f);
    ticks(object, 2);
    EXPECT_EQ(calls(), "fire1 mountGun1 fire1 fire1 ");
    object.removeFromSim();
}

TEST_F(ImageSlotTest, AStateThatForbidsChangesHoldsTheNewImageBack) {
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    ShapeBaseImageData* other = makeImage("Other", "");
    ShapeBase object;
    makeObject(object);
    ASSERT_TRUE(object.mountImage(gun, 0, true, 0));
    object.setImageTrigger(0, true);
    // Released at once, so that Fire runs out into Ready and does not start another shot, which
    // would hold the new image back again.
    object.setImageTrigger(0, false);
    ASSERT_EQ(stateOf(object, 0), "Fire");

    // The mounted image again cancels the waiting one.
    ASSERT_TRUE(object.mountImage(other, 0, true, 0));
    // Fire forbids image changes, so mountImage succeeds but the new image only waits; the gun
    // stays mounted.
    EXPECT_EQ(object.getPendingImage(0), other);
    ASSERT_TRUE(object.mountImage(gun, 0, true, 0));
    EXPECT_EQ(object.getPendingImage(0), nullptr);

    ASSERT_TRUE(object.mountImage(other, 0, true, 0));
    EXPECT_EQ(object.getMountedImage(0), gun);
    // After 0.128 s Fire has given way to Ready, which allows changes, and the waiting image is
    // mounted within the same ticks.
    ticks(object, 4);
    EXPECT_EQ(object.getMountedImage(0), other);
    EXPECT_EQ(object.getPendingImage(0), nullptr);
    // The cancelled request left no trace. In a replacement the old image's onUnmount comes before
    // the new one's onMount.
    EXPECT_EQ(calls(), "mountGun0 fire0 unmountGun0 mountOther0 ");
    object.removeFromSim();
}

// The new skin arrives during Fire, a state that forbids changes. It is applied all the same,
// because the image stays: the state is kept and neither onMount nor onUnmount runs again, but the
// slot is marked to be sent.
TEST_F(ImageSlotTest, TheSameImageWithAnotherSkinOnlyReskins) {
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 red = table->intern("red");
    ShapeBase object;
    makeObject(object);
    ASSERT_TRUE(object.mountImage(gun, 0, true, 0));
    object.setImageTrigger(0, true);
    object.clearDirtyBits(~0u);
    ASSERT_TRUE(object.mountImage(gun, 0, true, red));
    EXPECT_EQ(object.getImageSkinTag(0), red);
    EXPECT_EQ(stateOf(object, 0), "Fire");
    EXPECT_TRUE(object.dirtyMask() & ShapeBase::ImageMask0);
    EXPECT_EQ(calls(), "mountGun0 fire0 ");
    // One reference is held by the intern call above and one by the slot. Unmounting gives back
    // the slot's, and the test then releases its own.
    EXPECT_EQ(table->engineRefCount(red), 2u);
    object.unmountImage(0);
    EXPECT_EQ(table->engineRefCount(red), 1u);
    table->release(red, false);
    object.removeFromSim();
}

TEST_F(ImageSlotTest, EnergyIsTheAmmoOfAnImageThatUsesIt) {
    ShapeBaseImageData* image = makeImage(
        "Lamp", "usesEnergy = true; minEnergy = 5.5; stateName[0] = \"On\";"
                "stateEnergyDrain[0] = 31.25;");
    ShapeBase object;
    makeObject(object);
    ASSERT_TRUE(object.mountImage(image, 0, true, 0));
    // Has no effect on an image that uses energy: its ammo comes from comparing the object's
    // energy with minEnergy.
    object.setImageAmmo(0, true);
    EXPECT_FALSE(object.getImageAmmo(0));
    // The drain is per second: 31.25 * 0.032 s = 1 for each tick. Energy goes from 7 to 6, still
    // above the minimum of 5.5, and then to 5, where the ammo is gone.
    object.setEnergyLevel(7.0f);
    ticks(object, 1); // drains 1 to 6, above 5.5
    EXPECT_FLOAT_EQ(object.getEnergyLevel(), 6.0f);
    EXPECT_TRUE(object.getImageAmmo(0));
    ticks(object, 1); // 5 is below
    EXPECT_FALSE(object.getImageAmmo(0));
    object.removeFromSim();
}

// A and B lead to each other with a time-out of zero, so following them at once would never end.
// The machine gives up after 62 states and logs a single error; the image is mounted nevertheless.
TEST_F(ImageSlotTest, ACycleOfStatesWithoutTimeStopsWithAnError) {
    ShapeBaseImageData* image = makeImage(
        "Loop", "stateName[0] = \"A\"; stateTransitionOnTimeout[0] = \"B\";"
                "stateName[1] = \"B\"; stateTransitionOnTimeout[1] = \"A\";");
    // Has to exist before the mounting, since the error is logged inside mountImage.
    CapturedLog log;
    ShapeBase object;
    makeObject(object);
    ASSERT_TRUE(object.mountImage(image, 0, true, 0));
    EXPECT_EQ(log.containing("went through 62 states without time passing").size(), 1u);
    object.removeFromSim();
}

// The object is on the heap because the script deletes it, which a local would not survive. The
// deletion happens in the middle of setImageTrigger, so the machine must not touch the object once
// the script has returned.
TEST_F(ImageSlotTest, AStateScriptMayDeleteItsObject) {
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    // Replaces the recording onFire that makeImage defined, so it has to come after that call.
    run("function Gun::onFire(%this, %obj, %slot) { %obj.delete(); }");
    ShapeBase* object = new ShapeBase;
    ASSERT_TRUE(object->setDataBlock(mBody));
    ASSERT_TRUE(object->addToSim());
    SimObjectPtr<ShapeBase> watch(object);
    ASSERT_TRUE(object->mountImage(gun, 0, true, 0));
    object->setImageTrigger(0, true);
    // The weak pointer has become null. The plain pointer must not be used from here on, so no
    // removal follows.
    EXPECT_TRUE(watch.isNull());
}

TEST_F(ImageSlotTest, AGhostFiresOnlyWhenTheServersCounterMoves) {
    // Loaded on mount, the image goes on into its fire state at once.
    ShapeBaseImageData* image = makeImage(
        "Auto", "stateName[0] = \"Ready\"; stateTransitionOnLoaded[0] = \"Fire\";"
                "stateName[1] = \"Fire\"; stateFire[1] = true; stateTimeoutValue[1] = 0.1;"
                "stateTransitionOnTimeout[1] = \"Ready\"; stateLoadedFlag[1] = \"Empty\";");
    ShapeBase server;
    makeObject(server);
    ASSERT_TRUE(server.mountImage(image, 0, true, 0));
    ASSERT_EQ(stateOf(server, 0), "Fire");
    ShapeBase ghost;
    makeObject(ghost, true);
    // The ghost gets the image as loaded, just as the server did, yet stays in Ready: it does not
    // go into a fire state by itself but waits for the server's counter.
    ASSERT_TRUE(ghost.setImage(0, image, 0, true, false, false, false));
    EXPECT_EQ(stateOf(ghost, 0), "Ready");
    EXPECT_EQ(ghost.getImageStruct(0).fireCount, 0u);

    // Sends the server object's slot 0 to the ghost through a buffer, without a connection. The
    // packet error is shared by all reads, so it is cleared first; otherwise an older error would
    // be taken for one of this update.
    const auto update = [&server, &ghost] {
        U8 buffer[1024] = {};
        BitStream out(buffer, sizeof(buffer));
        server.packUpdate(nullptr, ShapeBase::ImageMask0, &out);
        BitStream in(buffer, sizeof(buffer));
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
        EXPECT_STREQ(NetConnection::getPacketError(), "");
    };
    const std::string before = calls();
    // The server's counter is 1 and the ghost's 0. The difference sends the ghost into Fire and
    // brings its own counter to 1.
    update();
    EXPECT_EQ(stateOf(ghost, 0), "Fire");
    EXPECT_EQ(ghost.getImageStruct(0).fireCount, 1u);
    EXPECT_FALSE(ghost.getImageTrigger(0)); // false on clients
    EXPECT_EQ(calls(), before);             // a ghost calls no scripts
    // The same counter again changes nothing.
    ticks(ghost, 4);
    EXPECT_EQ(stateOf(ghost, 0), "Ready");
    // The server has not moved since, so the same counter of 1 arrives. The ghost has returned to
    // Ready by its own time-out and is not sent back into Fire.
    update();
    EXPECT_EQ(stateOf(ghost, 0), "Ready");
    server.removeFromSim();
    ghost.removeFromSim();
}

// Where the ghost already has the image, a moving counter makes it fire. This one has nothing yet:
// image, counter and fire state all come from one full update, sent while the server is firing.
TEST_F(ImageSlotTest, AFreshGhostOfAFiringImageStartsInItsFireState) {
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    ShapeBase server;
    makeObject(server);
    ASSERT_TRUE(server.mountImage(gun, 1, true, 0));
    server.setImageTrigger(1, true);
    ASSERT_TRUE(server.isImageFiring(1));
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    // All mask bits are set, as for an object the client does not know yet.
    server.packUpdate(nullptr, ~0u, &out);
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mBody));
    BitStream in(buffer, sizeof(buffer));
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_STREQ(NetConnection::getPacketError(), "");
    EXPECT_EQ(ghost.getMountedImage(1), gun);
    EXPECT_EQ(ghost.getMountedImage(0), nullptr);
    EXPECT_TRUE(ghost.isImageFiring(1));
    EXPECT_EQ(ghost.getImageStruct(1).fireCount, 1u);
    // Reading has to end where writing ended. A field packed but not read, or the reverse, would
    // shift whatever follows in the same packet.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    // The ghost was given a datablock but never added to the simulation, so only the server object
    // is removed.
    server.removeFromSim();
}

TEST_F(ImageSlotTest, AnEmptiedSlotKeepsItsWetConditionAndFireCountForTheNextImage) {
    ShapeBaseImageData* gun = makeImage("Gun", GunStates);
    ShapeBaseImageData* plain = makeImage("Plain", "");
    ShapeBase object;
    makeObject(object);
    // Slot 1: the ticks set slot 0's wet condition from the water.
    ASSERT_TRUE(object.mountImage(gun, 1, true, 0));
    // The first image leaves two marks on the slot: it is wet, and one shot has been counted after
    // the trigger and four ticks.
    object.setImageWetState(1, true);
    object.setImageTrigger(1, true);
    object.setImageTrigger(1, false);
    ticks(object, 4);
    ASSERT_EQ(stateOf(object, 1), "Ready");
    ASSERT_EQ(object.getImageStruct(1).fireCount, 1u);

    ASSERT_TRUE(object.unmountImage(1));
    // Mounted as not loaded. The new image takes this value from the call, while the wet condition
    // and the counter of 1 belong to the slot and stay as the gun left them.
    ASSERT_TRUE(object.mountImage(plain, 1, false, 0));
    EXPECT_TRUE(object.getImageStruct(1).wet);
    EXPECT_EQ(object.getImageStruct(1).fireCount, 1u);
    EXPECT_FALSE(object.getImageLoaded(1));
    EXPECT_FALSE(object.getImageTrigger(1));
    object.removeFromSim();
}

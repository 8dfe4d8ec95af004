// ShapeBase sounds on a client, played by OpenAL into no sound card: the sound slots start
// and stop their sounds, follow the object each frame and stop when the ghost goes, and an
// image state's looping sound plays until the state is left.
#include "game/shapeBase.h"

#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioProfile.h"
#include "audio/soundFixtures.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "shapeBaseTestSupport.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Plays sounds on ShapeBase ghosts through OpenAL's null driver and asks the audio layer about
// them by the source handles the shapes keep. SetUp builds what a sound needs in order of use,
// from the shape and wav files through description and profile to the shape datablock, and leaves
// the last two in mHum and mBody. A test starts a sound through a slot or an image state, advances
// ticks or frames, and removes its ghost before TearDown deletes the datablocks and shuts audio
// down.
class ShapeSoundTest : public testing::Test {
protected:
    void SetUp() override {
        // Has to be set before audioStartup, because OpenAL Soft reads the variable when it
        // chooses its output driver.
        setenv("ALSOFT_DRIVERS", "null", 1);
        ShapeTestFiles::startResources();
        // startResources creates the manager and registers just the ".dts" loader, so the wav
        // loader is added after it.
        ResManager::get()->setCreateFunction(".wav", constructWavResource);
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", ShapeTestFiles::skeletonWith({}));
        mWorking.folder().write("sounds/hum.wav", SoundFixtures::pcmWav(1, 22050, 16, 44100));
        ResManager::get()->addFile("sounds/hum.wav");
        ASSERT_TRUE(audioStartup());
        run("datablock AudioDescription(HumLoop) { isLooping = true; };"
            "datablock AudioProfile(Hum) { filename = \"sounds/hum.wav\";"
            "description = HumLoop; preload = false; };"
            "datablock ShapeBaseData(Body) { shapeFile = \"shapes/body.dts\"; };");
        mHum = AudioProfile::lookup(Sim::lookupObject("Hum")->getId());
        mBody = asShapeBaseData(Sim::lookupObject("Body"));
        ASSERT_NE(mHum, nullptr);
        ASSERT_NE(mBody, nullptr);
    }
    void TearDown() override {
        // Humming exists only in the image tests, hence the isObject check. Objects go before the
        // ones they refer to: Body, then Hum, then the HumLoop description that Hum uses.
        run("if (isObject(Humming)) Humming.delete(); Body.delete(); Hum.delete();"
            "HumLoop.delete();");
        audioShutdown();
        ResManager::destroy();
    }
    // The ghost flag is set before addToSim, so registration already sees a client object. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value. The
    // caller has to end the ghost with deleteSelf.
    ShapeBase* makeGhost() {
        ShapeBase* ghost = new ShapeBase;
        ghost->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(ghost->setDataBlock(mBody));
        EXPECT_TRUE(ghost->addToSim());
        return ghost;
    }

    WorkingFolder mWorking;
    AudioProfile* mHum = nullptr;
    ShapeBaseData* mBody = nullptr;
};

// A ghost that moves at a fixed velocity.
class MovingShape : public ShapeBase {
public:
    Point3F getVelocity() const override { return Point3F(1.0f, 2.0f, 3.0f); }
};

} // namespace

TEST_F(ShapeSoundTest, GhostSoundSlotsStartStopAndEndWithTheGhost) {
    ShapeBase* ghost = makeGhost();
    ASSERT_TRUE(ghost->startSound(0, mHum));
    // Copied out because stopSound sets the slot's handle to 0, and the old value is still needed
    // to ask whether the source plays.
    const U32 first = ghost->soundSlot(0).handle;
    EXPECT_NE(first, 0u);
    EXPECT_TRUE(alxIsPlaying(first));
    ASSERT_TRUE(ghost->stopSound(0));
    EXPECT_EQ(ghost->soundSlot(0).handle, 0u);
    EXPECT_FALSE(alxIsPlaying(first));

    ASSERT_TRUE(ghost->startSound(1, mHum));
    const U32 second = ghost->soundSlot(1).handle;
    EXPECT_TRUE(alxIsPlaying(second));
    // Each frame the slot's sound goes where the object is.
    Matrix44F moved(true);
    moved.setColumn(3, Point3F(4, 5, 6));
    ghost->setTransform(moved);
    ghost->advanceFrame(0.016f);
    EXPECT_TRUE(alxIsPlaying(second));
    Point3F position;
    alxGetSource3f(second, AL_POSITION, &position.x, &position.y, &position.z);
    EXPECT_EQ(position, Point3F(4, 5, 6));
    // The ghost is gone after this; only the copied handle may be used.
    ghost->deleteSelf();
    EXPECT_FALSE(alxIsPlaying(second));
}

TEST_F(ShapeSoundTest, AnImageStatesLoopingSoundPlaysUntilTheStateIsLeft) {
    run("datablock ShapeBaseImageData(Humming) { shapeFile = \"shapes/body.dts\";"
        "stateName[0] = \"Hum\"; stateSound[0] = Hum; stateTimeoutValue[0] = 0.064;"
        "stateTransitionOnTimeout[0] = \"Quiet\"; stateName[1] = \"Quiet\"; };");
    ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject("Humming"));
    ASSERT_NE(image, nullptr);
    ShapeBase* ghost = makeGhost();
    ASSERT_TRUE(ghost->setImage(0, image, 0, true, false, false, false));
    const U32 handle = ghost->getImageStruct(0).soundHandle;
    EXPECT_NE(handle, 0u);
    EXPECT_TRUE(ghost->getImageStruct(0).soundLooping);
    EXPECT_TRUE(alxIsPlaying(handle));
    // A tick lasts 0.032 s, so the state's 0.064 s timeout needs two: the sound still plays after
    // the first, and the second moves the image to "Quiet", which has no sound.
    ghost->tick(nullptr);
    EXPECT_TRUE(alxIsPlaying(handle));
    ghost->tick(nullptr);
    EXPECT_STREQ(ghost->getImageState(0), "Quiet");
    EXPECT_FALSE(alxIsPlaying(handle));
    ghost->deleteSelf();
}

TEST_F(ShapeSoundTest, AnImageStatesSoundMovesWithItsObject) {
    run("datablock ShapeBaseImageData(Humming) { shapeFile = \"shapes/body.dts\";"
        "stateName[0] = \"Hum\"; stateSound[0] = Hum; };");
    ShapeBaseImageData* image = asShapeBaseImageData(Sim::lookupObject("Humming"));
    ASSERT_NE(image, nullptr);
    MovingShape ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mBody));
    ASSERT_TRUE(ghost.addToSim());
    ASSERT_TRUE(ghost.setImage(0, image, 0, true, false, false, false));
    const U32 handle = ghost.getImageStruct(0).soundHandle;
    ASSERT_NE(handle, 0u);
    Point3F velocity;
    alxGetSource3f(handle, AL_VELOCITY, &velocity.x, &velocity.y, &velocity.z);
    // No frame has been advanced since setImage, so the velocity must have been given to the
    // source when the sound started.
    EXPECT_EQ(velocity, Point3F(1, 2, 3));
    // This shape lives on the stack, so it is only unregistered and not deleted.
    ghost.removeFromSim();
}

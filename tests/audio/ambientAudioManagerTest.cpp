// The ambient manager's sound side over the recording OpenAL stand-in: an interior's loop
// entering and leaving, the alarm's transition sounds (known and unknown profiles), the
// emitters' outside scale and the environment kept, each frame given where the camera is.
// The tests use the client's one manager, as setPowerAudioProfiles does.
#include "audio/ambientAudioManager.h"

#include "audio/alxState.h"
#include "audio/audio.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"

#include <gtest/gtest.h>

using namespace SoundFixtures;

namespace {

// Feeds the global ambient manager one AmbientPlace per frame and checks which sounds, gains and
// environment result. The fixture creates the audio profiles, environments and two interiors by
// script, and the tests change mInside to move the camera or switch the alarm. frame() passes the
// place to the manager and then runs the sound core. The manager outlives the tests, so SetUp
// starts from an open place, and TearDown makes it drop its sounds before the script objects are
// deleted and audio shuts down. TestEmitter supplies fixed answers for the emitter test.
class TestEmitter : public AmbientEmitter {
public:
    TestEmitter(bool outside, F32 volume, U32 sound)
        : mOutside(outside), mVolume(volume), mSound(sound) {}
    bool isOutsideAmbient() const override { return mOutside; }
    F32 getAmbientVolume() const override { return mVolume; }
    U32 getAmbientSound() const override { return mSound; }

private:
    bool mOutside;
    F32 mVolume;
    U32 mSound;
};

class AmbientAudioTest : public testing::Test {
protected:
    void SetUp() override {
        mFolder.write("sounds/hum.wav", pcmWav(1, 22050, 16, 20000));
        mFolder.write("sounds/siren.wav", pcmWav(1, 22050, 16, 2000));
        mFolder.write("sounds/chime.wav", pcmWav(1, 22050, 16, 2000));
        ASSERT_TRUE(Alx::openAudioDevice());
        // The descriptions come first because the profiles after them refer to them by name.
        Con::evaluateScript(
            "new AudioDescription(AmbientLoop) { isLooping = true; is3D = true; };"
            "new AudioDescription(AmbientOnce) { is3D = true; };"
            "new AudioProfile(HumSound) { filename = \"sounds/hum.wav\"; description = "
            "AmbientLoop; };"
            "new AudioProfile(SirenSound) { filename = \"sounds/siren.wav\"; description = "
            "AmbientOnce; };"
            "new AudioProfile(ChimeSound) { filename = \"sounds/chime.wav\"; description = "
            "AmbientOnce; };"
            "new AudioEnvironment(HallReverb);"
            "new AudioEnvironment(WaterReverb);"
            "new SimObject(Hall); new SimObject(Shed);",
            false, nullptr);
        Con::evaluateScript("setPowerAudioProfiles(ChimeSound, SirenSound);", false, nullptr);
        // The later lookups need the script above to have run. The casts give null for an object
        // of another type, which would leave the place without a loop or environment.
        mInside.interior = Sim::lookupObject("Hall");
        mInside.audioProfile = dynamic_cast<AudioProfile*>(Sim::lookupObject("HumSound"));
        mInside.audioEnvironment = dynamic_cast<AudioEnvironment*>(Sim::lookupObject("HallReverb"));
        // An outside scale of 0.25 means the interior's own share is 0.75, the level the tests
        // expect on entry.
        mInside.outsideScale = 0.25f;
        mInside.transform.setColumn(3, Point3F(10.0f, 20.0f, 5.0f));
        // The listener stands in the interior, near its sounds.
        alxListenerTransform(mInside.transform);
        // Each test begins out in the open.
        mManager.applyPlace(true, AmbientPlace());
    }
    void TearDown() override {
        // Without a place the manager stops its sounds. That has to happen while the profiles
        // still exist and the device is open.
        mManager.applyPlace(false, AmbientPlace());
        Con::evaluateScript("setPowerAudioProfiles(\"\", \"\");"
                            "AmbientLoop.delete(); AmbientOnce.delete(); HumSound.delete();"
                            "SirenSound.delete(); ChimeSound.delete(); HallReverb.delete();"
                            "WaterReverb.delete(); Hall.delete(); Shed.delete();",
                            false, nullptr);
        audioShutdown();
    }

    // As a reference must be returned, a handle without a slot fails the expectation and falls
    // back to slot 0.
    FakeOpenAL::Source& sourceOf(U32 handle) {
        const S32 slot = Alx::findSlot(handle);
        EXPECT_GE(slot, 0);
        return mOpenAL.source(Alx::gState.slots[slot < 0 ? 0 : slot].source);
    }
    // The result stays -1 if alxGetSourcef writes nothing, so an unknown handle cannot pass for a
    // silent sound.
    F32 gainOf(U32 handle) {
        F32 gain = -1.0f;
        alxGetSourcef(handle, AL_GAIN_LINEAR, &gain);
        return gain;
    }
    // The manager goes first, so the sound frame that follows already works with the new gains and
    // sounds.
    void frame(const AmbientPlace& place) {
        mManager.applyPlace(true, place);
        alxProcessFrame();
    }

    SoundFolder mFolder;
    FakeOpenAL mOpenAL;
    // The client's manager, which the script function sets up.
    AmbientAudioManager& mManager = gAmbientAudioManager;
    // gtest builds a new fixture object for each test, so changes to this place do not carry over.
    AmbientPlace mInside;
};

} // namespace

TEST_F(AmbientAudioTest, EnteringAnInteriorPlaysItsLoopAndLeavingStopsIt) {
    frame(mInside);
    const U32 loop = mManager.getAmbientSound();
    ASSERT_NE(loop, 0u);
    EXPECT_TRUE(alxIsPlaying(loop));
    EXPECT_EQ(mManager.getCurrentInterior(), mInside.interior);
    const Point3F position = sourceOf(loop).vectors[AL_POSITION];
    EXPECT_EQ(position, Point3F(10.0f, 20.0f, 5.0f));
    // Deeper inside, the loop is louder: gain 1 - scale.
    mInside.outsideScale = 0.1f;
    frame(mInside);
    // The same handle shows that the running loop was adjusted and not restarted.
    EXPECT_EQ(mManager.getAmbientSound(), loop);
    EXPECT_NEAR(gainOf(loop), 0.9f, 1e-5f);
    EXPECT_EQ(mManager.getCurrentEnvironment()->getObjectName(), std::string("HallReverb"));
    // The level is still 1 - 0.25 from the frame of entry. Moving deeper, to scale 0.1, changes
    // the loop's gain but not this level.
    EXPECT_NEAR(mManager.getEnvironmentLevel(), 0.75f, 1e-5f);

    // Out in the open: the loop stops and nothing else plays.
    frame(AmbientPlace());
    EXPECT_FALSE(alxIsPlaying(loop));
    EXPECT_EQ(mManager.getAmbientSound(), 0u);
    EXPECT_EQ(mManager.getCurrentInterior(), nullptr);
    EXPECT_EQ(mManager.getOutsideScale(), 1.0f);
    EXPECT_EQ(mManager.getCurrentEnvironment(), nullptr);
    EXPECT_EQ(mManager.getEnvironmentLevel(), 0.0f);
}

TEST_F(AmbientAudioTest, AnotherInteriorReplacesTheLoopAndAnUnknownPlaceStopsIt) {
    frame(mInside);
    const U32 hallLoop = mManager.getAmbientSound();
    // Only the interior differs and the profile is the same, so it is the change of interior that
    // replaces the loop.
    AmbientPlace shed = mInside;
    shed.interior = Sim::lookupObject("Shed");
    frame(shed);
    EXPECT_FALSE(alxIsPlaying(hallLoop));
    EXPECT_NE(mManager.getAmbientSound(), 0u);
    EXPECT_EQ(mManager.getCurrentInterior(), shed.interior);
    // No place found (no camera): the sounds stop and the scale stays.
    mManager.applyPlace(false, AmbientPlace());
    EXPECT_EQ(mManager.getAmbientSound(), 0u);
    // The place passed along with false is not used: the scale keeps 0.25 instead of going to the
    // 1.0 of an open place.
    EXPECT_EQ(mManager.getOutsideScale(), 0.25f);
}

// An alarm switch inside an interior first stops the loop and plays a transition sound. The loop
// may return only when the alarm is off and that sound has ended.
TEST_F(AmbientAudioTest, TheAlarmSwitchesPlayTheirSoundsAndTheLoopComesBack) {
    frame(mInside);
    const U32 loop = mManager.getAmbientSound();
    mInside.alarm = true;
    frame(mInside);
    EXPECT_FALSE(alxIsPlaying(loop));
    EXPECT_EQ(mManager.getAmbientSound(), 0u);
    const U32 siren = mManager.getTransitionSound();
    ASSERT_NE(siren, 0u);
    EXPECT_TRUE(alxIsPlaying(siren));
    // The siren ends; with the alarm on the loop stays off.
    sourceOf(siren).state = AL_STOPPED;
    frame(mInside);
    frame(mInside);
    EXPECT_EQ(mManager.getTransitionSound(), 0u);
    EXPECT_EQ(mManager.getAmbientSound(), 0u);

    mInside.alarm = false;
    frame(mInside);
    const U32 chime = mManager.getTransitionSound();
    ASSERT_NE(chime, 0u);
    EXPECT_NE(chime, siren);
    EXPECT_EQ(mManager.getAmbientSound(), 0u);
    // Once the chime has finished, the loop starts again.
    sourceOf(chime).state = AL_STOPPED;
    // The return takes two frames: after the first the chime's handle is gone, and after the
    // second the loop must be playing.
    frame(mInside);
    EXPECT_EQ(mManager.getTransitionSound(), 0u);
    frame(mInside);
    EXPECT_NE(mManager.getAmbientSound(), 0u);
    EXPECT_TRUE(alxIsPlaying(mManager.getAmbientSound()));
}

TEST_F(AmbientAudioTest, UnknownAlarmProfilesMakeTheSwitchesSilent) {
    // Two ways to name no profile: NoSuchSound does not exist, and Hall exists but is a plain
    // SimObject.
    Con::evaluateScript("setPowerAudioProfiles(NoSuchSound, Hall);", false, nullptr);
    frame(mInside);
    mInside.alarm = true;
    frame(mInside);
    EXPECT_EQ(mManager.getAmbientSound(), 0u);
    EXPECT_EQ(mManager.getTransitionSound(), 0u);
    mInside.alarm = false;
    frame(mInside);
    EXPECT_EQ(mManager.getTransitionSound(), 0u);
    // With no transition sound to wait for, the loop is back in the very frame the alarm goes off.
    EXPECT_NE(mManager.getAmbientSound(), 0u);
}

// Entering with the alarm already on is not a switch, so there is no transition sound, and the
// alarm keeps the loop off.
TEST_F(AmbientAudioTest, AnInteriorAlarmedOnEntryStaysSilent) {
    mInside.alarm = true;
    frame(mInside);
    frame(mInside);
    EXPECT_EQ(mManager.getAmbientSound(), 0u);
    EXPECT_EQ(mManager.getTransitionSound(), 0u);
}

TEST_F(AmbientAudioTest, OutsideEmittersFollowTheOutsideScale) {
    const U32 birds = alxPlay(dynamic_cast<AudioProfile*>(Sim::lookupObject("HumSound")));
    const U32 radio = alxPlay(dynamic_cast<AudioProfile*>(Sim::lookupObject("ChimeSound")));
    ASSERT_NE(birds, 0u);
    ASSERT_NE(radio, 0u);
    // 0.7 differs from the 0.5 its emitter reports, so any gain the manager wrote to this indoor
    // sound would show.
    alxSourcef(radio, AL_GAIN_LINEAR, 0.7f);
    TestEmitter outside(true, 0.8f, birds);
    TestEmitter indoors(false, 0.5f, radio);
    // An emitter may have no sound; the manager must accept handle 0.
    TestEmitter silent(true, 1.0f, 0);
    mManager.registerEmitter(&outside);
    mManager.registerEmitter(&indoors);
    mManager.registerEmitter(&silent);
    // Registering sets the gain at once, here 0.8 * 1.0 out in the open. Inside it becomes 0.8 *
    // 0.25 = 0.2.
    EXPECT_NEAR(gainOf(birds), 0.8f, 1e-5f);
    frame(mInside);
    EXPECT_NEAR(gainOf(birds), 0.8f * 0.25f, 1e-5f);
    EXPECT_NEAR(gainOf(radio), 0.7f, 1e-5f);
    mManager.unregisterEmitter(&outside);
    // Unregistering an emitter that is no longer registered must do no harm.
    mManager.unregisterEmitter(&outside);
    frame(AmbientPlace());
    // Still 0.2, although the open place would have brought a registered emitter back to 0.8.
    EXPECT_NEAR(gainOf(birds), 0.8f * 0.25f, 1e-5f);
    // The emitters are locals registered by address, so they must be taken out before the test
    // returns.
    mManager.unregisterEmitter(&indoors);
    mManager.unregisterEmitter(&silent);
}

// The water's environment applies at full level, with no interior involved.
TEST_F(AmbientAudioTest, UnderWaterTheWatersEnvironmentApplies) {
    AmbientPlace water;
    water.underwater = true;
    water.waterEnvironment = dynamic_cast<AudioEnvironment*>(Sim::lookupObject("WaterReverb"));
    frame(water);
    EXPECT_EQ(mManager.getCurrentEnvironment(), water.waterEnvironment);
    EXPECT_EQ(mManager.getEnvironmentLevel(), 1.0f);
}

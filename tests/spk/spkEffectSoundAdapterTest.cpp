// The sound adapter against the recording OpenAL: one play at the first update, then the
// sound follows the effect's placement at the fade times the scale, and stops at release.
#include "spk/spkConstraintMgr.h"
#include "spk/spkEA_Engine.h"
#include "spk/spkEffectWrapperData.h"

#include "audio/alxState.h"
#include "audio/audio.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "fakeOpenAL.h"
#include "soundFixtures.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The fixture opens the audio device over the recording OpenAL and builds everything one
// positioned sound effect needs. SetUp goes in order of dependence: the wave file, the device, the
// datablocks from description through profile to effect, then the point "spot" that the effect's
// posConstraint names. The test creates its wrapper on this manager, so moving "spot" there moves
// the sound at the wrapper's next update. TearDown runs before the members are destroyed, so the
// device closes while mOpenAL and mManager still exist.
class spkEffectSoundAdapterTest : public testing::Test {
protected:
    void SetUp() override {
        mFolder.write("sounds/hum.wav", SoundFixtures::pcmWav(1, 22050, 16, 20000));
        ASSERT_TRUE(Alx::openAudioDevice());
        run("datablock AudioDescription(FxHumDesc) { isLooping = true; is3D = true; };"
            "datablock AudioProfile(FxHum) { description = FxHumDesc;"
            " filename = \"sounds/hum.wav\"; };"
            "datablock spkEffectWrapperData(FxTest) { effect = FxHum;"
            " posConstraint = \"spot\"; lifetime = 4; fadeInTime = 2; scaleFactor = 0.5; };");
        mManager.defineConstraint(spkConstraintMgr::PredefPoint, internString("spot"));
        // The spec is parsed from the same text as the effect's posConstraint, so the definition
        // the manager is given matches the one the wrapper looks up.
        spkConstraintSpec spot;
        spot.parse("spot", false, true);
        mManager.initConstraintDefs({spot}, false);
        mManager.setReferencePoint(internString("spot"), Point3F(5, 6, 7));
    }
    void TearDown() override {
        // Users go before what they refer to: the effect, its profile, then the description, and
        // all three before the device closes.
        run("FxTest.delete(); FxHum.delete(); FxHumDesc.delete();");
        audioShutdown();
    }

    SoundFixtures::SoundFolder mFolder;
    FakeOpenAL mOpenAL;
    spkConstraintMgr mManager;
};

} // namespace

TEST_F(spkEffectSoundAdapterTest, TheSoundPlaysOnceFollowsAndStops) {
    auto* data = dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper(
        spkEffectWrapper::create(nullptr, data, &mManager, 1.0f));
    wrapper->prepTiming();
    // The effect has no delay, so start() already runs its first update, and the sound has a
    // handle before the test calls update() itself.
    ASSERT_TRUE(wrapper->start(0.0f));
    auto* sound = dynamic_cast<spkEA_Sound*>(wrapper.get());
    ASSERT_NE(sound, nullptr);
    // A local copy is needed because finish() sets the adapter's own handle to 0, while the last
    // check still asks whether this sound is playing.
    const U32 handle = sound->handle();
    ASSERT_NE(handle, 0u);
    EXPECT_TRUE(alxIsPlaying(handle));
    EXPECT_EQ(mOpenAL.callsOf("alSourcePlay").size(), 1u);

    // The point leaves (5, 6, 7) before the update, so reading (1, 2, 3) back proves that the
    // sound followed and did not keep its first place.
    mManager.setReferencePoint(internString("spot"), Point3F(1, 2, 3));
    wrapper->update(1.0f);
    EXPECT_EQ(sound->handle(), handle) << "the same sound goes on";
    EXPECT_EQ(mOpenAL.callsOf("alSourcePlay").size(), 1u);
    // One second into a fade-in of 2 gives 0.5, and the scaleFactor of 0.5 brings the gain to
    // 0.25.
    F32 gain = 0.0f;
    alxGetSourcef(handle, AL_GAIN_LINEAR, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f) << "half faded in, at half scale";
    F32 x = 0.0f, y = 0.0f, z = 0.0f;
    alxGetSource3f(handle, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(Point3F(x, y, z), Point3F(1, 2, 3));

    wrapper->finish();
    EXPECT_EQ(sound->handle(), 0u);
    EXPECT_FALSE(alxIsPlaying(handle));
}

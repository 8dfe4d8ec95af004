// For the avatar sound tests: the datablock's footstep, water and impact sounds, each a wave
// file of its own length, played into the recording OpenAL.
#pragma once

#include "audio/alxState.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioProfile.h"
#include "fakeOpenAL.h"
#include "playerTestSupport.h"
#include "soundFixtures.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Each sound a wave file of its own length, so the recording OpenAL tells which one played
// by the size of the data in the buffer of the source played.
class PlayerSoundTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        ResManager::get()->setCreateFunction(".wav", constructWavResource);
        ASSERT_TRUE(Alx::openAudioDevice());
        run("new AudioDescription(StepDescription) { is3D = true; };");
        const std::pair<U32, U32> sounds[] = {
            {PlayerData::FootSound1, 1001 * 2},     {PlayerData::FootSound3, 1003 * 2},
            {PlayerData::FootUnderwaterSound, 1006 * 2}, {PlayerData::FootBubblesSound, 1007 * 2},
            {PlayerData::MovingBubblesSound, 1008 * 2},  {PlayerData::WaterBreathSound, 1009 * 2},
            {PlayerData::ImpactSoftSound, 1010 * 2},     {PlayerData::ImpactHardSound, 1011 * 2},
            {PlayerData::ImpactMetalSound, 1012 * 2},    {PlayerData::ImpactSnowSound, 1013 * 2},
        };
        for (const auto& [index, bytes] : sounds) {
            const std::string file = "sounds/step" + std::to_string(index) + ".wav";
            mWorking.folder().write(file, SoundFixtures::pcmWav(1, 22050, 16, bytes));
            ResManager::get()->addFile(file.c_str());
            const std::string id = run("return new AudioProfile() { filename = \"" + file +
                                       "\"; description = StepDescription; };");
            mData->sound[index] = dynamic_cast<AudioProfile*>(Sim::lookupObject(id.c_str()));
            ASSERT_NE(mData->sound[index], nullptr);
            mObjects.emplace_back(mData->sound[index]);
            mBytes[index] = bytes;
        }
    }
    void TearDown() override {
        audioShutdown();
        for (AudioProfile*& profile : mData->sound) {
            profile = nullptr;
        }
        run("StepDescription.delete();");
        PlayerTest::TearDown();
    }

    // The data sizes of the buffers of the sources played since the calls were cleared.
    std::vector<ALsizei> playedSizes() {
        std::vector<ALsizei> sizes;
        for (const std::string& call : mOpenAL.callsOf("alSourcePlay")) {
            const ALuint source = ALuint(std::stoul(call.substr(call.find(' ') + 1)));
            const ALuint buffer = ALuint(mOpenAL.source(source).integers[AL_BUFFER]);
            sizes.push_back(mOpenAL.buffers[buffer].size);
        }
        return sizes;
    }

    FakeOpenAL mOpenAL;
    std::map<U32, U32> mBytes;
};

// The OpenAL table: its stubs, the system library loaded into it, and the report of a
// library that lacks functions.
#include "audio/openAL.h"

#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// These cases work on the one global table gOpenAL, so TearDown unloads it after each of them and
// the next one starts from the stubs. They tell stubs from library functions in two ways: by the
// fixed answers the stubs give, and by comparing the table's function pointers with a second,
// freshly stubbed table. A load that fails must leave the table answering like one that was never
// loaded.
class OpenALLoading : public testing::Test {
protected:
    void TearDown() override { unloadOpenAL(); }
};

} // namespace

TEST_F(OpenALLoading, StubsAnswerNothingBeforeLoadingAndAfterUnloading) {
    for (bool loadFirst : {false, true}) {
        SCOPED_TRACE(loadFirst ? "after an unload" : "before loading");
        if (loadFirst) {
            ASSERT_TRUE(loadOpenAL());
            unloadOpenAL();
        }
        EXPECT_FALSE(isOpenALLoaded());
        EXPECT_EQ(gOpenAL.alGetError(), AL_INVALID_VALUE);
        // The stub's error is constant, so asking twice gives the same answer; a real alGetError
        // clears the error it returns.
        EXPECT_EQ(gOpenAL.alGetError(), 0xA003);
        EXPECT_EQ(gOpenAL.alGetEnumValue("AL_GAIN"), 0xA002);
        EXPECT_EQ(gOpenAL.alcGetError(nullptr), 0xA001);
        EXPECT_EQ(gOpenAL.alcOpenDevice(nullptr), nullptr);
        EXPECT_EQ(gOpenAL.alcGetCurrentContext(), nullptr);
        EXPECT_EQ(gOpenAL.alGetString(AL_VERSION), nullptr);
        EXPECT_FALSE(gOpenAL.alIsSource(1));
        EXPECT_FALSE(gOpenAL.alcMakeContextCurrent(nullptr));
        EXPECT_EQ(gOpenAL.alGetFloat(AL_DOPPLER_FACTOR), 0.0f);
        EXPECT_EQ(gOpenAL.EAXGet(nullptr, 0, 0, nullptr, 0), 0);
        // Calls that would need a device do nothing.
        ALuint source = 77;
        // The values 77 and 1234 are markers: a stub that wrote through its pointer would change
        // them.
        gOpenAL.alGenSources(1, &source);
        gOpenAL.alSourcePlay(source);
        ALint state = 1234;
        gOpenAL.alGetSourcei(source, AL_SOURCE_STATE, &state);
        EXPECT_EQ(source, 77u);
        EXPECT_EQ(state, 1234);
    }
}

TEST_F(OpenALLoading, TheSystemLibraryLoadsAndKeepsTheEaxStubs) {
    // loadOpenAL overwrites gOpenAL, so the stub addresses to compare with come from a separate
    // table.
    OpenALTable stubs;
    installOpenALStubs(stubs);
    CapturedLog log;
    ASSERT_TRUE(loadOpenAL());
    EXPECT_TRUE(isOpenALLoaded());
    EXPECT_NE(gOpenAL.alcOpenDevice, stubs.alcOpenDevice);
    EXPECT_NE(gOpenAL.alGetError, stubs.alGetError);
    // This OpenAL offers no "EAX": the extension entries keep their stubs.
    EXPECT_EQ(gOpenAL.EAXSet, stubs.EAXSet);
    EXPECT_EQ(gOpenAL.EAXGet, stubs.EAXGet);
    EXPECT_TRUE(log.containing("Missing OpenAL").empty());
}

TEST_F(OpenALLoading, ALibraryLackingTwoFunctionsIsReportedWholeAndNotUsed) {
    CapturedLog log;
    EXPECT_FALSE(loadOpenALLibrary(ENV_INCOMPLETE_OPENAL));
    const auto missing = log.containing("Missing OpenAL function");
    // Two reports from one load show that the search goes on after the first missing name.
    ASSERT_EQ(missing.size(), 2u);
    // The message itself begins with a blank, after the level and system labels.
    EXPECT_EQ(missing[0].text, "[Err][General]  Missing OpenAL function 'alSourceRewindv'");
    EXPECT_EQ(missing[1].text, "[Err][General]  Missing OpenAL function 'alcGetContextsDevice'");
    EXPECT_EQ(missing[0].level, Con::LevelError);
    EXPECT_EQ(missing[0].systems, Con::LogSystem::General);
    // One missing function is enough to reject a library, however many others it exports.
    EXPECT_FALSE(isOpenALLoaded());
    EXPECT_EQ(gOpenAL.alGetError(), AL_INVALID_VALUE);
    EXPECT_EQ(gOpenAL.alcOpenDevice(nullptr), nullptr);
}

TEST_F(OpenALLoading, AMissingLibraryFailsWithoutAMessage) {
    CapturedLog log;
    EXPECT_FALSE(loadOpenALLibrary("libno-such-openal.so.9"));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(gOpenAL.alGetError(), AL_INVALID_VALUE);
}

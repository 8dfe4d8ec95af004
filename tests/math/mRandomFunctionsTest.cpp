// The random script functions over ProcessRandom, and their seed through a recorded and a
// replayed journal.
#include "math/mRandom.h"

#include "console/scriptFunctionCall.h"
#include "platform/gameInterface.h"
#include "platform/platformTime.h"
#include "platformLinux/gameJournal.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(RandomFunctions, SeedAndState) {
    expectScriptResults({
        {{"setRandomSeed", "42"}, ""},
        {{"getRandomSeed"}, "42"},
        {{"getRandom", "1000000"}, "705894"}, // the draw 16807 x 42, below the range
        {{"getRandomSeed"}, "705894"},
    });
    // Without a seed, the steady clock's milliseconds seed the generator.
    const U32 before = getRealMilliseconds();
    callScriptFunction({"setRandomSeed"});
    const U32 seed = U32(ProcessRandom.getState());
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, getRealMilliseconds());
}

TEST(RandomFunctions, DrawsInRanges) {
    callScriptFunction({"setRandomSeed", "1"});
    // 16807 and 282475249 modulo 6 and 3.
    expectScriptResults({
        {{"getRandom", "5"}, "1"},
        {{"getRandom", "5", "3"}, "4"},
        {{"getRandom", "0"}, "0"},
    });
    for (int i = 0; i < 500; ++i) {
        const S32 swapped = std::stoi(callScriptFunction({"getRandom", "5", "3"}));
        ASSERT_GE(swapped, 3);
        ASSERT_LE(swapped, 5);
        const S32 negative = std::stoi(callScriptFunction({"getRandom", "-7", "-9"}));
        ASSERT_GE(negative, -9);
        ASSERT_LE(negative, -7);
        const F32 unit = std::stof(callScriptFunction({"getRandom"}));
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f); // "%g" may round a value just below 1 up
    }
    // A range of 2^32 values takes the whole draw.
    callScriptFunction({"setRandomSeed", "1"});
    EXPECT_EQ(callScriptFunction({"getRandom", "-1"}), "16807");
    // -2147483648 + 282475249, as a float.
    EXPECT_EQ(callScriptFunction({"getRandom", "-2147483648", "2147483647"}), "-1.86501e+09");
}

namespace {

// A journal recording and then playing in a fresh temporary folder; the application
// object and the journal are gone afterwards.
class RandomSeedJournal : public testing::Test {
protected:
    void TearDown() override {
        closeJournal();
        GameInterface::destroy();
    }

    void open(bool forWriting) {
        closeJournal();
        ASSERT_TRUE(openJournal(mFolder.file("seeds.jrn").c_str(), forWriting));
        GameInterface::get()->setJournalMode(forWriting ? GameInterface::JournalRecording
                                                        : GameInterface::JournalPlaying);
    }

    // Seeds with each seed and takes three draws after each.
    static std::vector<std::string> run(const std::vector<const char*>& seeds) {
        std::vector<std::string> draws;
        for (const char* seed : seeds) {
            callScriptFunction({"setRandomSeed", seed});
            for (int i = 0; i < 3; ++i) {
                draws.push_back(callScriptFunction({"getRandom", "1000"}));
            }
        }
        return draws;
    }

    TempDir mFolder;
};

} // namespace

TEST_F(RandomSeedJournal, ARecordedRunReplaysItsDraws) {
    open(true);
    const std::vector<std::string> recorded = run({"42", "7"});
    closeJournal();
    EXPECT_EQ(TempDir::read(mFolder.file("seeds.jrn")),
              std::string("\x2A\0\0\0\x07\0\0\0", 8)); // two little-endian words

    open(false);
    // The seeds the replay asks for are not used: the recorded ones are.
    EXPECT_EQ(run({"1", "2"}), recorded);
}

TEST_F(RandomSeedJournal, AJournalWithoutTheSeedLeavesTheGivenOne) {
    open(true);
    closeJournal();
    open(false);
    CapturedLog log;
    callScriptFunction({"setRandomSeed", "9"});
    EXPECT_EQ(callScriptFunction({"getRandomSeed"}), "9");
    EXPECT_EQ(log.containing("setProcessRandomSeed: the journal holds no seed; using 9").size(),
              1u);
}

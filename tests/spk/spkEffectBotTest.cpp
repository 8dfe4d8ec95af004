// Animation clips of effectrons started by script on a server bot, run by the server's ticks:
// a clip that does not loop stops a walking bot until the effect ends, and a bot that died
// meanwhile falls to "death10" at the end unless the clip is its death.
#include "../game/playerTestWorld.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simObjectPtr.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/aiPlayer.h"
#include "game/playerData.h"
#include "game/tickList.h"
#include "content/shapeFiles.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Everything is built in the order it is needed (resource manager, shape file, datablock, floor,
// bot) and taken down in the reverse order, so no object outlives what it was built on.
class spkEffectBotTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ShapeFiles::ShapeDescription shape = ShapeFiles::skeletonShape(); // "run" loops
        // Must be pushed before buildShapeFile is called, which can only write the sequences the
        // description holds by then.
        shape.sequences.push_back(ShapeFiles::sequence(ShapeFiles::addName(shape, "death10")));
        mWorking.folder().write("fx/bot.dts", ShapeFiles::buildShapeFile(shape));
        ResManager::get()->addFile("fx/bot.dts");
        mData = new PlayerData;
        mData->shapeFile = internString("fx/bot.dts");
        // The id comes first, and the && keeps a block that got none out of the sim.
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mData->preloadResources(true, error, sizeof(error))) << error;
        mFloor = std::make_unique<PlayerTestWorld::SolidBox>(PlayerTestWorld::FloorBox,
                                                             Point3F(0, 0, 0));
        ASSERT_TRUE(mFloor->addToSim());
        mBot = new AIPlayer;
        ASSERT_TRUE(mBot->setDataBlock(mData));
        ASSERT_TRUE(mBot->addToSim());
        mBot->setPosition(Point3F(0, 0, 0.01f), Point3F(0, 0, 0));
    }
    void TearDown() override {
        // The effectron's block goes before the wrapper it names, and the wrapper before its clip.
        // The isObject guards cover a test that never got as far as declaring them.
        run("if (isObject(BotRun)) BotRun.delete(); if (isObject(BotFx)) BotFx.delete();"
            "if (isObject(BotClip)) BotClip.delete();");
        // Null when SetUp stopped before making the bot, or once the bot has been deleted
        // elsewhere, since a SimObjectPtr clears itself.
        if (mBot) {
            mBot->deleteSelf();
        }
        mFloor->removeFromSim();
        mData->deleteSelf();
        ResManager::destroy();
    }
    // A second of the clip on the bot, started now.
    void startClip(const std::string& clipFields) {
        // Frees the three names for a new declaration, then declares from the inside out, as each
        // block names the one before it. The clip fields are pasted in unchanged, so they must be
        // whole statements with their semicolons.
        run("if (isObject(BotRun)) BotRun.delete(); if (isObject(BotFx)) BotFx.delete();"
            "if (isObject(BotClip)) BotClip.delete();"
            "datablock spkAnimClipData(BotClip) { " +
            clipFields +
            " };"
            "datablock spkEffectWrapperData(BotFx) { effect = BotClip; posConstraint = \"actor\";"
            "  lifetime = 1; };"
            "datablock spkEffectronData(BotRun) { duration = 1; addEffect = BotFx; };");
        // The bot is passed under the label "actor", the same one that posConstraint of BotFx
        // uses, which ties the clip to this bot.
        ASSERT_NE(run("return startEffectron(BotRun, " + std::to_string(mBot->getId()) +
                      ", \"actor\");"),
                  "0");
    }
    // The method text includes its arguments, so "stop()" runs as "return <id>.stop();". The
    // result is text even for numbers.
    std::string bot(const std::string& method) {
        return run("return " + std::to_string(mBot->getId()) + "." + method + ";");
    }
    static void serverTicks(U32 count) {
        // One tick per pass, simulation time first and then the server's tick list, keeps both
        // clocks level.
        for (U32 i = 0; i < count; ++i) {
            Sim::advanceBy(TickList::TickMs);
            TickList::server().advanceServerTime(TickList::TickMs, true);
        }
    }
    // Gives the index in the datablock's action list, or -1 for a name that is not there. It
    // compares the characters, not the pointers.
    S32 action(const char* name) const {
        for (U32 i = 0; i < mData->actionCount; ++i) {
            if (std::string(mData->actionList[i].name) == name) {
                return S32(i);
            }
        }
        return -1;
    }

    WorkingFolder mWorking;
    PlayerData* mData = nullptr;
    std::unique_ptr<PlayerTestWorld::SolidBox> mFloor;
    SimObjectPtr<AIPlayer> mBot;
};

} // namespace

// The bot walks toward y = 40 at 0.16 a tick; in the 32 ticks of the effect it comes to a
// stop within 12 and then stands. A looping clip, or one the bot does not have, lets it walk
// on.
TEST_F(spkEffectBotTest, AClipThatDoesNotLoopStopsAWalkingBotUntilTheEffectEnds) {
    const struct {
        const char* clip;
        bool stops;
    } cases[] = {{"wave", true}, {"run", false}, {"nosuch", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        // Back to the start, since the case before left the bot further along y.
        mBot->setPosition(Point3F(0, 0, 0.01f), Point3F(0, 0, 0));
        bot("setMoveDestination(\"0 40 0\", false)");
        serverTicks(15);
        // At full speed 15 ticks would cover 2.4, so 0.5 leaves room for speeding up.
        ASSERT_GT(mBot->getPosition().y, 0.5f) << "it walks";

        startClip(std::string("clipName = \"") + c.clip + "\";");
        serverTicks(12);
        EXPECT_EQ(bot("getMoveState()"), c.stops ? "stop" : "move");
        // The next 10 ticks are the 13th to the 22nd of the effect, well inside its 32. A walking
        // bot would cover about 1.6 in them.
        const F32 before = mBot->getPosition().y;
        serverTicks(10);
        const F32 during = mBot->getPosition().y - before;
        if (c.stops) {
            EXPECT_LT(during, 0.01f);
        } else {
            EXPECT_GT(during, 0.3f);
        }

        // 12 + 10 + 16 = 38 ticks since the start, past the effect's end.
        serverTicks(16);
        EXPECT_EQ(bot("getMoveState()"), "move");
        EXPECT_EQ(mBot->savedMoveState(), -1);
        EXPECT_EQ(mBot->lockFlags(), 0u) << "a later play by name is not refused";
        const F32 after = mBot->getPosition().y;
        serverTicks(5);
        EXPECT_GT(mBot->getPosition().y - after, 0.3f) << "it walks on";
        bot("stop()");
    }
}

TEST_F(spkEffectBotTest, ABotThatDiedFallsToDeath10AfterTheClipUnlessTheClipIsItsDeath) {
    for (bool treatAsDeath : {false, true}) {
        SCOPED_TRACE(treatAsDeath);
        mBot->setDamageLevel(0.0f); // an avatar's state follows its damage
        // Takes the bot off the "death10" that the first pass ended in; otherwise the second pass
        // could find it left over.
        mBot->setActionThread(action("run"), true, false, false, false, true, -1.0f, -1.0f);
        startClip(std::string("clipName = \"wave\"; treatAsDeathAnim = ") +
                  (treatAsDeath ? "true" : "false") + ";");
        serverTicks(3);
        // The clip must already hold the bot when the damage comes, so that it dies during the
        // clip.
        EXPECT_NE(mBot->lockFlags() & Player::PlayingByName, 0u);
        mBot->setDamageLevel(mBot->shapeData()->maxDamage);
        ASSERT_EQ(mBot->getDamageState(), ShapeBase::Disabled);
        serverTicks(35);
        EXPECT_EQ(mBot->lockFlags(), 0u);
        // Compares two truths: without treatAsDeathAnim the action must be "death10", with it any
        // other.
        EXPECT_EQ(mBot->actionAnimation().action == action("death10"), !treatAsDeath);
    }
}

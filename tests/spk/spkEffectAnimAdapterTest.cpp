// The animation adapters on a server avatar: the clip plays once through the shape
// constraint, with its lock, and both are undone at release; the damage state decides
// whether it plays at all; the lock adapter locks and unlocks.
#include "spk/spkConstraint.h"
#include "spk/spkConstraintMgr.h"
#include "spk/spkEA_Actions.h"
#include "spk/spkEffectWrapperData.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "core/resManager.h"
#include "game/player.h"
#include "game/playerData.h"
#include "support/shapeFileBuilder.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string run(const std::string& script) {
    return Con::evaluateScript(script.c_str(), false, nullptr);
}

constexpr U32 Playing = Player::PlayingByName;
constexpr U32 Locked = Player::AnimationLocked;

// A server avatar's damage state follows its damage (Disabled from maxDamage on, never
// Destroyed); the tests hold the state each case needs.
class HeldStatePlayer : public Player {
public:
    void holdDamageState(DamageState state) { mDamageState = state; }
};

class spkEffectAnimAdapterTest : public testing::Test {
protected:
    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        mWorking.folder().write("fx/avatar.dts",
                                TestShapes::buildShapeFile(TestShapes::skeletonShape()));
        ResManager::get()->addFile("fx/avatar.dts");
        mPlayerData = new PlayerData;
        mPlayerData->shapeFile = internString("fx/avatar.dts");
        ASSERT_TRUE(mPlayerData->assignDataBlockId() && mPlayerData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mPlayerData->preloadResources(true, error, sizeof(error))) << error;
        mPlayer = new HeldStatePlayer;
        ASSERT_TRUE(mPlayer->setDataBlock(mPlayerData));
        ASSERT_TRUE(mPlayer->addToSim());

        mManager.defineConstraint(spkConstraintMgr::PredefObject, internString("actor"));
        spkConstraintSpec actor;
        actor.parse("actor", true, true);
        mManager.initConstraintDefs({actor}, true);
        mManager.setReferenceObject(internString("actor"), mPlayer);
    }
    void TearDown() override {
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();");
        if (mPlayer) {
            mPlayer->deleteSelf();
        }
        mPlayerData->deleteSelf();
        ResManager::destroy();
    }
    static spkEffectWrapperData* declare(const std::string& action, const std::string& fields) {
        run("if (isObject(FxTest)) FxTest.delete(); if (isObject(FxAction)) FxAction.delete();"
            "datablock " +
            action +
            "; datablock spkEffectWrapperData(FxTest) { effect = FxAction;"
            " posConstraint = \"actor\"; " +
            fields + " };");
        return dynamic_cast<spkEffectWrapperData*>(Sim::lookupObject("FxTest"));
    }
    std::unique_ptr<spkEffectWrapper> started(spkEffectWrapperData* data) {
        std::unique_ptr<spkEffectWrapper> wrapper(
            spkEffectWrapper::create(nullptr, data, &mManager, 1.0f));
        wrapper->prepTiming();
        EXPECT_TRUE(wrapper->start(0.0f));
        return wrapper;
    }

    WorkingFolder mWorking;
    PlayerData* mPlayerData = nullptr;
    SimObjectPtr<HeldStatePlayer> mPlayer;
    spkConstraintMgr mManager;
};

} // namespace

TEST_F(spkEffectAnimAdapterTest, TheClipPlaysOnceWithItsLockAndBothEndAtRelease) {
    spkEffectWrapperData* data =
        declare("spkAnimClipData(FxAction) { clipName = \"wave\"; lockAnimation = true; }", "");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    auto* clip = dynamic_cast<spkEA_AnimClip*>(wrapper.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->clipLength(), mPlayer->getAnimationDuration("wave"))
        << "an endless effect takes the clip's own length";
    EXPECT_EQ(mPlayer->lockFlags() & (Playing | Locked), Playing | Locked);

    wrapper->update(0.5f);
    EXPECT_EQ(mPlayer->lockFlags() & (Playing | Locked), Playing | Locked);
    wrapper->finish();
    EXPECT_EQ(mPlayer->lockFlags() & (Playing | Locked), 0u);
}

TEST_F(spkEffectAnimAdapterTest, TheDamageStateDecidesWhetherTheClipPlays) {
    const struct {
        ShapeBase::DamageState state;
        const char* flags;
        bool plays;
    } cases[] = {
        {ShapeBase::Enabled, "", true},
        {ShapeBase::Enabled, "ignoreEnabled = true;", false},
        {ShapeBase::Disabled, "ignoreDisabled = true;", false},
        {ShapeBase::Disabled, "ignoreEnabled = true;", true},
        {ShapeBase::Destroyed, "ignoreEnabled = true; ignoreDisabled = true;", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        mPlayer->holdDamageState(c.state);
        spkEffectWrapperData* data = declare(
            std::string("spkAnimClipData(FxAction) { clipName = \"wave\"; ") + c.flags + " }",
            "lifetime = 3;");
        ASSERT_NE(data, nullptr);
        std::unique_ptr<spkEffectWrapper> wrapper = started(data);
        EXPECT_FLOAT_EQ(dynamic_cast<spkEA_AnimClip*>(wrapper.get())->clipLength(), 3.0f);
        EXPECT_EQ((mPlayer->lockFlags() & Playing) != 0, c.plays);
        if (!c.plays) {
            mPlayer->holdDamageState(ShapeBase::Enabled);
            wrapper->update(0.5f);
            EXPECT_EQ(mPlayer->lockFlags() & Playing, 0u) << "it never tries again";
        }
        wrapper->finish();
        EXPECT_EQ(mPlayer->lockFlags() & Playing, 0u);
    }
}

TEST_F(spkEffectAnimAdapterTest, TheLockAdapterHoldsTheAnimationUntilRelease) {
    spkEffectWrapperData* data = declare("spkAnimLockData(FxAction) { category = \"test\"; }", "");
    ASSERT_NE(data, nullptr);
    std::unique_ptr<spkEffectWrapper> wrapper = started(data);
    EXPECT_TRUE(mPlayer->isAnimationLocked());
    wrapper->update(0.5f);
    EXPECT_TRUE(mPlayer->isAnimationLocked());
    wrapper->finish();
    EXPECT_FALSE(mPlayer->isAnimationLocked());
}

// The residue manager on the client's frame list and tick list: zodiac residues steady,
// fading and gone, the limit with eviction of the residue ending first, the visibility
// threshold, model residues faded, deleted at their end and forgotten when deleted elsewhere,
// and ticks that take the unregistered manager as it is.
#include "spk/spkResidueMgr.h"
#include "spk/spkZodiacList.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "game/tickList.h"
#include "sim/sceneObject.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

namespace {

// A stand-in for the pack's model object: it keeps the fade it is given.
class FadingShape : public SceneObject, public spkResidueModel {
public:
    SceneObject* residueObject() override { return this; }
    void setResidueFade(F32 value) override { fade = value; }
    F32 fade = -1.0f;
};

spkResidueMgr::ZodiacLook look(U32 blend) {
    static const SimObject data; // stands for a zodiac datablock: only its identity is used
    spkResidueMgr::ZodiacLook zodiac;
    zodiac.data = &data;
    zodiac.flags = spkZodiacFlags::showOnTerrain | blend;
    return zodiac;
}

void addZodiac(F32 lifetime, F32 fadeTime, U32 blend = spkZodiacFlags::BlendNormal,
               F32 x = 0.0f) {
    spkResidueMgr::addZodiacResidue(lifetime, fadeTime, look(blend), Point3F(x, 2, 3), 4.0f,
                                    Point2F{1, 2}, ColorF(1, 0.5f, 0, 1), 30.0f);
}

class spkResidueMgrTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(spkResidueMgr::instance(), nullptr) << "made by the pack's start-up";
        mStartMs = Sim::currentTime();
        spkZodiacList::clear();
    }
    void TearDown() override {
        spkResidueMgr::smLimit = spkResidueMgr::DefaultLimit;
        // Everything recorded has ended 56 hours on; the frame time is not used.
        Sim::advanceBy(200000000);
        manager().advanceFrame(0.0f);
        spkZodiacList::clear();
    }
    static spkResidueMgr& manager() { return *spkResidueMgr::instance(); }

    // One client frame at this many ms after the test began, with this frame's zodiac lists
    // emptied first, as the game's step does.
    void frameAt(U32 ms) {
        const U32 target = mStartMs + ms;
        const U32 delta = target - Sim::currentTime();
        Sim::advanceBy(delta);
        spkZodiacList::clear();
        TickList::client().advanceClientTime(delta, true);
    }

    U32 mStartMs = 0;
};

} // namespace

// It lives on the client's tick list without an id, as the pack made it.
TEST_F(spkResidueMgrTest, ClientTicksReportNothingOfTheManagersMissingId) {
    CapturedLog log;
    frameAt(100);
    EXPECT_EQ(manager().getId(), 0u);
    EXPECT_TRUE(log.containing("cleanDirtyUnpackMasks").empty());
}

TEST_F(spkResidueMgrTest, AZodiacHoldsForItsLifetimeThenFadesAndGoes) {
    addZodiac(2.0f, 1.0f);
    ASSERT_EQ(spkZodiacList::terrainCount(), 1u) << "shown in the frame it is recorded";
    const spkZodiacEntry& recorded = spkZodiacList::terrainEntry(0);
    EXPECT_EQ(recorded.colour, ColorI(255, 128, 0, 255));
    EXPECT_EQ(recorded.centre, Point3F(0, 2, 3));
    EXPECT_EQ(recorded.verticalRange.y, 2.0f);
    struct Case {
        U32 ms;
        U32 residues;
        F32 fade;
        U8 alpha; // of the listed zodiac
    };
    const Case cases[] = {
        {1000, 1, 1.0f, 255}, {2000, 1, 1.0f, 255}, {2500, 1, 0.5f, 128}, {2999, 1, 0.001f, 0},
        {3000, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        frameAt(c.ms);
        ASSERT_EQ(manager().residueCount(), c.residues);
        if (c.residues == 0) {
            EXPECT_EQ(spkZodiacList::terrainCount(), 0u);
            continue;
        }
        EXPECT_NEAR(manager().residueFade(0), c.fade, 1e-4f);
        if (c.fade < spkResidueMgr::VisibleFade) {
            EXPECT_EQ(spkZodiacList::terrainCount(), 0u) << "too faint to draw, still kept";
            continue;
        }
        ASSERT_EQ(spkZodiacList::terrainCount(), 1u);
        EXPECT_NEAR(spkZodiacList::terrainEntry(0).colour.alpha, c.alpha, 1);
        EXPECT_EQ(spkZodiacList::terrainEntry(0).colour.red, 255) << "only alpha fades";
    }
}

TEST_F(spkResidueMgrTest, SubtractiveZodiacsFadeEveryChannel) {
    addZodiac(1.0f, 1.0f, spkZodiacFlags::BlendSubtractive);
    frameAt(1500);
    ASSERT_EQ(spkZodiacList::terrainCount(), 1u);
    const ColorI colour = spkZodiacList::terrainEntry(0).colour;
    EXPECT_NEAR(colour.red, 128, 1);
    EXPECT_NEAR(colour.green, 64, 1);
    EXPECT_NEAR(colour.alpha, 128, 1);
}

TEST_F(spkResidueMgrTest, WithoutFadeTimeAResidueEndsWithItsLifetime) {
    addZodiac(1.0f, 0.0f);
    frameAt(999);
    ASSERT_EQ(manager().residueCount(), 1u);
    EXPECT_EQ(manager().residueFade(0), 1.0f);
    frameAt(1000);
    EXPECT_EQ(manager().residueCount(), 0u);
}

TEST_F(spkResidueMgrTest, NothingIsRecordedWithoutALifetimeOrWithResiduesOff) {
    struct Case {
        U32 limit;
        F32 lifetime;
    };
    const Case cases[] = {{256, 0.0f}, {256, -1.0f}, {0, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limit << " " << c.lifetime);
        spkResidueMgr::smLimit = c.limit;
        addZodiac(c.lifetime, 1.0f);
        EXPECT_EQ(manager().residueCount(), 0u);
    }
}

TEST_F(spkResidueMgrTest, TheNewestPastTheLimitEvictsTheOneEndingFirst) {
    // Every residue ends more than a day ahead; one of them ends first.
    for (U32 i = 0; i < spkResidueMgr::DefaultLimit; ++i) {
        addZodiac(i == 100 ? 90000.0f : 100000.0f + F32(i), 1.0f, spkZodiacFlags::BlendNormal,
                  F32(i));
    }
    EXPECT_EQ(manager().residueCount(), 256u);
    spkZodiacList::clear();
    addZodiac(100000.0f, 1.0f, spkZodiacFlags::BlendNormal, 1000.0f);
    EXPECT_EQ(manager().residueCount(), 256u);
    frameAt(32);
    ASSERT_EQ(spkZodiacList::terrainCount(), 256u);
    bool evictedShown = false;
    bool newestShown = false;
    for (U32 i = 0; i < spkZodiacList::terrainCount(); ++i) {
        evictedShown = evictedShown || spkZodiacList::terrainEntry(i).centre.x == 100.0f;
        newestShown = newestShown || spkZodiacList::terrainEntry(i).centre.x == 1000.0f;
    }
    EXPECT_FALSE(evictedShown);
    EXPECT_TRUE(newestShown);
    EXPECT_LE(manager().poolBlockCount(), 2u) << "records come in blocks of 256";
}

TEST_F(spkResidueMgrTest, AModelFadesAndIsDeletedAtItsEnd) {
    FadingShape* model = new FadingShape;
    ASSERT_TRUE(model->addToSim());
    const SimObjectId id = model->getId();
    spkResidueMgr::addModelResidue(1.0f, 1.0f, model);
    EXPECT_EQ(model->fade, 1.0f);
    spkResidueMgr::addModelResidue(5.0f, 1.0f, model); // held already
    EXPECT_EQ(manager().residueCount(), 1u);
    frameAt(1250);
    EXPECT_NEAR(model->fade, 0.75f, 1e-4f);
    frameAt(2000);
    EXPECT_EQ(manager().residueCount(), 0u);
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << "the manager deletes its models";
}

TEST_F(spkResidueMgrTest, AModelDeletedElsewhereOnlyLeavesTheList) {
    FadingShape* model = new FadingShape;
    ASSERT_TRUE(model->addToSimNamed("LeftOver"));
    spkResidueMgr::addModelResidue(10.0f, 1.0f, model);
    addZodiac(10.0f, 1.0f);
    Con::evaluateScript("LeftOver.delete();", false, nullptr);
    EXPECT_EQ(manager().residueCount(), 1u) << "the zodiac stays";
    frameAt(64);
    EXPECT_EQ(spkZodiacList::terrainCount(), 1u);
}

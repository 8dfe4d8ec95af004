// Render quality on a fake clock: the automatic level steps, the distance factor and the
// pooled detail records.
#include "sceneGraph/renderQualityManager.h"

#include "console/consoleCall.h"

#include <gtest/gtest.h>

namespace {

// The tests move this clock by hand, so seconds pass without waiting. It is shared by all managers
// built on fakeClock.
U32 gNowMs = 0;
U32 fakeClock() {
    return gNowMs;
}

// A shape whose detail is its adjusted distance rounded down; beyond 100 nothing draws.
class FakeShape : public RenderDetailTarget {
public:
    S32 selectDetailFor(F32 adjustedDistance) override {
        // Keeping the distance lets a test see the factor that the manager applied before it asked
        // for a detail.
        lastDistance = adjustedDistance;
        return adjustedDistance > 100.0f ? -1 : S32(adjustedDistance);
    }
    F32 currentIntraDetail() const override { return 0.25f; }
    void setCurrentDetail(S32 detail, F32 intraDetail) override { applied = detail; }
    F32 lastDistance = 0.0f;
    // No detail level has this value, not even the -1 for drawing nothing, so a call to
    // setCurrentDetail is sure to show.
    S32 applied = -100;
};

RenderQualityManager::Settings automatic(F32 framesPerSecond) {
    RenderQualityManager::Settings settings;
    settings.qualitySetting = RenderQualityManager::QualityAutomatic;
    settings.windowActive = true;
    // The manager is given the length of the last frame, not a rate: 12 fps goes in as 1/12 of a
    // second.
    settings.lastFrameSeconds = 1.0f / framesPerSecond;
    return settings;
}

// One frame in which the shape chooses, a little more than a second after the last.
void runSecond(RenderQualityManager& manager, FakeShape& shape, F32 framesPerSecond) {
    // Each call adds one sample of the frame rate, and ten of them decide on one step of the
    // level.
    gNowMs += 1001;
    manager.beginFrame();
    manager.adjustForFrameRate(&shape, 10.0f, 1.0f, automatic(framesPerSecond));
    manager.endFrame();
}

} // namespace

TEST(RenderQualityManager, AutomaticModeStepsEveryTenSamples) {
    const struct {
        const char* name;
        F32 framesPerSecond;
        // At 12 fps the level goes 2, 1, 0 and then stays at 0, the lowest. A rate of 20 is too
        // high to lower the level and, being under 25, too low to raise it.
        S32 levels[3]; // after 10, 20 and 30 seconds, starting from high
    } cases[] = {
        {"a steady 12 fps steps down to low", 12.0f, {1, 0, 0}},
        {"a steady 30 fps stays high", 30.0f, {2, 2, 2}},
        {"a steady 20 fps keeps the level", 20.0f, {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gNowMs = 5000;
        RenderQualityManager manager(fakeClock);
        FakeShape shape;
        for (U32 step = 0; step < 3; ++step) {
            for (U32 second = 0; second < 9; ++second) {
                runSecond(manager, shape, c.framesPerSecond);
            }
            // Nine samples must not change anything yet; the step comes with the tenth.
            const S32 before = manager.qualityLevel();
            runSecond(manager, shape, c.framesPerSecond);
            if (step == 0) {
                EXPECT_EQ(before, 2);
            }
            EXPECT_EQ(manager.qualityLevel(), c.levels[step]) << step;
        }
    }
}

TEST(RenderQualityManager, AnAverageOfThresholdPlusTenRaises) {
    gNowMs = 0;
    RenderQualityManager manager(fakeClock);
    FakeShape shape;
    // Two rounds of ten samples bring the level from 2 down to 0.
    for (U32 second = 0; second < 20; ++second) {
        runSecond(manager, shape, 12.0f);
    }
    ASSERT_EQ(manager.qualityLevel(), 0);
    // 25 is the threshold of 15 plus ten, reached exactly. The average has to start afresh after
    // each ten samples: with the earlier 12 fps mixed in, it would stay below 25 and the level
    // would not rise.
    for (U32 second = 0; second < 10; ++second) {
        runSecond(manager, shape, 25.0f);
    }
    EXPECT_EQ(manager.qualityLevel(), 1);
    for (U32 second = 0; second < 10; ++second) {
        runSecond(manager, shape, 30.0f);
    }
    EXPECT_EQ(manager.qualityLevel(), 2);
}

TEST(RenderQualityManager, DistanceFactor) {
    RenderQualityManager manager(fakeClock);
    FakeShape shape;
    RenderQualityManager::Settings low;
    low.qualitySetting = RenderQualityManager::QualityLow;
    // The call below passes distance 10 and scale 2, so the scaled distance is 20, and the slow
    // case expects about 13.33.
    const struct {
        const char* name;
        F32 framesPerSecond;
        F32 lodAdjustment;
        F32 distance;
    } cases[] = {
        {"fast enough: the scale alone", 60.0f, 1.0f, 20.0f},
        // 10 fps against 15: 2 x (1 - 10/15) = 2/3 of the scaled distance.
        {"slow: low quality's factor", 10.0f, 1.0f, 20.0f * 2.0f / 3.0f},
        {"an adjustment of 2 replaces the factor", 10.0f, 2.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        low.lastFrameSeconds = 1.0f / c.framesPerSecond;
        // The adjustment is a member of the manager and lasts from frame to frame, so each case
        // sets its own.
        manager.lodAdjustment = c.lodAdjustment;
        manager.beginFrame();
        manager.adjustForFrameRate(&shape, 10.0f, 2.0f, low);
        manager.endFrame();
        EXPECT_NEAR(shape.lastDistance, c.distance, 1e-4f);
    }
}

TEST(RenderQualityManager, AShapeNotDrawnInAFrameLosesItsRecord) {
    RenderQualityManager manager(fakeClock);
    FakeShape drawn;
    FakeShape skipped;
    FakeShape tooFar;
    RenderQualityManager::Settings settings;
    // This is 100 fps, fast enough for the distance to pass unchanged, so a distance of 5 gives
    // detail 5.
    settings.lastFrameSeconds = 0.01f;
    manager.beginFrame();
    EXPECT_EQ(manager.adjustForFrameRate(&drawn, 5.0f, 1.0f, settings), 5);
    EXPECT_EQ(manager.adjustForFrameRate(&skipped, 7.0f, 1.0f, settings), 7);
    // 500 lies beyond the shape's limit of 100, so it chooses -1. Such a shape gets no record,
    // which leaves two records after three calls and nothing for applyDetail to apply.
    EXPECT_LT(manager.adjustForFrameRate(&tooFar, 500.0f, 1.0f, settings), 0);
    manager.endFrame();
    EXPECT_EQ(manager.recordCount(), 2u);
    EXPECT_FALSE(manager.applyDetail(&tooFar));

    // Only the first shape chooses a detail in this frame. The record of the other goes to the
    // free list, so one record stays in use and one is free.
    manager.beginFrame();
    manager.adjustForFrameRate(&drawn, 6.0f, 1.0f, settings);
    manager.endFrame();
    // The detail chosen during the frame is kept in the record and can be applied after endFrame.
    EXPECT_TRUE(manager.applyDetail(&drawn));
    EXPECT_EQ(drawn.applied, 6);
    EXPECT_FALSE(manager.applyDetail(&skipped));
    EXPECT_EQ(manager.recordCount(), 1u);
    EXPECT_EQ(manager.freeRecordCount(), 1u);

    // The freed record is taken again, not a new one.
    manager.beginFrame();
    manager.adjustForFrameRate(&drawn, 6.0f, 1.0f, settings);
    manager.adjustForFrameRate(&skipped, 7.0f, 1.0f, settings);
    manager.endFrame();
    EXPECT_EQ(manager.recordCount(), 2u);
    EXPECT_EQ(manager.freeRecordCount(), 0u);
}

TEST(RenderQualityManager, ScriptsHearTheLevelWhenItChanges) {
    // The function is defined before the manager is built, so whatever the manager reports from
    // then on is counted.
    Con::evaluateScript("$qualityCalls = 0; function setRenderQualityValue(%v) "
                        "{ $qualityCalls++; $qualityValue = %v; }",
                        false, nullptr);
    gNowMs = 0;
    RenderQualityManager manager(fakeClock);
    FakeShape shape;
    for (U32 second = 0; second < 10; ++second) {
        runSecond(manager, shape, 12.0f);
    }
    // Ten samples at 12 fps take the level from 2 to 1, so 1 is the last value heard. A count of 2
    // over ten frames shows that an unchanged level is not reported every frame.
    EXPECT_STREQ(Con::evaluateScript("return $qualityCalls;", false, nullptr), "2");
    EXPECT_STREQ(Con::evaluateScript("return $qualityValue;", false, nullptr), "1");
}

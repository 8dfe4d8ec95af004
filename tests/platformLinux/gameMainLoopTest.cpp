// The main loop's frame: drawn only with a canvas and rendering on, "frameSkip", and the
// frame-rate independent decay factor.
#include "gameFixture.h"

#include "gui/guiCanvas.h"
#include "platform/frameDecay.h"
#include "platform/platformWindow.h"

using GameTest::gCalls;
using GameTest::gNowMs;

namespace {

// Notes each frame it is asked to draw.
class RecordingCanvas : public GuiCanvas {
public:
    void renderScreen(bool skip) override {
        gCalls.push_back(skip ? "renderScreen skip" : "renderScreen");
    }
};

class MainLoopFrameTest : public GameInterfaceTest {
protected:
    void SetUp() override {
        GameInterfaceTest::SetUp();
        Con::setVariableInt("frameSkip", 0);
    }
    void TearDown() override {
        Canvas = nullptr;
        setRenderEnabled(false);
        Con::setVariableInt("frameSkip", 0);
        GameInterfaceTest::TearDown();
    }

    // One time event of elapsedMs real milliseconds, the clock moved along with it.
    void step(U32 elapsedMs = 16) {
        gNowMs += elapsedMs;
        mApp->onTimeEvent(elapsedMs);
    }

    // The skip flags of the frames the next count time events draw.
    std::vector<bool> skipFlags(U32 count) {
        gCalls.clear();
        for (U32 i = 0; i < count; ++i) {
            step();
        }
        std::vector<bool> flags;
        for (const std::string& call : gCalls) {
            flags.push_back(call == "renderScreen skip");
        }
        return flags;
    }

    RecordingCanvas mCanvas;
};

} // namespace

TEST_F(MainLoopFrameTest, DrawsOnlyWithACanvasAndRenderingOn) {
    struct Case { bool canvas; bool renderEnabled; bool drawn; };
    const Case cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "canvas " << c.canvas << ", rendering " << c.renderEnabled);
        Canvas = c.canvas ? &mCanvas : nullptr;
        setRenderEnabled(c.renderEnabled);
        gCalls.clear();
        step();
        EXPECT_EQ(gCalls,
                  c.drawn ? std::vector<std::string>{"renderScreen"} : std::vector<std::string>{});
    }
}

TEST_F(MainLoopFrameTest, FrameSkipDrawsEveryNthFrameInFull) {
    Canvas = &mCanvas;
    setRenderEnabled(true);
    for (S32 frameSkip : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(frameSkip);
        Con::setVariableInt("frameSkip", frameSkip);
        const U32 period = frameSkip > 1 ? U32(frameSkip) : 1;
        const std::vector<bool> flags = skipFlags(3 * period);
        ASSERT_EQ(flags.size(), 3 * period);
        U32 full = 0;
        for (U32 i = 0; i < flags.size(); ++i) {
            full += flags[i] ? 0 : 1;
            EXPECT_EQ(flags[i], flags[i % period]) << "frame " << i; // repeats every period
        }
        EXPECT_EQ(full, 3u);
    }
}

// A time event that draws nothing does not count as a frame: the pattern goes on across it.
TEST_F(MainLoopFrameTest, FramesNotDrawnAreNotCounted) {
    Canvas = &mCanvas;
    setRenderEnabled(true);
    Con::setVariableInt("frameSkip", 2);
    std::vector<bool> flags = skipFlags(1);
    setRenderEnabled(false);
    EXPECT_TRUE(skipFlags(1).empty());
    Canvas = nullptr;
    setRenderEnabled(true);
    EXPECT_TRUE(skipFlags(1).empty());
    Canvas = &mCanvas;
    const std::vector<bool> after = skipFlags(3);
    flags.insert(flags.end(), after.begin(), after.end());
    ASSERT_EQ(flags.size(), 4u);
    for (U32 i = 1; i < flags.size(); ++i) {
        EXPECT_NE(flags[i], flags[i - 1]) << "frame " << i;
    }
}

TEST_F(MainLoopFrameTest, DecayFactorFollowsTheAverageFrameTime) {
    for (U32 i = 0; i < 300; ++i) {
        step(100); // the running average settles at 0.1 s
    }
    struct Case { F32 base; F32 periodSeconds; F32 factor; };
    const Case cases[] = {
        {0.5f, 0.1f, 0.5f}, {0.25f, 0.2f, 0.5f}, {0.5f, 0.05f, 0.25f}, {0.9f, 0.1f, 0.9f},
        {0.5f, 0.0f, 0.0f}, {0.5f, -1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.base << " per " << c.periodSeconds << " s");
        EXPECT_NEAR(frameDecayFactor(c.base, c.periodSeconds, 0, nullptr), c.factor, 1e-4);
    }
}

TEST_F(MainLoopFrameTest, DecayFactorWaitsForTheFramesSinceItsStamp) {
    step(100);
    U32 stamp = 0; // the first frames of the run are long past
    EXPECT_GT(frameDecayFactor(0.5f, 0.1f, 1, &stamp), 0.0f);
    const U32 stamped = stamp;
    EXPECT_GT(stamped, 0u);
    EXPECT_EQ(frameDecayFactor(0.5f, 0.1f, 1, &stamp), -1.0f);
    EXPECT_EQ(stamp, stamped); // kept while the frames are not there yet
    step(100);
    EXPECT_EQ(frameDecayFactor(0.5f, 0.1f, 2, &stamp), -1.0f);
    EXPECT_EQ(frameDecayFactor(0.5f, 0.0f, 1, &stamp), 0.0f);
    EXPECT_EQ(stamp, stamped + 1);
    EXPECT_EQ(frameDecayFactor(0.5f, 0.1f, 0xFFFFFFFFu, nullptr), -1.0f);
    EXPECT_GT(frameDecayFactor(0.5f, 0.1f, 1, nullptr), 0.0f);
}

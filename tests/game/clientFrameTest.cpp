// The client frame's outer steps: the open shape viewer advanced by the frame's time, and
// the media step installed by the pipeline.
#include "game/showTool.h"

#include "game/gameProcess.h"

#include <gtest/gtest.h>

namespace {

class CountingTool : public ShowTool {
public:
    U32 advancedMs = 0;
    U32 advances = 0;

protected:
    void advance(U32 ms) override {
        advancedMs += ms;
        ++advances;
    }
};

U32 gMediaSteps = 0;

void countMediaStep() {
    ++gMediaSteps;
}

} // namespace

TEST(ClientFrameTest, TheClientFrameAdvancesOnlyTheOpenViewer) {
    CountingTool tool;
    clientProcess(20, false);
    EXPECT_EQ(tool.advances, 0u);

    ShowTool::setOpen(&tool);
    clientProcess(20, false);
    clientProcess(13, false);
    EXPECT_EQ(tool.advances, 2u);
    EXPECT_EQ(tool.advancedMs, 33u);

    ShowTool::setOpen(nullptr);
    clientProcess(20, false);
    EXPECT_EQ(tool.advances, 2u);
}

TEST(ClientFrameTest, EveryFrameRunsTheInstalledMediaStep) {
    gMediaSteps = 0;
    setMediaFrameStep(&countMediaStep);
    clientProcess(10, false);
    clientProcess(0, false);
    EXPECT_EQ(gMediaSteps, 2u);
    setMediaFrameStep(nullptr);
    clientProcess(10, false);
    EXPECT_EQ(gMediaSteps, 2u);
}

// The scripted tour of the sample world in the real program without a screen (SDL's
// offscreen driver over Mesa): it runs to its end, walks the member's view, and writes one
// screenshot per step that shows a drawn picture.
#include "samplePicture.h"
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The number after "walked " in the walk step's line.
double walkedUnits(const std::string& line) {
    const std::size_t at = line.find("walked ");
    return at == std::string::npos ? -1.0 : std::atof(line.c_str() + at + 7);
}

constexpr int TourLimitMs = 180000;

} // namespace

TEST(SampleTour, TheTourRunsToItsEndWithAPicturePerStep) {
    SampleWorldCopy world;
    std::unique_ptr<ProgramRun> run = world.start({"-tour"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(run->wait(TourLimitMs), 0) << run->log();
    const std::string log = run->log();

    const std::vector<std::string> steps = sampleLinesStartingWith(log, "tour step ");
    const std::vector<std::string> names = {"join", "walk", "chat", "sit", "hat", "screen"};
    ASSERT_EQ(steps.size(), names.size()) << log;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& step = steps[i];
        SCOPED_TRACE(step);
        EXPECT_EQ(step.rfind("tour step " + std::to_string(i + 1) + " " + names[i] + ": ", 0),
                  0u);
        const std::string shot = screenshotOf(step);
        ASSERT_EQ(shot, "user/tour-" + std::to_string(i + 1) + "-" + names[i] + ".png");
        Picture picture;
        ASSERT_TRUE(readPng(world.file(shot), picture));
        EXPECT_EQ(picture.width, 800u);
        EXPECT_EQ(picture.height, 600u);
        EXPECT_GT(colourCount(picture), 2u) << "a blank picture";
    }
    // About 2.4 units on a quiet machine; a starved one sends fewer of the walk's moves.
    EXPECT_GT(walkedUnits(steps[1]), 0.2) << "the member's moves reach the control object";
    EXPECT_EQ(sampleLinesStartingWith(log, "tour finished: 6 steps, 6 screenshots").size(), 1u);
    EXPECT_EQ(sampleLinesStartingWith(log, "entered the world; control object ").size(), 1u);
    EXPECT_EQ(sampleLinesStartingWith(log, "left the world").size(), 1u);
}

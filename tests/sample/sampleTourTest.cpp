// The scripted tour of the sample world in the real program without a screen (SDL's
// offscreen driver over Mesa): it runs to its end, walks the member's view, and writes one
// screenshot per step that shows a drawn picture.
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb;
};

bool readPng(const std::string& path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

std::uint32_t colourCount(const Picture& picture) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        colours.insert(std::uint32_t(picture.rgb[i]) << 16 | std::uint32_t(picture.rgb[i + 1]) << 8 |
                       picture.rgb[i + 2]);
    }
    return std::uint32_t(colours.size());
}

// "<text>; screenshot <file>" gives the file, "" without one.
std::string screenshotOf(const std::string& line) {
    const std::string marker = "; screenshot ";
    const std::size_t at = line.rfind(marker);
    return at == std::string::npos ? "" : line.substr(at + marker.size());
}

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
    EXPECT_GT(walkedUnits(steps[1]), 1.0) << "the member's moves reach the control object";
    EXPECT_EQ(sampleLinesStartingWith(log, "tour finished: 6 steps, 6 screenshots").size(), 1u);
    EXPECT_EQ(sampleLinesStartingWith(log, "entered the world; control object ").size(), 1u);
    EXPECT_EQ(sampleLinesStartingWith(log, "left the world").size(), 1u);
}

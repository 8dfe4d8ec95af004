// The sample world's billboard, drawn by the real program through Mesa without a screen with
// the sample's advertising engine loaded by its library name: a member in its own world looks
// at it and its picture shows the advert the engine serves from its folder; once the engine
// is stopped the same view shows no billboard. The engine's analytics log holds what the
// member saw.
#include "samplePicture.h"
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

constexpr int AdvertRunLimitMs = 120000;

std::string advertFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The advert's field is magenta, crossed by thin white stripes.
bool looksLikeTheAdvert(const MeanColour& colour) {
    return colour.red > 170 && colour.blue > 140 && colour.green + 80 < colour.red;
}

// The engine's analytics log somewhere below the data folder; "" when there is none.
std::string analyticsLogIn(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->path().filename() == "analytics.log") {
            return it->path().string();
        }
    }
    return "";
}

} // namespace

TEST(SampleAdvert, TheBillboardShowsThePictureTheEngineServes) {
    SampleWorldCopy world;
    for (const char* script : {"common.cs", "advertLooker.cs"}) {
        world.write(std::string("user/") + script,
                    advertFileText(std::string(ENV_MEMBER_SCRIPTS "/") + script));
    }
    std::unique_ptr<ProgramRun> run =
        world.start({"-name", "Looker", "-exec", "user/advertLooker.cs"},
                    {"SDL_VIDEODRIVER=offscreen", "XDG_DATA_HOME=" + world.file("userData")});
    ASSERT_EQ(run->wait(AdvertRunLimitMs), 0) << run->log();
    const std::vector<std::string> steps = markedLines(run->log(), "step: ");
    for (const std::string& step : steps) {
        std::cout << "looker: " << step << "\n";
    }
    EXPECT_EQ(sampleLinesStartingWith(run->log(), "adverts ").size(), 2u)
        << "the engine started and the zone opened";
    ASSERT_EQ(steps.size(), 2u) << run->log();
    EXPECT_NE(steps[0].find("with the engine on"), std::string::npos) << steps[0];
    EXPECT_NE(steps[1].find("engine off"), std::string::npos) << steps[1];

    const PictureArea middle = {0.47, 0.47, 0.53, 0.53};
    Picture served;
    Picture stopped;
    ASSERT_TRUE(readPng(world.file(screenshotOf(steps[0])), served)) << steps[0];
    ASSERT_TRUE(readPng(world.file(screenshotOf(steps[1])), stopped)) << steps[1];
    const MeanColour withEngine = meanColour(served, middle);
    const MeanColour withoutEngine = meanColour(stopped, middle);
    std::cout << "middle of the view: " << describe(withEngine) << " with the engine, "
              << describe(withoutEngine) << " without\n";
    EXPECT_TRUE(looksLikeTheAdvert(withEngine)) << describe(withEngine);
    EXPECT_FALSE(looksLikeTheAdvert(withoutEngine)) << describe(withoutEngine);

    // What the engine made of the member's look, in the user folder it was given.
    const std::string analytics = advertFileText(analyticsLogIn(world.file("userData")));
    std::cout << "analytics:\n" << analytics;
    EXPECT_NE(analytics.find("zone sampleWorld started\n"), std::string::npos);
    const size_t seen = analytics.find("advert SampleBillboard seen in zone sampleWorld: ");
    ASSERT_NE(seen, std::string::npos);
    EXPECT_GT(std::atoi(analytics.c_str() + seen + 49), 0) << "frames seen";
    // The member looked at the billboard's front straight on.
    const size_t angle = analytics.find("mean angle ", seen);
    ASSERT_NE(angle, std::string::npos);
    EXPECT_LT(std::atof(analytics.c_str() + angle + 11), 10.0) << analytics;
    EXPECT_NE(analytics.find("zone sampleWorld ended\n"), std::string::npos);
}

// The world editor's tools worked as a builder works them, through the window's keys and
// mouse (members/worldBuilder.cs, with the helpers of members/builder.cs): the terrain
// editor's brush raises the ground, the mission-area editor's right edge is dragged, Ctrl+S
// saves mission and terrain, the Tools menu relights the mission (and then only near the
// view, through the relight filter), the terraformer makes a terrain, shows it and applies
// it, and the house dropped to the ground asks for relighting. The next start has the raised
// ground and the dragged area, and reads the lighting cache that the relighting wrote in
// place of lighting again.
#include "samplePicture.h"
#include "sampleWorldCopy.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int ToolsRunLimitMs = 240000;
const char* const TerrainFile = "common/art/terrain/sampleWorld.ter";
const char* const LightingCache = "common/missions/sampleWorld_0.ml";

std::string toolsFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The checksum the resource manager gives a file: zlib's CRC-32 without its final
// inversion.
std::uint32_t fileChecksum(const std::string& bytes) {
    return ~std::uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

std::string littleEndian(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes += char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Whether the lighting cache holds a terrain chunk (type 2) for the terrain file of that
// checksum.
bool cacheHoldsTerrain(const std::string& cache, std::uint32_t terrainCrc) {
    return cache.find(littleEndian(2) + littleEndian(terrainCrc)) != std::string::npos;
}

// The log from the line holding the first text to the next line holding the second; "" when
// either is missing.
std::string logBetween(const std::string& log, const std::string& from, const std::string& to) {
    const std::size_t start = log.find(from);
    const std::size_t end = start == std::string::npos ? start : log.find(to, start);
    return end == std::string::npos ? std::string() : log.substr(start, end - start);
}

// The screenshot a step names, kept beside the test program as "SampleWorldTools-<name>".
Picture keptShot(const SampleWorldCopy& world, const std::string& step) {
    const std::string file = screenshotOf(step);
    Picture picture;
    EXPECT_TRUE(!file.empty() && readPng(world.file(file), picture)) << step;
    std::ifstream from(world.file(file), std::ios::binary);
    std::ofstream to("SampleWorldTools-" + file.substr(file.rfind('/') + 1), std::ios::binary);
    to << from.rdbuf();
    return picture;
}

} // namespace

TEST(SampleWorldTools, ABuilderRaisesTheGroundMovesTheAreaRelightsAndTerraforms) {
    SampleWorldCopy world;
    for (const char* name : {"common.cs", "builder.cs", "worldBuilder.cs", "worldBuilderAgain.cs"}) {
        world.write(std::string("user/") + name,
                    toolsFileText(std::string(ENV_MEMBER_SCRIPTS "/") + name));
    }
    world.write("user/worldBuilderRun.cs", "exec(\"user/common.cs\");\nexec(\"user/builder.cs\");\n"
                                           "exec(\"user/worldBuilder.cs\");\n");
    world.write("user/worldBuilderAgainRun.cs",
                "exec(\"user/common.cs\");\nexec(\"user/worldBuilderSaved.cs\");\n"
                "exec(\"user/worldBuilderAgain.cs\");\n");
    const std::uint32_t terrainBefore = fileChecksum(toolsFileText(world.file(TerrainFile)));

    std::unique_ptr<ProgramRun> run =
        world.start({"-exec", "user/worldBuilderRun.cs"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(run->wait(ToolsRunLimitMs), 0) << run->log();
    const std::string log = run->log();
    const std::vector<std::string> steps = markedLines(log, "step: ");
    for (const std::string& step : steps) {
        std::cout << "builder: " << step << "\n";
    }
    // Each drag move of 4 pixels on the 256-pixel map of the 2048-unit terrain is 32 units.
    const std::vector<std::string> expected = {
        "editor open 1, tools menu 1",
        "terrain editor shown 1",
        "", // the brush's screenshot
        "raised: the ground higher 1, terrain unsaved 1",
        "mission area open 1, area -400 -400 800 800, the mission's -400 -400 800 800",
        "dragged: the mission's area -400 -400 928 800, shown 1, unsaved 1",
        "", // the mission-area editor's screenshot
        "saved: the file holds the area 1, terrain unsaved 0, relighting wanted 1",
        "relit: relighting wanted 0, cache " + std::string(LightingCache),
        "relit near the view: the filter off again 1, caching as before 1",
        "terraformer open 1",
        "", // the preview's screenshot
        "applied: the heights changed 1, within base and range 1, terrain unsaved 1, "
        "relighting wanted 0",
        "dropped the house: relighting wanted 1",
        "editor open 0",
    };
    ASSERT_EQ(steps.size(), expected.size()) << log;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!expected[i].empty()) {
            EXPECT_EQ(steps[i], expected[i]) << log;
        }
    }
    EXPECT_EQ(sampleLinesStartingWith(log, "editor: saved the terrain to ").size(), 1u) << log;
    EXPECT_EQ(sampleLinesStartingWith(log, "editor: relit the mission").size(), 1u) << log;
    EXPECT_EQ(sampleLinesStartingWith(log, "terraformer: made a terrain of seed ").size(), 1u);
    EXPECT_EQ(sampleLinesStartingWith(log, "editor: relighting wanted: a building moved").size(),
              1u);
    keptShot(world, steps[2]);
    keptShot(world, steps[6]);
    // The preview (256 pixels square at 12, 50 of the 1024 x 768 window) shows the made
    // terrain in the greens of land above the water line; it is black until something is made.
    const MeanColour preview =
        meanColour(keptShot(world, steps[11]), {12.0 / 1024, 50.0 / 768, 268.0 / 1024, 306.0 / 768});
    std::cout << "the terraformer's preview: " << describe(preview) << "\n";
    EXPECT_GT(preview.green, 60.0);
    EXPECT_GT(preview.green, 2 * preview.red);
    EXPECT_GT(preview.green, 2 * preview.blue);

    // Relit near the view, the sun lights the terrain but not the house, 76 units off, and
    // the cache is left as the whole relighting wrote it. (The sun's lines are those indented
    // by six.)
    const std::string sunLit = "      Lighting interior object";
    const std::string nearPass = logBetween(log, "sample: editor: relighting near the view",
                                            "sample: editor: relit near the view");
    EXPECT_NE(nearPass.find("      Lighting object 1 of 1..."), std::string::npos) << log;
    EXPECT_EQ(nearPass.find(sunLit), std::string::npos) << nearPass;
    EXPECT_EQ(nearPass.find("Successfully saved mission lighting file"), std::string::npos);
    const std::string wholePass = logBetween(log, "sample: editor: relighting the mission",
                                             "sample: editor: relit the mission");
    EXPECT_NE(wholePass.find(sunLit + " 2 of 2 (common/art/interiors/house.dif)"),
              std::string::npos)
        << log;
    EXPECT_NE(wholePass.find("Successfully saved mission lighting file"), std::string::npos);

    // The terrain file changed, and the cache the relighting wrote is that of the new file.
    const std::uint32_t terrainSaved = fileChecksum(toolsFileText(world.file(TerrainFile)));
    EXPECT_NE(terrainSaved, terrainBefore);
    const std::string cache = toolsFileText(world.file(LightingCache));
    ASSERT_FALSE(cache.empty()) << log;
    EXPECT_EQ(cache.substr(0, 4), littleEndian(17));
    EXPECT_TRUE(cacheHoldsTerrain(cache, terrainSaved));
    EXPECT_FALSE(cacheHoldsTerrain(cache, terrainBefore));

    // The next start: the ground and the area as saved, the lighting read from the cache.
    std::unique_ptr<ProgramRun> again =
        world.start({"-exec", "user/worldBuilderAgainRun.cs"}, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(again->wait(ToolsRunLimitMs), 0) << again->log();
    EXPECT_EQ(markedLines(again->log(), "step: "),
              std::vector<std::string>{
                  "again: the ground as raised 1, the mission's area -400 -400 928 800"})
        << again->log();
    EXPECT_NE(again->log().find("Successfully loaded mission lighting file"), std::string::npos)
        << again->log();
    EXPECT_EQ(again->log().find("Starting scene lighting"), std::string::npos) << again->log();
}

// The relight filter around the editor camera, the bulk script recompile over the resource
// manager's files, and the add-on's version text.
#include "lighting/lightingUtilities.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/resManager.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

Box3F boxAt(const Point3F& centre, F32 half) {
    const Point3F reach(half, half, half);
    return Box3F(centre - reach, centre + reach);
}

class RelightFilter : public testing::Test {
protected:
    void SetUp() override {
        gRelightFilter = RelightFilterSettings();
        setRelightFilterCentre(Point3F(100.0f, 0.0f, 0.0f));
    }
    void TearDown() override {
        gRelightFilter = RelightFilterSettings();
        setRelightFilterCentre(Point3F(0.0f, 0.0f, 0.0f));
    }
};

} // namespace

// The settings bind under their script names with their defaults.
TEST_F(RelightFilter, VariablesBindWithTheirDefaults) {
    registerRelightFilterVariables();
    EXPECT_STREQ(Con::getVariableValue("SceneLighting::kvFilterRelight"), "0");
    EXPECT_EQ(std::stof(Con::getVariableValue("SceneLighting::kvFilterRelightByDistanceRadius")),
              20.0f);
    Con::setVariableValue("SceneLighting::kvFilterRelightVisible", "1");
    Con::setVariableValue("SceneLighting::kvFilterRelightByDistanceRadius", "7.5");
    EXPECT_EQ(gRelightFilter.kvFilterRelightVisible, 1);
    EXPECT_EQ(gRelightFilter.kvFilterRelightByDistanceRadius, 7.5f);
}

// Which boxes are relit under each combination of switches and force; the cube has half
// size 20 around the editor camera at x = 100.
TEST_F(RelightFilter, AcceptsByTheSwitchesAndTheCubeAroundTheCamera) {
    const Box3F near = boxAt(Point3F(115.0f, 0.0f, 0.0f), 1.0f);
    const Box3F touching = boxAt(Point3F(121.0f, 0.0f, 0.0f), 1.0f);
    const Box3F far = boxAt(Point3F(0.0f, 0.0f, 0.0f), 1.0f);
    struct Case {
        U8 filter, byDistance, visible;
        bool force;
        bool near, touching, far;
    };
    const Case cases[] = {
        // Defaults relight everything; forcing alone turns on the cube.
        {0, 0, 0, false, true, true, true},
        {0, 0, 0, true, false, false, false},
        {0, 0, 1, true, true, true, false},
        // Filtering needs both switches.
        {1, 0, 1, false, true, true, true},
        {0, 1, 1, false, true, true, true},
        // Filtering without Visible relights nothing, even forced.
        {1, 1, 0, false, false, false, false},
        {1, 1, 0, true, false, false, false},
        {1, 1, 1, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.filter) << int(c.byDistance) << int(c.visible) << c.force);
        gRelightFilter.kvFilterRelight = c.filter;
        gRelightFilter.kvFilterRelightByDistance = c.byDistance;
        gRelightFilter.kvFilterRelightVisible = c.visible;
        EXPECT_EQ(relightFilterAccepts(near, c.force), c.near);
        EXPECT_EQ(relightFilterAccepts(touching, c.force), c.touching);
        EXPECT_EQ(relightFilterAccepts(far, c.force), c.far);
    }
    // The radius is read at each call.
    gRelightFilter.kvFilterRelight = gRelightFilter.kvFilterRelightByDistance = 1;
    gRelightFilter.kvFilterRelightVisible = 1;
    gRelightFilter.kvFilterRelightByDistanceRadius = 5.0f;
    EXPECT_FALSE(relightFilterAccepts(near, false));
}

// The banner's three heading lines, then one line per option with its state at column 39.
TEST(LightingBanner, ListsTheCompiledOptionsInAFixedColumn) {
    std::vector<std::string> lines;
    std::istringstream text(kvLightingBanner(true));
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_NE(lines[0].find("1.4.0.0"), std::string::npos);
    EXPECT_EQ(lines[1], "  Lumenset Core version: 2.2");
    EXPECT_EQ(lines[2], "  Based on Ostrel version: 1.4");
    EXPECT_EQ(lines[3], "  Compiled lighting options:");
    EXPECT_EQ(lines[4], "    KV_LIGHTING -                      enabled");
    EXPECT_EQ(lines[7], "    KV_TRANSPARENT_INTERIORS -         disabled");
    EXPECT_EQ(lines[13], "    KV_INTERIOR_DETAILMAPPING -        enabled");
    for (U32 i = 4; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find_first_not_of(' ', 39), 39u) << lines[i];
        EXPECT_NE(lines[i][38], '-') << lines[i];
    }
    // Without options only the heading, in the same buffer.
    const char* first = kvLightingBanner(true);
    const std::string shortText = kvLightingBanner(false);
    EXPECT_EQ(first, kvLightingBanner(false));
    EXPECT_EQ(std::count(shortText.begin(), shortText.end(), '\n'), 3);
}

namespace {

class CompileAllScripts : public testing::Test {
protected:
    void SetUp() override { ResManager::create(true); }
    void TearDown() override {
        ResManager::destroy();
        Con::setVariableValue("compiled", "");
        Con::setVariableValue("injected", "");
    }
    void write(const std::string& path, const std::string& contents) {
        mWorking.folder().write(path, contents);
    }

private:
    WorkingFolder mWorking;
};

std::string doneLine(const CapturedLog& log) {
    const auto lines = log.containing("files compiled).");
    return lines.size() == 1 ? lines[0].text.substr(lines[0].text.find("Done")) : "";
}

} // namespace

// Every script and GUI file is compiled and counted; a name that looks like script text
// reaches compile as a name and runs nothing.
TEST_F(CompileAllScripts, CompilesEveryScriptAndGuiFileByName) {
    write("game/main.cs", "$loaded = 1;\n");
    write("game/ui/menu.gui", "$menu = 1;\n");
    write("game/ui/skip.txt", "text\n");
    write("game/a\");$injected=1;(\".cs", "\n");
    ResManager::get()->scanDirectory("game");
    CapturedLog log;
    EXPECT_EQ(Con::evaluateScript("kvCompileAllScripts();", false, nullptr), std::string());
    EXPECT_EQ(doneLine(log), "Done (3 files compiled).");
    EXPECT_STREQ(Con::getVariableValue("injected"), "");
    EXPECT_EQ(log.containing("Compiling cs files...").size(), 1u);
    EXPECT_EQ(log.containing("Compiling gui files...").size(), 1u);
}

TEST_F(CompileAllScripts, ATreeWithoutScriptsCompilesNone) {
    write("game/readme.txt", "text\n");
    ResManager::get()->scanDirectory("game");
    CapturedLog log;
    EXPECT_EQ(kvCompileAllScripts(), 0u);
    EXPECT_EQ(doneLine(log), "Done (0 files compiled).");
}

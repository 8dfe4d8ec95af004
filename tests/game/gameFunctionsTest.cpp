// The game's script functions and the zoom: clamps, the zoom's pace on a virtual clock,
// trailing spaces, screenshot file kinds and the speed text.
#include "game/gameFunctions.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "game/cameraZoom.h"
#include "game/gameConnection.h"
#include "game/net/urlCoding.h"
#include "game/gameVariables.h"
#include "game/shapeBase.h"
#include "collision/collisionTest.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "lighting/lightingAddOn.h"
#include "lighting/lightingUtilities.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

TEST(CameraZoomFunctions, ValuesAreHeldToTheirRanges) {
    // An empty read means that the result is taken from CameraZoom::speedMs() in C++; otherwise it
    // is a script expression evaluated after the call. For example, setFov(250) is followed by
    // getFovTrg(), which must answer 179.
    struct Case {
        const char* call;
        const char* read;
        const char* value;
    };
    const Case cases[] = {
        {"setZoomSpeed(5000);", "", "2000"},   {"setZoomSpeed(-4);", "", "0"},
        {"setFov(0);", "getFovTrg()", "1"},    {"setFov(250);", "getFovTrg()", "179"},
        {"setFov(45.5);", "getFovTrg()", "45.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The zoom's state is static and shared by all tests, so every case starts from the
        // defaults and the last reset of a test leaves them for the next.
        CameraZoom::reset();
        run(c.call);
        const std::string value = c.read[0] ? run(std::string("return ") + c.read + ";")
                                            : std::to_string(CameraZoom::speedMs());
        EXPECT_EQ(value, c.value);
    }
    CameraZoom::reset();
    run("setDefaultFov(300);");
    EXPECT_EQ(CameraZoom::defaultFov(), 179.0f);
    EXPECT_EQ(CameraZoom::targetFov(), 179.0f); // no zoom under way: the target follows
    // setFov moves only the target, and no update runs here to bring the current value to it. A
    // zoom is therefore under way, and the new default of 70 must not disturb the target of 60.
    run("setFov(60); setDefaultFov(70);");
    EXPECT_EQ(CameraZoom::targetFov(), 60.0f);
    CameraZoom::reset();
}

TEST(CameraZoomFunctions, From90To45AtSpeed500Takes250Ms) {
    CameraZoom::reset();
    // Gives the zoom its starting time, so that the first step at 1100 counts as 100 ms.
    CameraZoom::update(1000.0f);
    CameraZoom::setTargetFov(45.0f);
    struct Step {
        F32 nowMs;
        F32 fov;
    };
    // The speed is the time for 90 degrees, so 500 means 0.18 degrees per ms. After 100 ms the
    // view has closed by 18 to 72, after 249 ms by 44.82 to 45.18, and at 250 ms it arrives. The
    // step at 1300 shows that it then stays put.
    const Step steps[] = {{1100.0f, 72.0f}, {1200.0f, 54.0f}, {1249.0f, 45.18f}, {1250.0f, 45.0f},
                          {1300.0f, 45.0f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.nowMs);
        CameraZoom::update(step.nowMs);
        EXPECT_NEAR(CameraZoom::currentFov(), step.fov, 1e-3f);
        // Each update also copies the current angle into the game variable, which must stay in
        // step with the zoom.
        EXPECT_NEAR(GameVariables::cameraFov, step.fov, 1e-3f);
    }
    // Speed 0 jumps; a step that passes the target stops on it.
    CameraZoom::setSpeedMs(0);
    // This target lies above the current 45, so the jump is checked in the widening direction too,
    // a single millisecond later.
    CameraZoom::setTargetFov(100.0f);
    CameraZoom::update(1301.0f);
    EXPECT_EQ(CameraZoom::currentFov(), 100.0f);
    CameraZoom::reset();
}

// Registration logs the build line, then the lighting banner between two dashed lines.
TEST(GameVariables, RegistrationLogsTheBannerBetweenDashedLines) {
    // The capture has to exist before the registration, whose log lines are what is checked.
    CapturedLog log;
    registerGameVariables();
    std::vector<std::string> texts;
    for (const CapturedLog::Line& line : log.lines()) {
        EXPECT_EQ(line.level, U32(Con::LevelInfo)) << line.text;
        // Past the "[level][system] " prefix.
        texts.push_back(line.text.substr(line.text.find("] ", line.text.find(']') + 1) + 2));
    }
    // Fatal on a mismatch, because the checks below index all four lines.
    ASSERT_EQ(texts.size(), 4u);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the version after it open.
    EXPECT_EQ(texts[0].rfind("Build Version: ", 0), 0u);
    EXPECT_EQ(texts[1], "//-----------------------------------------------");
    EXPECT_EQ(texts[2], kvLightingBanner(true));
    EXPECT_EQ(texts[3], texts[1]);
}

// The collision test switches are script globals, off by default, with a box of 2.
TEST(GameVariables, RegistrationBindsTheCollisionTestSwitches) {
    registerGameVariables();
    EXPECT_EQ(run("return $Collision::boxSize;"), "2");
    const char* switches[] = {"testPolytope", "testClippedPolyList", "testExtrudedPolyList",
                              "testDepthSortList", "depthSort", "depthRender", "renderAlways"};
    for (const char* name : switches) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(std::string("return $Collision::") + name + ";"), "0");
    }
    // Script assignments must reach the C++ statics themselves, not a copy. The defaults are put
    // back at the end because those statics last for the whole test run.
    run("$Collision::boxSize = 3.5; $Collision::renderAlways = 1;");
    EXPECT_EQ(CollisionTestTool::smBoxSize, 3.5f);
    EXPECT_TRUE(CollisionTestTool::smRenderAlways);
    run("$Collision::boxSize = 2; $Collision::renderAlways = 0;");
}

// A world texture kept after its last handle goes with the flush.
TEST(GameFunctions, FlushingTheTextureCacheFreesKeptWorldTextures) {
    TextureManager::init();
    // The returned entry is not wrapped in a handle, so nothing here refers to the texture except
    // the cache that holds it.
    TextureEntry* entry =
        TextureManager::uploadBitmap("art/kept", new GBitmap(4, 4, false, GBitmap::RGB), KindMesh,
                                     false);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->held);
    run("flushTextureCache();");
    // Looked up by name again instead of through entry, which may point to freed memory once the
    // cache is flushed.
    EXPECT_EQ(TextureManager::find("art/kept", KindMesh, false), nullptr);
    TextureManager::shutdown();
}

TEST(GameFunctions, TrailingSpacesAndUnderscoresGo) {
    struct Case {
        const char* text;
        const char* result;
    };
    // Spaces and underscores are removed in any mixture, but only from the end: the leading
    // underscore of "_x_" and the space inside "a b" stay. Text made only of such characters
    // becomes empty.
    const Case cases[] = {
        {"name_ _", "name"}, {"   ", ""}, {"a b", "a b"}, {"", ""}, {"_x_", "_x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is pasted between quotes into a script line, so a case containing a quote or
        // backslash would have to be escaped first.
        EXPECT_EQ(run(std::string("return stripTrailingSpaces(\"") + c.text + "\");"), c.result);
    }
}

TEST(GameFunctions, ScreenshotKindsFollowTheName) {
    struct Case {
        const char* name;
        ScreenshotFileType type;
    };
    // Letter case is ignored and the kind is found anywhere in the name, not just at its end:
    // "a.jpeg.png" counts as JPEG although it ends in .png. Names without a known kind, the empty
    // one included, give Other.
    const Case cases[] = {
        {"shot.JPG", ScreenshotFileType::Jpeg}, {"a.jpeg.png", ScreenshotFileType::Jpeg},
        {"x.Bmp", ScreenshotFileType::Bmp},     {"y.png", ScreenshotFileType::Png},
        {"z.tga", ScreenshotFileType::Other},   {"", ScreenshotFileType::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileTypeFromName(c.name), c.type);
    }
}

TEST(GameFunctions, SpeedsShowTheirFirstDecimal) {
    struct Case {
        F32 speed;
        const char* text;
    };
    // The decimals are cut off, not rounded: 3.27 shows as 3.2 and 12.99 as 12.9, where rounding
    // would give 3.3 and 13.0.
    const Case cases[] = {{3.27f, "3.2"}, {0.0f, "0.0"}, {12.99f, "12.9"}, {5.0f, "5.0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        char text[32];
        formatSpeed(c.speed, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(run("return getControlObjectSpeed();"), "0"); // no server connection
    EXPECT_EQ(run("return prepLighting();"), "1");
}

namespace {

// A box of the server's world with the type bits given.
class WorldBox : public SceneObject {
public:
    // The box is a unit cube around its position, so it reaches half a unit to each side: one
    // placed at (1, 1, 0) covers 0.5 to 1.5 in x and y.
    WorldBox(const Point3F& position, U32 typeMask) {
        setTypeMask(typeMask);
        setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        Matrix44F transform;
        transform.setColumn(3, position);
        setTransform(transform);
    }
    // The base class goes first, and if it refuses, the box never enters the world. onRemove
    // undoes the two steps in reverse order.
    bool onAdd() override {
        if (!SceneObject::onAdd()) {
            return false;
        }
        addToWorld();
        return true;
    }
    void onRemove() override {
        removeFromWorld();
        SceneObject::onRemove();
    }
};

} // namespace

// The box search collects what overlaps the box (half extents taken as lengths) and of the
// mask, then hands it out one by one.
TEST(GameFunctions, TheBoxSearchHandsOutWhatItFound) {
    // The search box covers -2 to 2 in x and y and -1 to 1 in z. The first two boxes overlap it,
    // the third sits at its centre but has the wrong type, and the fourth begins at x = 19.5. They
    // live on the stack, so each must leave the simulation before the test ends.
    WorldBox near(Point3F(1, 1, 0), StaticObjectType);
    WorldBox alsoNear(Point3F(-1, 0, 0), StaticObjectType);
    WorldBox otherKind(Point3F(0, 0, 0), PlayerObjectType);
    WorldBox far(Point3F(20, 0, 0), StaticObjectType);
    for (WorldBox* box : {&near, &alsoNear, &otherKind, &far}) {
        ASSERT_TRUE(box->addToSim());
    }
    const std::string first =
        run("return containerFindFirst(" + std::to_string(StaticObjectType) + ", \"0 0 0\", -2, 2, 1);");
    const std::string second = run("return containerFindNext();");
    std::vector<std::string> found{first, second};
    // The order in which the search hands out its finds is not part of the contract, so both lists
    // are sorted before comparing.
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected{std::to_string(near.getId()), std::to_string(alsoNear.getId())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(run("return containerFindNext();"), "");
    // Asked twice, to show that an exhausted search stays exhausted instead of starting over.
    EXPECT_EQ(run("return containerFindNext();"), "");
    EXPECT_EQ(run("return containerFindFirst(" + std::to_string(StaticObjectType) +
                  ", \"50 50 50\", 1, 1, 1);"),
              "");
    // A found object deleted before it is handed out is passed over.
    run("containerFindFirst(" + std::to_string(StaticObjectType) + ", \"0 0 0\", 2, 2, 1);");
    // The search above has already handed out one of its two finds and the other is still waiting.
    // Removing both covers whichever one that is, and the next call must skip it and answer with
    // an empty string.
    near.removeFromSim();
    alsoNear.removeFromSim();
    EXPECT_EQ(run("return containerFindNext();"), "");
    otherKind.removeFromSim();
    far.removeFromSim();
}

TEST(GameFunctions, AltitudeAndLightingWithoutAWorld) {
    EXPECT_EQ(run("return getControlObjectAltitude();"), "0"); // no server connection
    for (const char* call : {"lightScene()", "lightScene(\"done\")",
                             "lightScene(\"done\", \"FORCEALWAYS\")"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(run(std::string("return ") + call + ";"), "0"); // nothing to light yet
    }
}

// The altitude of a client's control ghost: its height's whole part, at least 0, without a
// terrain under it.
TEST(GameFunctions, TheControlGhostsAltitudeIsItsWholeHeight) {
    GameConnection connection;
    connection.setConnectionFlag(NetConnection::ConnectionToServer, true);
    NetConnection::setConnectionToServer(&connection);
    ShapeBase ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    connection.setControlObject(&ghost);
    struct Case {
        F32 z;
        const char* text;
    };
    // The fraction is dropped, so 12.7 reads 12 and 0.4 reads 0, while a height below zero is
    // raised to 0.
    for (const Case& c : {Case{12.7f, "12"}, Case{0.4f, "0"}, Case{-3.0f, "0"}}) {
        SCOPED_TRACE(c.z);
        Matrix44F at;
        at.setColumn(3, Point3F(5, 5, c.z));
        ghost.setTransform(at);
        EXPECT_EQ(run("return getControlObjectAltitude();"), c.text);
    }
    // The ghost is declared after the connection and so is destroyed before it; without this the
    // connection would still point to it. The server connection is cleared too, since it is a
    // stack object and other tests expect to find none.
    connection.setControlObject(nullptr);
    NetConnection::setConnectionToServer(nullptr);
}

// Web pages and folders go to the desktop's opener, here a script on the PATH that notes
// each argument it is started with. The member's token goes only to the product's own
// https pages, never over plain http.
TEST(GameFunctions, PagesAndFoldersGoToTheDesktopsOpener) {
    TempDir dir;
    const std::string noted = dir.file("opened.txt");
    const std::string opener =
        dir.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> '" + noted + "'\n");
    // The shell and process lookups pass over files on the PATH that are not executable.
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    dir.write("folder/keep", "");
    // Copied into a string because the pointer from getenv may become invalid once setenv changes
    // the variable, and because it is null when PATH is not set.
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    // The test's folder comes first so that its xdg-open is found before any installed one.
    setenv("PATH", (dir.file("bin") + ":" + oldPath).c_str(), 1);
    Con::setVariableValue("$Net::BaseDomain", "orbly.test");
    // The space and the ampersand would break a query string if they were added raw, so the
    // expected addresses contain the encoded form.
    Con::setVariableValue("$Token", "a b&c");
    CapturedLog log;

    run("gotoWebPageReally(\"https://orbly.test/page\");");
    run("gotoWebPageReally(\"https://orbly.test/q?x=1\", true);");
    run("gotoWebPageReally(\"http://orbly.test/p?x=1\", true);"); // plain: no token
    run("gotoWebPageReally(\"http://orbly.test/untokened\", false);");
    run("gotoWebPageReally(\"http://other.test/p\");");
    run("gotoWebPagePopUp(\"https://orbly.test/popup\", 100, 100, 6);"); // style bit 4
    run("gotoWebPagePopUp(\"https://orbly.test/short\");");
    run("gotoWebPagePopUp(\"https://orbly.test/child\", 100, 100, 1);"); // a pop-up window
    // Addresses with schemes other than http and https must not reach the opener; these two are
    // missing from the expected list.
    run("gotoWebPageReally(\"file:///etc/passwd\");");
    run("gotoWebPageReally(\"javascript:alert(1)\");");
    EXPECT_EQ(run("return openFileSystemFolder(\"" + dir.file("folder") + "\");"), "1");
    // Only an existing folder is opened: a plain file and a missing path both answer 0.
    EXPECT_EQ(run("return openFileSystemFolder(\"" + dir.file("folder/keep") + "\");"), "0");
    EXPECT_EQ(run("return openFileSystemFolder(\"" + dir.file("missing") + "\");"), "0");

    const std::string token = urlEncoded("a b&c");
    // The token is joined with "?" normally and with "&" when the address already has a query. It
    // is left out for plain http, for the other host, and for pop-ups with style 6 or 1; the
    // pop-up call without a style still gets it.
    std::vector<std::string> expected = {
        "https://orbly.test/page?token=" + token,
        "https://orbly.test/q?x=1&token=" + token,
        "http://orbly.test/p?x=1",
        "http://orbly.test/untokened",
        "http://other.test/p",
        "https://orbly.test/popup",
        "https://orbly.test/short?token=" + token,
        "https://orbly.test/child",
        dir.file("folder"),
    };
    std::sort(expected.begin(), expected.end());
    // The openers run on their own; wait until each has noted its argument.
    std::vector<std::string> opened;
    // Up to 1000 tries with a pause of 5 ms give the openers about five seconds. The file is read
    // from the start each time, so the list is cleared before it is refilled.
    for (U32 tries = 0; tries < 1000 && opened.size() < expected.size(); ++tries) {
        std::istringstream lines(TempDir::read(noted));
        opened.clear();
        for (std::string line; std::getline(lines, line);) {
            opened.push_back(line);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The openers are separate processes and may write in any order, so only the sorted lists can
    // be compared.
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(log.containing(token).empty());
    // The address is still logged once, but with dots in place of the token. Either a space or a
    // quote may follow the dots, so both forms are counted and must add up to one.
    EXPECT_EQ(log.containing("/page?token=... ").size() + log.containing("/page?token=...\"").size(),
              1u);
    // The environment and the script variables belong to the whole process, so they are put back
    // for the tests that follow.
    setenv("PATH", oldPath.c_str(), 1);
    Con::setVariableValue("$Token", "");
    Con::setVariableValue("$Net::BaseDomain", "");
}

// The advertising engine binding over the test engine library: start and its callbacks,
// the zones, the clock, cells binding to engine objects by name, and the view record the
// 3-D views fill while it runs.
#include "game/net/dfManager.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "dfEngine/fakeDfEngineState.h"
#include "gui/guiCanvas.h"
#include "gui/guiTSControl.h"
#include "platform/platformFileSystem.h"
#include "support/capturedLog.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Each 16-bit unit is cut to one char, so the comparison holds only for folders with ASCII names.
std::string narrowed(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

class DFManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // The test opens the library by the same path the manager is given, so both reach one copy
        // of it and one state. RTLD_NODELETE keeps that copy loaded, and the state pointer valid,
        // even if its handles are closed.
        void* library = dlopen(FAKE_DF_ENGINE, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        state = reinterpret_cast<FakeDfStateFunction>(dlsym(library, "fakeDfState"))();
        *state = FakeDfState();
        Con::setVariableValue("Pref::DF::EngineLibrary", FAKE_DF_ENGINE);
        // Both callbacks append a word to $dfLog, which shows which of them ran, in what order and
        // with what code.
        run("$dfLog = \"\";"
            "function onDFEngineStarted() { $dfLog = $dfLog @ \"started \"; }"
            "function onDFEngineStartError(%r) { $dfLog = $dfLog @ \"error:\" @ %r @ \" \"; }");
    }
    void TearDown() override {
        // The manager is one instance shared by the tests, so its engine and both debug switches
        // are turned off here. The destroy call also runs when a test has already stopped the
        // engine.
        run("DFManagerDestroy(); DF_DebugMode(false); DF_ShowDefaults(false);");
        Con::setVariableValue("Pref::DF::EngineLibrary", "");
    }

    FakeDfState* state = nullptr;
};

} // namespace

TEST_F(DFManagerTest, StartsTheEngineWithItsVersionAndFolders) {
    run("DFManagerInit();");
    EXPECT_EQ(run("return getDFEnabled() SPC Using_DF();"), "1 1");
    EXPECT_EQ(run("return $dfLog;"), "started ");
    EXPECT_EQ(state->version, 0x03050000u);
    EXPECT_EQ(narrowed(state->root), std::string(getWorkingDirectory()) + "/dc/df/root");
    EXPECT_EQ(narrowed(state->user), std::string(getUserDataDirectory()) + "/dc/df/user");
    EXPECT_TRUE(state->reservedZero);

    CapturedLog log;
    // A second start only warns: the engine's call list still holds a single init, so the running
    // engine is neither restarted nor replaced.
    run("DFManagerInit();");
    EXPECT_EQ(log.containing("DFManager::init: we are already enabled!").size(), 1u);
    EXPECT_EQ(state->calls, std::vector<std::string>{"init"});

    run("DFManagerDestroy();");
    EXPECT_EQ(run("return getDFEnabled();"), "0");
    EXPECT_EQ(state->calls, (std::vector<std::string>{"init", "release"}));
}

TEST_F(DFManagerTest, AFailedStartReleasesTheEngineAndTellsScript) {
    // The engine answers init with a negative code, so it is released at once, the manager stays
    // disabled, and the code reaches script as "error:-5".
    state->initResult = -5;
    run("DFManagerInit();");
    EXPECT_EQ(run("return getDFEnabled() SPC $dfLog;"), "0 error:-5 ");
    EXPECT_EQ(state->calls, (std::vector<std::string>{"init", "release"}));
}

TEST_F(DFManagerTest, WithoutTheLibraryThereIsNoEngine) {
    Con::setVariableValue("Pref::DF::EngineLibrary", "libNoSuchDfEngine.so");
    CapturedLog log;
    run("DFManagerInit();");
    EXPECT_EQ(log.containing("DFManager::init: Couldn't create DF Engine mgr.").size(), 1u);
    // The result is "0" with nothing after it, so neither callback ran; here the failure shows in
    // the log alone.
    EXPECT_EQ(run("return getDFEnabled() @ $dfLog;"), "0");
}

TEST_F(DFManagerTest, ZonesNeedANameAndARunningEngine) {
    CapturedLog log;
    run("startDFZone();");
    EXPECT_EQ(log.containing("DFManager::startDFZone: invalid state to start zone ").size(), 1u);
    run("DFManagerInit(); setDFZoneName(\"   \"); startDFZone();");
    EXPECT_EQ(log.containing("invalid state to start zone ").size(), 2u) << "blank names are refused";
    // The second endDFZone finds no open zone and only warns, so the engine hears one endZone,
    // followed by one postZone.
    run("setDFZoneName(\"lobby\"); startDFZone(); endDFZone(); endDFZone();");
    EXPECT_EQ(state->calls, (std::vector<std::string>{"init", "startZone:lobby", "endZone:lobby",
                                                      "postZone:0"}));
    EXPECT_EQ(log.containing("DFManager::endZone: invalid state to end zone ").size(), 1u);

    state->startZoneResult = -1;
    run("setDFZoneName(\"mall\"); startDFZone();");
    EXPECT_EQ(log.containing("DFManager::startDFZone: Couldn't start DF Zone mall").size(), 1u);
    run("DFManagerDestroy();");
    EXPECT_EQ(state->calls.back(), "release");
    // The calls are read from the end: release is last and endZone:mall is third from last, with
    // one call between them.
    EXPECT_EQ(state->calls[state->calls.size() - 3], "endZone:mall") << "an open zone ends first";
}

TEST_F(DFManagerTest, TheClockAdvancesBySimulationTime) {
    run("DFManagerInit();");
    // The first update has no earlier one to measure from and passes 0. The next passes the
    // simulated time since then in seconds: 250 ms gives 0.25.
    DFManager::instance().update();
    Sim::advanceBy(250);
    DFManager::instance().update();
    ASSERT_EQ(state->updates.size(), 2u);
    EXPECT_FLOAT_EQ(state->updates[0], 0.0f);
    EXPECT_FLOAT_EQ(state->updates[1], 0.25f);
}

TEST_F(DFManagerTest, TextureCellsBindByNameAndJoinTheManager) {
    DFTextureCell cell;
    CapturedLog log;
    EXPECT_FALSE(cell.DFInit()) << "no engine";
    EXPECT_EQ(log.containing("DFBaseCell::DFInit(): Could not find the global DF engine object").size(), 1u);

    run("DFManagerInit();");
    EXPECT_FALSE(cell.DFInit()) << "no name";
    cell.setObjectName("billboard");
    state->url = "http://ads.test/x";
    ASSERT_TRUE(cell.DFInit());
    EXPECT_TRUE(cell.isReady());
    EXPECT_STREQ(cell.getLinkURL(), "http://ads.test/x");
    EXPECT_EQ(DFManager::instance().cellCount(), 1u);
    // Binding again is refused rather than repeated, so the manager still counts one cell and the
    // engine object made first is kept.
    EXPECT_FALSE(cell.DFInit()) << "already bound";
    EXPECT_EQ(log.containing("we already have a DF object for this cell initialized").size(), 1u);
    EXPECT_TRUE(cell.isReady()) << "the binding stays";
    EXPECT_EQ(DFManager::instance().cellCount(), 1u);

    char buffer[512] = "";
    cell.writeDebugInfo(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer), "DFObjectName = \"billboard\"\nm_bIsDefault = \"0\"\n"
                                   "m_pUrl       = \"http://ads.test/x\"\nm_pName      = \"billboard\"\n"
                                   "m_pText      = \"text\"\nm_pID        = \"id-1\"");

    // The name travels to ghosts.
    U8 bytes[300] = {};
    BitStream out(bytes, sizeof(bytes));
    // The name crosses in the bit stream alone: ghostCell is never bound, so its name cannot come
    // from an engine object.
    cell.pack(&out);
    DFTextureCell ghostCell;
    BitStream in(bytes, sizeof(bytes));
    ghostCell.unpack(&in);
    EXPECT_STREQ(ghostCell.getObjectName(), "billboard");

    cell.DFUninit();
    EXPECT_FALSE(cell.isReady());
    EXPECT_EQ(DFManager::instance().cellCount(), 0u);
    EXPECT_EQ(state->calls.back(), "destroy:billboard");
    cell.DFUninit();
    EXPECT_EQ(log.containing("DFBaseCell::DFUninit(): couldn't find the DFObject to uninit").size(), 1u);
    // The buffer is emptied so that the text compared next comes from this call alone.
    buffer[0] = '\0';
    cell.writeDebugInfo(buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "NULL DFOBJECT");
}

TEST_F(DFManagerTest, OnlyPictureFileObjectsMakeTextureCells) {
    run("DFManagerInit();");
    struct Case {
        bool notTexture;
        S32 source;
        S32 createResult;
        const char* warning;
    };
    // A texture with source 1 and a result of 0 is what the engine answers by default, and it
    // binds in the test above. Each row changes just one of the three.
    const Case cases[] = {
        {true, 1, 0, "DFTextureCell only supports textures! ad"},
        {false, 2, 0, "DFTextureCell only supports from file textures! ad"},
        {false, 1, -7, "error in CreateDFObject (ad, -7)"},
    };
    for (const Case& test : cases) {
        state->notTexture = test.notTexture;
        state->source = test.source;
        state->createResult = test.createResult;
        DFTextureCell cell;
        cell.setObjectName("ad");
        CapturedLog log;
        EXPECT_FALSE(cell.DFInit()) << test.warning;
        EXPECT_FALSE(cell.isReady());
        EXPECT_EQ(log.containing(test.warning).size(), 1u) << test.warning;
        EXPECT_EQ(DFManager::instance().cellCount(), 0u);
        cell.DFUninit();
    }
}

namespace {

// A 3-D view whose camera stands at (4, 5, 6) with a quarter-turn field of view.
class AdvertTestView : public GuiTSCtrl {
public:
    DECLARE_CONOBJECT(AdvertTestView, GuiTSCtrl);

    // The matrix starts as the identity, so the view is not turned, and its fourth column holds
    // the position. The field of view, a quarter turn, gives a projection scale of 1 / tan(45
    // degrees) = 1, which keeps the expected values easy to work out.
    bool queryCamera(CameraQuery* query) override {
        query->nearPlane = 0.1f;
        query->farPlane = 100.0f;
        query->fov = 1.5707964f;
        query->cameraMatrix = Matrix44F();
        query->cameraMatrix.setColumn(3, camera);
        return true;
    }

    Point3F camera = Point3F(4, 5, 6);
};
IMPLEMENT_CONOBJECT(AdvertTestView);

// Adds to the engine fixture one camera view that fills a canvas of 200 by 100. Drawing needs a GL
// context, which the suite opens once before its tests.
class DFViewTest : public DFManagerTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(320, 240)); }
    void SetUp() override {
        DFManagerTest::SetUp();
        run("if (!isObject(GuiDefaultProfile)) new GuiControlProfile(GuiDefaultProfile);");
        canvas = new GuiCanvas;
        ASSERT_TRUE(canvas->addToSimNamed("Canvas"));
        canvas->resize(Point2I(0, 0), Point2I(200, 100));
        GuiControl* content = new GuiControl;
        ASSERT_TRUE(content->addToSim());
        canvas->setContent(content);
        view = new AdvertTestView;
        ASSERT_TRUE(view->addToSim());
        content->addObject(view);
        view->resize(Point2I(0, 0), Point2I(200, 100));
    }
    void TearDown() override {
        canvas->deleteSelf();
        DFManagerTest::TearDown();
    }
    void frame() { canvas->renderScreen(false); }

    GuiCanvas* canvas = nullptr;
    AdvertTestView* view = nullptr;
};

} // namespace

TEST_F(DFViewTest, WhileRunningTheEngineKeepsTheLastViewsMatrices) {
    const DFManager& manager = DFManager::instance();
    frame();
    EXPECT_EQ(manager.viewWorldToCamera()[3], 0.0f) << "no view is recorded while stopped";

    run("DFManagerInit();");
    frame();
    struct Case {
        const char* what;
        const F32* record;
        U32 index;
        F32 value;
    };
    // The camera is unturned at (4, 5, 6), so going to camera space subtracts that position. In
    // row order, index 3 is the first row's last value, -4, and index 11 the third row's, -6. The
    // projection's scale is 1 across and 1 * 200 / 100 = 2 upwards.
    const Case cases[] = {
        {"world-to-camera x", manager.viewWorldToCamera(), 3, -4.0f},
        {"world-to-camera z", manager.viewWorldToCamera(), 11, -6.0f},
        {"world-to-camera scale", manager.viewWorldToCamera(), 15, 1.0f},
        // The projection looks along the world's y with z up: column by column, x across,
        // z up (half as tall as wide) and the depth from y.
        {"projection across", manager.viewProjection(), 0, 1.0f},
        {"projection up", manager.viewProjection(), 9, 2.0f},
        {"projection perspective", manager.viewProjection(), 7, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.record[c.index], c.value, 1e-5f);
    }

    run("DFManagerDestroy();");
    // Had this frame been recorded, index 3 would now be -7. It still reads -4, so destroying the
    // engine ends the recording but leaves the last record in place.
    view->camera = Point3F(7, 8, 9);
    frame();
    EXPECT_EQ(manager.viewWorldToCamera()[3], -4.0f) << "a stopped engine hears no more views";
}

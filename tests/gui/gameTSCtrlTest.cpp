// The world view "PlayGui" over a local pair on Mesa: the picture from the control camera,
// a clipped view, the flash covering the world; picking and mouse-look from synthetic mouse
// events over the client's container; the reflection pass recorded; the mirror matrix.
#include "gameViewTestSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "gui/gameTSCtrl.h"
#include "gui/guiNoMouseCtrl.h"
#include "terrain/waterBlock.h"

#include <cmath>

namespace {

const ColorI Black(0, 0, 0, 255);
const ColorI Green(0, 255, 0, 255);

class PlayGuiTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        mBox = addBox(Box3F(Point3F(-1, 10, -1), Point3F(1, 11, 1)), ColorF(0, 1, 0, 1));
    }
    GameTSCtrl* makePlayGui(const RectI& bounds = RectI(0, 0, 320, 240)) {
        return static_cast<GameTSCtrl*>(makeView("PlayGui", "GameTSCtrl", bounds));
    }

    ColouredBox* mBox = nullptr;
};

} // namespace

TEST_F(PlayGuiTest, ShowsWhatTheControlObjectFacesAtTheCentre) {
    makePlayGui();
    const WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(160, 120), Green);
    EXPECT_EQ(pixels.at(10, 10), Black);
    EXPECT_GT(mBox->drawn, 0u);
}

TEST_F(PlayGuiTest, AViewHalfOffTheLeftShowsTheRightHalfOfThePicture) {
    GameTSCtrl* view = makePlayGui();
    const U32 whole = frame().countOf(Green, RectI(0, 0, 320, 240));
    ASSERT_GT(whole, 100u);
    view->resize(Point2I(-160, 0), Point2I(320, 240));
    const WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(2, 120), Green);
    EXPECT_EQ(pixels.at(40, 120), Black);
    EXPECT_NEAR(F32(pixels.countOf(Green, RectI(0, 0, 320, 240))), F32(whole) / 2.0f,
                F32(whole) * 0.05f);
}

TEST_F(PlayGuiTest, AFullDamageFlashLeavesOnlyTheFilter) {
    makePlayGui();
    eval("new GuiControlProfile(Solid) { opaque = true; fillColor = \"0 0 255 255\"; };"
         "new GuiControl(Badge) { profile = Solid; position = \"0 0\"; extent = \"20 20\"; };"
         "PlayGui.add(Badge);");
    EXPECT_EQ(frame().at(5, 5), ColorI(0, 0, 255, 255));
    mViewer->setDamageFlash(1.0f);
    exchange(2);
    ASSERT_EQ(mClient->damageFlash(), 1.0f);
    const WindowPixels pixels = frame();
    // The flash at its strongest, 0.76, over nothing: no world, no children.
    EXPECT_NEAR(pixels.at(160, 120).red, 194, 2);
    EXPECT_EQ(pixels.at(160, 120).green, 0);
    EXPECT_NEAR(pixels.at(5, 5).red, 194, 2);
    EXPECT_EQ(pixels.at(5, 5).blue, 0);
}

// ---- Picking and the mouse ------------------------------------------------------------------

namespace {

GuiEvent at(S32 x, S32 y) {
    GuiEvent event;
    event.mousePoint = Point2I(x, y);
    return event;
}

class PickTest : public PlayGuiTest {
protected:
    void SetUp() override {
        PlayGuiTest::SetUp();
        mRight = addBox(Box3F(Point3F(3, 10, -1), Point3F(5, 11, 1)), ColorF(1, 0, 0, 1));
        mView = makePlayGui();
        frame();
        eval("$log = \"\";"
             "function PlayGui::onMouseOver(%this, %id) { $log = $log @ \"over \" @ %id @ \";\"; }"
             "function PlayGui::onMouseDownObj(%this, %id, %p, %d) {"
             "  $log = $log @ \"down \" @ %id @ \"|\" @ %p @ \"|\" @ %d @ \";\"; }"
             "function PlayGui::onMouseUp(%this, %id, %p, %d) {"
             "  $log = $log @ \"up \" @ %id @ \"|\" @ %p @ \"|\" @ %d @ \";\"; }"
             "function PlayGui::onMouseDown(%this, %a, %b, %c) {"
             "  $log = $log @ \"mouseDown \" @ %a @ \"|\" @ %b @ \";\"; }"
             "function PlayGui::onRightMouseDown(%this, %id, %p) {"
             "  $log = $log @ \"right \" @ %id @ \"|\" @ %p @ \";\"; }"
             "function PlayGui::onRightMouseUp(%this, %id) {"
             "  $log = $log @ \"rightUp \" @ %id @ \";\"; }");
    }
    void TearDown() override {
        eval("$TSControl::objSelContinuous = 0; $firstPerson = \"\"; $platform = \"\";");
        PlayGuiTest::TearDown();
    }
    std::string takeLog() {
        const std::string log = eval("return $log;");
        eval("$log = \"\";");
        return log;
    }
    std::string id(SceneObject* object) { return std::to_string(object->getId()); }

    ColouredBox* mRight = nullptr;
    GameTSCtrl* mView = nullptr;
};

} // namespace

TEST_F(PickTest, HoverReportsEachObjectOnceAndLeavingAllOnce) {
    // Client-side boxes get ids as registered objects would.
    ASSERT_TRUE(mBox->addToSim());
    ASSERT_TRUE(mRight->addToSim());
    const std::string centre = id(mBox);
    const std::string right = id(mRight);
    mView->onMouseMove(at(160, 120));
    mView->onMouseMove(at(161, 121));
    EXPECT_EQ(takeLog(), "over " + centre + ";");
    mView->onMouseMove(at(224, 120));
    EXPECT_EQ(takeLog(), "over " + right + ";");
    mView->onMouseMove(at(20, 20));
    mView->onMouseMove(at(30, 20));
    EXPECT_EQ(takeLog(), "over 0;");
    EXPECT_EQ(mView->lastMousePoint(), Point2I(30, 20));

    eval("$TSControl::objSelContinuous = 1;");
    mView->onMouseMove(at(160, 120));
    mView->onMouseMove(at(160, 120));
    EXPECT_EQ(takeLog(), "over " + centre + ";over " + centre + ";");
    EXPECT_EQ(eval("return PlayGui.getMousePos();"), "160 120");
    mBox->removeFromSim();
    mRight->removeFromSim();
}

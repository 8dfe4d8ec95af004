// The self view over a local pair on Mesa: the camera in front of the own avatar looking
// back at it, mirrored; a tenth of the visible distance while it draws and the whole again
// for the main view's next frame; no picking; no reflection.
#include "gameViewTestSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "game/advancedCamera.h"
#include "game/playerData.h"
#include "gui/gameTSCtrl.h"
#include "gui/gameTSViewCtrl.h"
#include "guiTestColours.h"
#include "lighting/lightingPreferences.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "terrain/waterBlock.h"

#include <cmath>
#include <limits>

namespace {

// A box that notes the scene's settings each time it is drawn.
class NotingBox : public ColouredBox {
public:
    using ColouredBox::ColouredBox;
    // Draws as usual and then notes the settings in force at that moment. The three lists grow
    // together, so back() on each of them describes the same, latest draw.
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
        ColouredBox::renderImage(pass, image);
        distances.push_back(gClientSceneGraph->getVisibleDistance());
        selfView.push_back(gClientSceneGraph->isSelfViewRender());
        shadowDetail.push_back(gLightingPreferences.kvShadowDetailSize);
    }
    std::vector<F32> distances;
    std::vector<bool> selfView;
    std::vector<S32> shadowDetail;
};

// The avatar stands at y = 5 and the noting box lies behind it at y = -10, where only a camera
// looking back along -y can see it.
class SelfViewTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        PlayerData* data = new PlayerData;
        ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
        mAvatar = new TestAvatar;
        mAvatar->setDataBlock(data);
        ASSERT_TRUE(mAvatar->addToSim());
        // A client object in this test: out of the server's world, into the client's.
        mAvatar->removeFromWorld();
        mAvatar->placeBox(Point3F(0, 5, 0),
                          Box3F(Point3F(-0.5f, -0.5f, 0), Point3F(0.5f, 0.5f, 2)));
        // Placing the box sets the avatar's transform; the transform used for drawing is brought
        // into line separately.
        mAvatar->applyRenderTransform(mAvatar->getTransform());
        Container::clientContainer().linkObject(mAvatar);
        mClient->setPlayerObject(mAvatar);
        // Behind the avatar, seen by the self view: red on the world's +x side.
        mBehind = new NotingBox(Box3F(Point3F(1, -11, -2), Point3F(5, -10, 4)), ColorF(1, 0, 0, 1));
        placeInWorld(mBehind);
    }
    // The client drops the avatar before it is deleted, and the modifier goes back to 10 because
    // script variables are global.
    void TearDown() override {
        mClient->setPlayerObject(nullptr);
        mAvatar->removeFromWorld();
        mAvatar->deleteSelf();
        eval("$Settings::selfviewmodifier = 10;");
        GameViewTest::TearDown();
    }
    GameTSViewCtrl* makeSelfView() {
        return static_cast<GameTSViewCtrl*>(
            makeView("SelfView", "GameTSViewCtrl", RectI(0, 0, 320, 240)));
    }

    TestAvatar* mAvatar = nullptr;
    NotingBox* mBehind = nullptr;
};

} // namespace

TEST_F(SelfViewTest, TheCameraFacesTheAvatarFromTheFrontInAMirror) {
    GameTSViewCtrl* view = makeSelfView();
    // The camera sits 1.6 in front of the avatar and 1.3 up, and looks at a point 0.9 up.
    EXPECT_EQ(view->camera()->thirdPersonOffset(), Point3F(0, 1.6f, 1.3f));
    EXPECT_EQ(view->camera()->lookAtOffset(), Point3F(0, 0, 0.9f));
    EXPECT_EQ(view->camera()->mode(), AdvancedCamera::ThirdPersonMode);
    WindowPixels pixels = frame();
    // The picture is judged after 21 frames rather than on the first.
    for (U32 i = 0; i < 20; ++i) {
        pixels = frame();
    }
    EXPECT_EQ(view->camera()->playerObject(), mAvatar);
    EXPECT_EQ(view->camera()->targetObject(), mAvatar);
    // Looking back along -y the world's +x lies on the left; the mirror puts it right.
    EXPECT_GT(pixels.countOf(Red, RectI(170, 0, 150, 240)), 100u);
    // The box begins at x = 1, close to the middle of the picture, so columns 150 to 169 are left
    // out of both counts.
    EXPECT_EQ(pixels.countOf(Red, RectI(0, 0, 150, 240)), 0u);
}

TEST_F(SelfViewTest, ItDrawsWithATenthOfTheDistanceAndTheMainViewWithAllOfIt) {
    // Both views must share one canvas, so it is built by hand. SelfView is added first and so
    // drawn first, which makes the main view follow it within the same frame and exposes any
    // setting left changed.
    mCanvas = makeCanvas(320, 240);
    eval("new GuiControl(Content);"
         "new GameTSViewCtrl(SelfView) { extent = \"320 240\"; };"
         "new GameTSCtrl(PlayGui) { extent = \"320 240\"; };"
         "Content.add(SelfView); Content.add(PlayGui);");
    mCanvas->setContent(static_cast<GuiControl*>(Sim::lookupObject("Content")));
    // The main view looks along +y: put a noting box ahead of it too.
    auto* ahead = new NotingBox(Box3F(Point3F(-1, 10, -1), Point3F(1, 11, 1)), ColorF(0, 1, 0, 1));
    placeInWorld(ahead);
    // A value other than the self view's own, so that both the change and its undoing can be seen.
    gLightingPreferences.kvShadowDetailSize = 3;
    const F32 visible = gClientSceneGraph->getVisibleDistance();
    const F32 fog = gClientSceneGraph->getFogDistance();
    for (U32 i = 0; i < 10; ++i) {
        frame();
    }
    ASSERT_FALSE(mBehind->distances.empty());
    // The modifier is 10 here, so the self view draws with a tenth of the distance.
    EXPECT_FLOAT_EQ(mBehind->distances.back(), visible / 10.0f);
    EXPECT_TRUE(mBehind->selfView.back());
    EXPECT_EQ(mBehind->shadowDetail.back(), GameTSViewCtrl::SelfViewShadowDetail);
    ASSERT_FALSE(ahead->distances.empty());
    EXPECT_FLOAT_EQ(ahead->distances.back(), visible);
    EXPECT_FALSE(ahead->selfView.back());
    EXPECT_EQ(ahead->shadowDetail.back(), 3);
    // Compared exactly, so the old value has to be put back as it was; dividing and multiplying
    // again could differ by rounding.
    EXPECT_EQ(gClientSceneGraph->getVisibleDistance(), visible);
    EXPECT_EQ(gClientSceneGraph->getFogDistance(), fog);
    EXPECT_EQ(gLightingPreferences.kvShadowDetailSize, 3);
    // The preference is global, so it must not stay at 3 for later tests.
    gLightingPreferences.kvShadowDetailSize = 0;
}

TEST_F(SelfViewTest, AModifierThatIsNoPositiveNumberCountsAsOne) {
    makeSelfView();
    struct Case {
        const char* value;
        F32 divisor;
    };
    // 0, -4 and NaN all give 1, which keeps the distance whole instead of dividing by zero or
    // turning it negative.
    const Case cases[] = {{"10", 10.0f}, {"2.5", 2.5f}, {"0", 1.0f}, {"-4", 1.0f}, {"nan", 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        eval(std::string("$Settings::selfviewmodifier = \"") + c.value + "\";");
        // The text "nan" need not convert to a NaN, so the value is also set directly as a float,
        // replacing what the script line stored.
        if (std::string(c.value) == "nan") {
            Con::setVariableFloat("$Settings::selfviewmodifier",
                                  std::numeric_limits<F32>::quiet_NaN());
        }
        EXPECT_EQ(GameTSViewCtrl::distanceDivisor(), c.divisor);
    }
}

TEST_F(SelfViewTest, ItNeverPicksAndARightPressAlwaysStartsMouseLook) {
    GameTSViewCtrl* view = makeSelfView();
    frame();
    eval("$log = \"\";"
         "function SelfView::onMouseOver(%this, %id) { $log = $log @ \"over \" @ %id @ \";\"; }"
         "function SelfView::onMouseDownObj(%this, %id, %p, %d) {"
         "  $log = $log @ \"down \" @ %id @ \"|\" @ %p @ \"|\" @ %d @ \";\"; }"
         "function SelfView::onRightMouseDown(%this, %id, %p) {"
         "  $log = $log @ \"right \" @ %id @ \"|\" @ %p @ \";\"; }");
    // A stale hovered id, as another view could leave in this shared static. The first move then
    // has a change to report, from 77 to 0; starting from 0 the log would hold no "over" entry.
    GuiTSCtrl::smObjSelLastMouseOver = 77;
    GuiEvent event;
    event.mousePoint = Point2I(160, 120);
    view->onMouseMove(event);
    view->onMouseMove(event);
    view->onMouseDown(event);
    view->onRightMouseDown(event);
    // The second move adds nothing. The points and the ray are zero because no ray is cast, even
    // though the mouse is at the centre of the picture, where the avatar stands.
    EXPECT_EQ(eval("return $log;"),
              "over 0;down 0|0 0 0|   0.000    0.000    0.000;right 0|0 0 0;");
    EXPECT_EQ(evalInt("return SelfView.getRMBDragThresh();"), 10);
    EXPECT_EQ(eval("return SelfView.getMousePos();"), "160 120");
}

TEST_F(SelfViewTest, TheWaterInTheSelfViewUsesNoReflection) {
    auto* water = new WaterBlock;
    water->setScale(Point3F(100, 100, 1));
    placeInWorld(water);
    makeSelfView();
    // Starts as true, so it turns false only if the probe really was drawn while reflections were
    // off. A probe that never came into view would fail the test.
    bool duringPass = true;
    struct Probe : NotingBox {
        using NotingBox::NotingBox;
        bool* seen = nullptr;
        void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
            *seen = WaterBlock::smDynamicReflections;
        }
    };
    auto* probe = new Probe(Box3F(Point3F(-5, -11, -2), Point3F(5, -10, 4)), ColorF(1, 1, 1, 1));
    // The probe writes through this pointer on each draw, so it is set before the probe enters the
    // world.
    probe->seen = &duringPass;
    placeInWorld(probe);
    for (U32 i = 0; i < 5; ++i) {
        frame();
    }
    EXPECT_FALSE(duringPass);
    // The self view switches the flag off only for its own drawing; the main view needs it on
    // again.
    EXPECT_TRUE(WaterBlock::smDynamicReflections);
    // The self view's camera is under the surface; only the world view clears the flag.
    WaterBlock::smCameraInLiquid = false;
}

// The world view "PlayGui" over a local pair on Mesa: the picture from the control camera,
// a clipped view, the flash covering the world; picking and mouse-look from synthetic mouse
// events over the client's container; the reflection pass recorded; the mirror matrix.
#include "gameViewTestSupport.h"
#include "guiTestColours.h"
#include "terrain/waterReflection.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "game/playerData.h"
#include "math/mathBackend.h"
#include "gui/gameTSCtrl.h"
#include "sim/container.h"
#include "gui/guiNoMouseCtrl.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/waterBlock.h"

#include <cmath>

namespace {

// The fixture keeps one green box in front of the control camera and leaves the view to the
// individual test, so that a test can pick its own bounds.
class PlayGuiTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        // The box spans x and z from -1 to 1 with its near face at y = 10, straight along the view
        // direction. It covers the middle of the picture and leaves the corners black.
        mBox = addBox(Box3F(Point3F(-1, 10, -1), Point3F(1, 11, 1)), ColorF(0, 1, 0, 1));
    }
    // The profile has a global script name, so isObject lets a second call reuse it. The name
    // "PlayGui" matters: the script handlers and the water reflection both go by it.
    GameTSCtrl* makePlayGui(const RectI& bounds = RectI(0, 0, 320, 240)) {
        eval("if (!isObject(GameTSProfile))"
             "  new GuiControlProfile(GameTSProfile) { canKeyFocus = true; };");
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
    // Without this guard an empty picture would pass the halving check below, since 0 is half of
    // 0.
    ASSERT_GT(whole, 100u);
    // Moving the view 160 pixels left puts column 160 of its picture at window column 0. Window
    // column 2 then shows column 162, still on the box, and window column 40 shows column 200,
    // beyond its right edge.
    view->resize(Point2I(-160, 0), Point2I(320, 240));
    const WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(2, 120), Green);
    EXPECT_EQ(pixels.at(40, 120), Black);
    // Five percent of the whole count leaves room for the pixel columns at the cut, which need not
    // split evenly.
    EXPECT_NEAR(F32(pixels.countOf(Green, RectI(0, 0, 320, 240))), F32(whole) / 2.0f,
                F32(whole) * 0.05f);
}

TEST_F(PlayGuiTest, AFullDamageFlashLeavesOnlyTheFilter) {
    makePlayGui();
    // The badge is an opaque blue child in the view's corner. Seeing its colour first proves that
    // it does get drawn, so its absence under the flash means something.
    eval("new GuiControlProfile(Solid) { opaque = true; fillColor = \"0 0 255 255\"; };"
         "new GuiControl(Badge) { profile = Solid; position = \"0 0\"; extent = \"20 20\"; };"
         "PlayGui.add(Badge);");
    EXPECT_EQ(frame().at(5, 5), ColorI(0, 0, 255, 255));
    mViewer->setDamageFlash(1.0f);
    // The flash is set on mViewer and reaches mClient only through the exchange. The assertion
    // below stops the test if the value has not arrived, as the colours would then say nothing.
    exchange(2);
    ASSERT_EQ(mClient->damageFlash(), 1.0f);
    const WindowPixels pixels = frame();
    // The flash at its strongest, 0.76, over nothing: no world, no children.
    EXPECT_NEAR(pixels.at(160, 120).red, 194, 2);
    // Red is 0.76 * 255 = 193.8, hence 194. Zero green shows that the box was not drawn: blended
    // under the flash it would leave about 0.24 * 255 = 61.
    EXPECT_EQ(pixels.at(160, 120).green, 0);
    EXPECT_NEAR(pixels.at(5, 5).red, 194, 2);
    // The same argument for the child: a blue badge under the flash would leave about 61 here.
    EXPECT_EQ(pixels.at(5, 5).blue, 0);
}

// ---- Picking and the mouse ------------------------------------------------------------------

namespace {

// Builds an event that carries only a position; the other fields stay as GuiEvent's constructor
// leaves them.
GuiEvent at(S32 x, S32 y) {
    GuiEvent event;
    event.mousePoint = Point2I(x, y);
    return event;
}

// Adds a second box to the right and script handlers that append what the view reports to $log.
// The tests send events straight to mView and compare the text.
class PickTest : public PlayGuiTest {
protected:
    void SetUp() override {
        PlayGuiTest::SetUp();
        mRight = addBox(Box3F(Point3F(3, 10, -1), Point3F(5, 11, 1)), ColorF(1, 0, 0, 1));
        mView = makePlayGui();
        frame();
        // Entries end in ";" and their arguments are split by "|", so one string shows order,
        // count and values at once. onMouseDown takes three arguments but logs two.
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
    // The script variables are global and would carry over into later tests, so they are reset
    // while the fixture can still evaluate script.
    void TearDown() override {
        // "firstPerson" back to its default, so later views are first-person again.
        eval("$TSControl::objSelContinuous = 0; $firstPerson = \"1\"; $platform = \"\";");
        PlayGuiTest::TearDown();
    }
    // Reads and empties the log in one go, so an expectation covers just the events since the
    // previous call. Some tests call it only to drop entries they do not care about.
    std::string takeLog() {
        const std::string log = eval("return $log;");
        eval("$log = \"\";");
        return log;
    }
    // The id as decimal text, the form in which the handlers append %id.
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
    // A pixel further is still the same box, so this second move must add nothing to the log.
    mView->onMouseMove(at(161, 121));
    EXPECT_EQ(takeLog(), "over " + centre + ";");
    mView->onMouseMove(at(224, 120));
    EXPECT_EQ(takeLog(), "over " + right + ";");
    // Empty sky counts as id 0. Going from an object to nothing is one change, and the second move
    // over sky is none.
    mView->onMouseMove(at(20, 20));
    mView->onMouseMove(at(30, 20));
    EXPECT_EQ(takeLog(), "over 0;");
    // The mouse point follows the last move even though that move called no handler.
    EXPECT_EQ(mView->lastMousePoint(), Point2I(30, 20));

    // In continuous mode a move reports its object even if neither the object nor the point has
    // changed.
    eval("$TSControl::objSelContinuous = 1;");
    mView->onMouseMove(at(160, 120));
    mView->onMouseMove(at(160, 120));
    EXPECT_EQ(takeLog(), "over " + centre + ";over " + centre + ";");
    EXPECT_EQ(eval("return PlayGui.getMousePos();"), "160 120");
    // Undoes the addToSim above, so the fixture gets the boxes back unregistered, as it made them.
    mBox->removeFromSim();
    mRight->removeFromSim();
}

TEST_F(PickTest, ClicksReportTheHoveredIdWithTheirOwnHitAndRay) {
    ASSERT_TRUE(mBox->addToSim());
    ASSERT_TRUE(mRight->addToSim());
    // Hovering mRight and then clicking on mBox makes the two sources differ, so the log shows
    // which value came from where.
    mView->onMouseMove(at(224, 120));
    takeLog();
    // The id is the hovered one; the point is the click's hit in the hit object's space.
    mView->onMouseDown(at(160, 120));
    // The centre pixel looks along +y, the unit vector (0, 1, 0). The components are printed eight
    // characters wide with three decimals and joined by a space, which accounts for the leading
    // blanks.
    const std::string ray = "   0.000    1.000    0.000";
    // The id belongs to mRight, while the point (0, 10, 0) lies on the near face of mBox.
    EXPECT_EQ(takeLog(), "down " + id(mRight) + "|   0.000   10.000    0.000|" + ray + ";");
    EXPECT_TRUE(mView->lastPickHit());
    // The release meets nothing, so it reports id 0 and the point "0 0 0" in its short form,
    // although mRight was hovered at the press.
    mView->onMouseUp(at(20, 120));
    const std::string log = takeLog();
    // The first 14 characters end at the minus sign of the ray's x, which is negative because the
    // point is left of the centre. Its digits are left unchecked.
    EXPECT_EQ(log.substr(0, 14), "up 0|0 0 0|  -");
    EXPECT_FALSE(mView->lastPickHit());
    EXPECT_EQ(eval("return PlayGui.getLastRayCastTextureName();"), "");
    mBox->removeFromSim();
    mRight->removeFromSim();
}

TEST_F(PickTest, ARightPressOnSkyStartsMouseLookAndADragPastTheThresholdAgain) {
    // The press on sky calls the handler at once with id 0, but mouse-look is not active until a
    // drag has gone far enough.
    mView->onRightMouseDown(at(20, 20));
    EXPECT_EQ(takeLog(), "right 0|0 0 0;");
    EXPECT_TRUE(mView->isFirstResponder());
    EXPECT_FALSE(mView->isMouseLookActive());
    // The distance is measured from the press and compared squared: 6 * 6 + 6 * 6 = 72.
    mView->onRightMouseDragged(at(26, 26)); // 72 < 100
    EXPECT_EQ(takeLog(), "");
    // 10 * 10 + 0 = 100 equals the threshold, so reaching it is enough. The handler is called a
    // second time here.
    mView->onRightMouseDragged(at(30, 20)); // 100
    EXPECT_EQ(takeLog(), "right 0|0 0 0;");
    EXPECT_TRUE(mView->isMouseLookActive());
    // With mouse-look already active, a longer drag must not call the handler again.
    mView->onRightMouseDragged(at(60, 20));
    EXPECT_EQ(takeLog(), "");
    mView->onRightMouseUp(at(60, 20));
    EXPECT_EQ(takeLog(), "rightUp 0;");
    EXPECT_FALSE(mView->isMouseLookActive());

    // On an object: its hit, no mouse-look; the release names the hovered object.
    ASSERT_TRUE(mBox->addToSim());
    // The move comes first because the release reports the hovered id; without it that id would
    // still be that of the sky.
    mView->onMouseMove(at(160, 120));
    takeLog();
    mView->onRightMouseDown(at(160, 120));
    EXPECT_EQ(takeLog(), "right " + id(mBox) + "|   0.000   10.000    0.000;");
    mView->onRightMouseUp(at(160, 120));
    EXPECT_EQ(takeLog(), "rightUp " + id(mBox) + ";");
    mBox->removeFromSim();
}

TEST_F(PickTest, LeftDragsStartMouseLookOnlyOnMacos) {
    struct Case {
        const char* platform;
        const char* log;
        bool lookActive;
    };
    // On Linux both drags arrive as onMouseDown with the window point as second argument. On macOS
    // the same two drags give a single entry with "0 0 0" and leave mouse-look active.
    const Case cases[] = {
        {"linux", "mouseDown 0|20 25;mouseDown 0|40 25;", false},
        {"MacOS", "mouseDown 0|0 0 0;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        eval(std::string("$platform = \"") + c.platform + "\";");
        mView->onMouseDown(at(20, 20));
        // Drops the entry of the press itself, so that only the drags are compared.
        takeLog();
        mView->onMouseDragged(at(20, 25));
        mView->onMouseDragged(at(40, 25));
        EXPECT_EQ(takeLog(), c.log);
        EXPECT_EQ(mView->isMouseLookActive(), c.lookActive);
        // The release ends mouse-look, so the next platform starts from the same state.
        mView->onMouseUp(at(40, 25));
        takeLog();
        EXPECT_FALSE(mView->isMouseLookActive());
    }
}

TEST_F(PickTest, SnapToggleStopsPickingUntilCalledAgain) {
    ASSERT_TRUE(mBox->addToSim());
    eval("snapToggle();");
    mView->onMouseMove(at(160, 120));
    EXPECT_EQ(takeLog(), "");
    eval("snapToggle();");
    // The same point as before the second toggle. It is reported now only because the suppressed
    // move did not record the box as hovered; otherwise this would count as no change.
    mView->onMouseMove(at(160, 120));
    EXPECT_EQ(takeLog(), "over " + id(mBox) + ";");
    mBox->removeFromSim();
}

TEST_F(PickTest, InFirstPersonTheOwnAvatarIsNeverPicked) {
    PlayerData* data = new PlayerData;
    // The data block gets its id before it is added to the simulation, and the avatar takes the
    // block before it is added itself.
    ASSERT_TRUE(data->assignDataBlockId() && data->addToSim());
    TestAvatar* avatar = new TestAvatar;
    avatar->setDataBlock(data);
    avatar->setTypeMask(PlayerObjectType);
    ASSERT_TRUE(avatar->addToSim());
    // The avatar's box reaches from y = 4.5 to 5.5, between the camera and mBox at y = 10, so a
    // ray through the centre meets the avatar first unless it is left out.
    avatar->placeBox(Point3F(0, 5, 0),
                     Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    // A client object in this test: out of the server's world, into the client's.
    avatar->removeFromWorld();
    Container::clientContainer().linkObject(avatar);
    mClient->setPlayerObject(avatar);
    ASSERT_TRUE(mBox->addToSim());

    eval("$firstPerson = \"1\";");
    mView->onMouseMove(at(160, 120));
    EXPECT_EQ(takeLog(), "over " + id(mBox) + ";");
    // Picking must leave the avatar's collision switched on again; a count above 0 would mean a
    // disable without its matching enable.
    EXPECT_EQ(avatar->collisionOffCount(), 0u);
    // Out of first person the avatar is a target like others, and being nearer it hides mBox.
    eval("$firstPerson = \"0\";");
    mView->onMouseMove(at(160, 120));
    EXPECT_EQ(takeLog(), "over " + id(avatar) + ";");
    // Picked through a box of half its width (17 pixels wide unscaled, 8 scaled), and its
    // scale is back afterwards.
    mView->onMouseMove(at(173, 120));
    // Column 173 is 13 pixels from the centre: inside the unscaled 17, outside the scaled 8. The
    // ray therefore passes the avatar and meets mBox behind it.
    EXPECT_EQ(takeLog(), "over " + id(mBox) + ";");
    EXPECT_EQ(avatar->getScale(), Point3F(1, 1, 1));

    // The client and the container let go of the avatar before it is deleted, so neither is left
    // with a dangling pointer.
    mClient->setPlayerObject(nullptr);
    Container::clientContainer().unlinkObject(avatar);
    avatar->deleteSelf();
    mBox->removeFromSim();
}

TEST_F(PickTest, TheDragThresholdIsStoredSquared) {
    struct Case {
        const char* argument;
        S32 answer;
    };
    // The getter gives the root of the stored square: -7 becomes 49 and comes back as 7. 50000
    // squared is 2.5 billion, more than an S32 holds; held at 2147483647 its root is 46340. Text
    // that is no number counts as 0.
    const Case cases[] = {{"-7", 7}, {"10", 10}, {"50000", 46340}, {"abc", 0}};
    EXPECT_EQ(evalInt("return PlayGui.getRMBDragThresh();"), 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        eval(std::string("PlayGui.setRMBDragThresh(\"") + c.argument + "\");");
        EXPECT_EQ(evalInt("return PlayGui.getRMBDragThresh();"), c.answer);
    }
}

TEST_F(PickTest, AClickPassesThroughANoMouseContainer) {
    // Over is added last and so lies on top of Under, and the point (20, 20) is inside both and
    // inside OverChild too. The click has three candidates, and only Under may get it.
    eval("new GuiControl(Under) { position = \"0 0\"; extent = \"100 100\"; };"
         "new GuiNoMouseCtrl(Over) { position = \"0 0\"; extent = \"100 100\"; };"
         "new GuiControl(OverChild) { position = \"10 10\"; extent = \"50 50\"; };"
         "Over.add(OverChild); Content.add(Under); Content.add(Over);"
         "function Under::onMouseDown(%this) { $log = $log @ \"under;\"; }"
         "function OverChild::onMouseDown(%this) { $log = $log @ \"child;\"; }");
    // The click goes through the canvas, because choosing the control under the mouse is what is
    // tested here.
    mCanvas->rootMouseDown(at(20, 20));
    mCanvas->rootMouseUp(at(20, 20));
    EXPECT_EQ(takeLog(), "under;");
}

// ---- The reflection pass ---------------------------------------------------------------------

namespace {

// A child control counting its draws.
class CountingCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(CountingCtrl, GuiControl);
    // Does not call the base class, so the control counts its draws and paints nothing.
    void render(const Point2I& offset, const RectI& updateRect) override { ++draws; }
    U32 draws = 0;
};
IMPLEMENT_CONOBJECT(CountingCtrl);

// The clip planes set, the face-culling modes in order and the texture copies, while alive.
struct ReflectionCalls {
    struct Copy {
        S32 x, y, width, height;
    };
    std::vector<std::vector<F64>> planes;
    std::vector<GLenum> cullModes;
    std::vector<Copy> copies;

    // The GL entries are plain function pointers with no room for an object, so the static hooks
    // find the recorder here. Returning a reference lets the constructor and destructor set it.
    // Only one recorder may be alive at a time.
    static ReflectionCalls*& current() {
        static ReflectionCalls* calls = nullptr;
        return calls;
    }
    static void clipPlane(GLenum plane, const GLdouble* equation) {
        current()->planes.push_back({equation[0], equation[1], equation[2], equation[3]});
        // Forwards through driverPointer, since activePointer now leads back to this hook and
        // would recurse without end.
        gGLEntries.glClipPlane.driverPointer(plane, equation);
    }
    static void cullFace(GLenum mode) {
        current()->cullModes.push_back(mode);
        gGLEntries.glCullFace.driverPointer(mode);
    }
    static void copyTexSubImage(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x,
                                GLint y, GLsizei width, GLsizei height) {
        // Keeps the source rectangle in the window; the offsets into the texture are passed on but
        // not recorded.
        current()->copies.push_back({x, y, width, height});
        gGLEntries.glCopyTexSubImage2D.driverPointer(target, level, xOffset, yOffset, x, y, width,
                                                     height);
    }

    ReflectionCalls() {
        // Set before the hooks go in, because they use it without a null check.
        current() = this;
        gGLEntries.glClipPlane.activePointer = clipPlane;
        gGLEntries.glCullFace.activePointer = cullFace;
        gGLEntries.glCopyTexSubImage2D.activePointer = copyTexSubImage;
    }
    ~ReflectionCalls() {
        // The hooks come out before current() is cleared, for the same reason in reverse.
        gGLEntries.glClipPlane.activePointer = gGLEntries.glClipPlane.driverPointer;
        gGLEntries.glCullFace.activePointer = gGLEntries.glCullFace.driverPointer;
        gGLEntries.glCopyTexSubImage2D.activePointer = gGLEntries.glCopyTexSubImage2D.driverPointer;
        current() = nullptr;
    }
};

class ReflectionTest : public PlayGuiTest {
protected:
    void SetUp() override {
        PlayGuiTest::SetUp();
        // The surface at z = -1 under everything.
        auto* water = new WaterBlock;
        Matrix44F transform;
        transform.setColumn(3, Point3F(-50, -50, -2));
        // The block starts at z = -2 and is scaled to a height of 1, which puts its surface at -1.
        water->setTransform(transform);
        water->setScale(Point3F(100, 100, 1));
        placeInWorld(water);
        // An offset origin and unequal sides make a mix-up of x and y, or of width and height,
        // show in the copied rectangle.
        mView = makePlayGui(RectI(10, 20, 200, 100));
        mKid = static_cast<CountingCtrl*>(makeControl("Kid", "CountingCtrl"));
        mView->addObject(mKid);
    }
    void TearDown() override {
        // Both flags are static and shared by later tests, so they go back to their defaults here.
        WaterBlock::smCameraInLiquid = false;
        WaterBlock::smDynamicReflections = true;
        PlayGuiTest::TearDown();
    }

    GameTSCtrl* mView = nullptr;
    CountingCtrl* mKid = nullptr;
};

} // namespace

TEST_F(ReflectionTest, TheMirroredPassClipsCullsFrontFacesAndCopiesTheDrawnRegion) {
    ReflectionCalls calls;
    frame();
    ASSERT_EQ(calls.planes.size(), 1u);
    // A clip plane keeps points where z + 1.5 >= 0, that is z >= -1.5, half a unit below the
    // surface at -1.
    EXPECT_EQ(calls.planes[0], (std::vector<F64>{0, 0, 1, 1.5}));
    ASSERT_FALSE(calls.cullModes.empty());
    // Mirroring turns the winding of the triangles round, so the front faces are culled in that
    // pass. The last recorded mode shows the usual culling restored.
    EXPECT_EQ(calls.cullModes.front(), GLenum(GL_FRONT));
    EXPECT_EQ(calls.cullModes.back(), GLenum(GL_BACK));
    ASSERT_EQ(calls.copies.size(), 1u);
    // Rows counted from the window's bottom: 240 - 20 - 100.
    EXPECT_EQ(calls.copies[0].x, 10);
    EXPECT_EQ(calls.copies[0].y, 120);
    EXPECT_EQ(calls.copies[0].width, 200);
    EXPECT_EQ(calls.copies[0].height, 100);
    // The world is drawn twice in a frame but the child once: children are no part of the mirrored
    // pass.
    EXPECT_EQ(mKid->draws, 1u);
    const TextureEntry* texture = mView->reflectionTexture().getEntry();
    ASSERT_NE(texture, nullptr);
    // The entry reports the drawn region's width, although the texture itself is larger.
    EXPECT_EQ(texture->bitmapWidth, 200u);

    // Made again only when the region's size changes.
    frame();
    EXPECT_EQ(mView->reflectionTexture().getEntry(), texture);
    EXPECT_EQ(mKid->draws, 2u);
    mView->resize(Point2I(10, 20), Point2I(150, 100));
    frame();
    ASSERT_NE(mView->reflectionTexture().getEntry(), nullptr);
    EXPECT_EQ(mView->reflectionTexture().getEntry()->bitmapWidth, 150u);
    EXPECT_EQ(calls.copies.back().width, 150);
}

TEST_F(ReflectionTest, TheWatersShaderIsOfferedTheViewsReflectionAndThePartItFills) {
    // Registers the source before a frame is drawn, so the first query can show that a view
    // without a reflection offers none.
    GameTSCtrl::offerWaterReflections();
    WaterReflection reflection;
    EXPECT_FALSE(WaterReflections::current(reflection)) << "nothing drawn yet";
    frame();
    ASSERT_TRUE(WaterReflections::current(reflection));
    EXPECT_EQ(reflection.glName, mView->reflectionTexture().getEntry()->glName);
    // The drawn region is 200 x 100, its texture 256 x 128.
    EXPECT_FLOAT_EQ(reflection.widthRatio, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(reflection.heightRatio, 100.0f / 128.0f);
    // Only the view named PlayGui offers it.
    mView->setObjectName("OtherView");
    EXPECT_FALSE(WaterReflections::current(reflection));
    mView->setObjectName("PlayGui");
    // The installed source is global and would outlast this test's view.
    WaterReflections::install(nullptr);
}

TEST_F(ReflectionTest, UnderWaterTheReflectionKeepsWhatLiesBelowTheSurface) {
    // Stands in for the liquid renderer, which reports the camera under its surface while the
    // world is drawn.
    struct LiquidReport : ColouredBox {
        using ColouredBox::ColouredBox;
        // Overrides the drawing completely: it only sets the flag.
        void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
            WaterBlock::smCameraInLiquid = true;
        }
    };
    placeInWorld(new LiquidReport(Box3F(Point3F(-1, 5, -1), Point3F(1, 6, 1)), ColorF()));
    frame(); // the normal pass learns that the camera is under water
    // Created after the first frame, so it records only the pass made with the flag already set.
    ReflectionCalls calls;
    frame();
    ASSERT_EQ(calls.planes.size(), 1u);
    // Keeps -z - 0.5 >= 0, that is z <= -0.5: the side below the surface, again with half a unit
    // to spare.
    EXPECT_EQ(calls.planes[0], (std::vector<F64>{0, 0, -1, -0.5}));
}

TEST_F(ReflectionTest, TheSceneKnowsWhileTheReflectionIsDrawnIntoItsTexture) {
    // Notes the scene's texture-pass flag each time it is drawn.
    struct PassReport : ColouredBox {
        using ColouredBox::ColouredBox;
        void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override {
            texturePasses.push_back(gClientSceneGraph->isTexturePass());
        }
        std::vector<bool> texturePasses;
    };
    auto* report = new PassReport(Box3F(Point3F(-1, 5, -1), Point3F(1, 6, 1)), ColorF());
    placeInWorld(report);
    frame();
    // Two draws in one frame: the mirrored pass into the texture first, then the normal one, which
    // needs that texture.
    EXPECT_EQ(report->texturePasses, (std::vector<bool>{true, false}));
    EXPECT_FALSE(gClientSceneGraph->isTexturePass());

    WaterBlock::smDynamicReflections = false;
    report->texturePasses.clear();
    frame();
    // With the reflection off, the normal draw is the only one left.
    EXPECT_EQ(report->texturePasses, std::vector<bool>{false});
}

TEST_F(ReflectionTest, WithoutDynamicReflectionsThereIsNoMirroredPass) {
    WaterBlock::smDynamicReflections = false;
    ReflectionCalls calls;
    frame();
    EXPECT_TRUE(calls.planes.empty());
    EXPECT_TRUE(calls.copies.empty());
    // The texture is made by the mirrored pass, so without one it does not exist at all.
    EXPECT_TRUE(mView->reflectionTexture().isNull());
}

TEST(ReflectMatrix, MirroringTwiceGivesTheTransformBack) {
    struct Case {
        Point3F normal;
        F32 distance;
    };
    // A plane is the set of points p with normal . p + distance = 0. The normals have length 1,
    // the slanted one too: 0.36 + 0.64 = 1. Otherwise mirroring twice would not be the identity.
    const Case cases[] = {
        {Point3F(0, 0, 1), 0.0f},       {Point3F(0, 0, 1), 1.0f},   {Point3F(0, 0, -1), -3.5f},
        {Point3F(0.6f, 0, 0.8f), 2.0f}, {Point3F(0, 1, 0), -10.0f},
    };
    Matrix44F transform;
    MathBackend::eulerToMatrix(Point3F(0.3f, -0.2f, 1.1f), transform);
    transform.setColumn(3, Point3F(1, 2, 5));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.z << " " << c.distance);
        const Matrix44F twice = GameTSCtrl::reflectMatrix(
            GameTSCtrl::reflectMatrix(transform, c.normal, c.distance), c.normal, c.distance);
        // Compares all 16 elements, so rotation and position are both checked, with a tolerance
        // for rounding.
        for (U32 i = 0; i < 16; ++i) {
            EXPECT_NEAR(twice.m[i], transform.m[i], 1e-5f) << i;
        }
    }
    // A camera 6 units above the plane z = -1 is seen from 6 units below it.
    const Matrix44F mirrored = GameTSCtrl::reflectMatrix(transform, Point3F(0, 0, 1), 1.0f);
    // Element (2, 3) is the z of the position. The camera is at z = 5, so 6 above the plane, and
    // its image is at -1 - 6 = -7.
    EXPECT_NEAR(mirrored(2, 3), -7.0f, 1e-5f);
}

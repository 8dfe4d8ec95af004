// GuiDragNZoomCtrl and GuiControlListPopUp: panning by drags and arrow keys with and without
// covering the parent, zooming by Page keys, wheel, right drags and script about their
// anchors, the parent's extent as the least size, centring on a held descendant; and the
// pop-up's list of control classes.
#include "canvasInput.h"
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiControlListPopUp.h"
#include "gui/guiDragNZoomCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <cmath>
#include <set>
#include <string>

namespace {

// On a canvas large enough for long drags, a 400 x 300 viewport at (600, 500) holding an 800 x 600 pan-and-zoom control at (0, 0).
class DragNZoomTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        // The longest drags start at (800, 700) and end at (1700, 1400) or (770, 0), all still on
        // this canvas.
        mCanvas = makeCanvas(2000, 1600);
        // canKeyFocus is there for the key tests, which make the control first responder.
        // Covering, the 1.05 zoom factor and the height cap are left at their defaults, and
        // several tests rely on those values.
        eval("new GuiControlProfile(PanLook) { canKeyFocus = true; };"
             "new GuiControl(Holder) { extent = \"2000 1600\"; };"
             "new GuiControl(Port) { position = \"600 500\"; extent = \"400 300\"; };"
             "new GuiDragNZoomCtrl(Pan) { profile = PanLook; extent = \"800 600\"; };"
             "new GuiControl(Spot) { position = \"600 400\"; extent = \"100 100\"; };"
             "Holder.add(Port); Port.add(Pan); Pan.add(Spot);");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
        mPan = dynamic_cast<GuiDragNZoomCtrl*>(Sim::lookupObject("Pan"));
        mPort = dynamic_cast<GuiControl*>(Sim::lookupObject("Port"));
    }
    // Draws one frame at once; the centring test needs this, since centring is applied by a frame
    // and not by the script call.
    void frame() {
        clearWindow();
        mCanvas->renderScreen(false);
    }
    // A left or right drag inside the viewport by (dx, dy), in one move.
    void drag(S32 dx, S32 dy, U16 button = 0) {
        CanvasInput input(mCanvas);
        // This is (200, 200) inside the viewport, which lies on the pan control itself and clear
        // of Spot at the positions the tests drag from.
        input.moveTo(800, 700);
        input.press(button);
        input.moveTo(800 + dx, 700 + dy);
        input.release(button);
    }
    // The viewport's centre in the control's own coordinates.
    Point2F portCenterLocal() const {
        // (200, 150) is half of the viewport's 400 x 300. With the control at (-200, -150) the
        // result is (400, 300).
        const Point2I p = mPan->toLocalPoint(mPort->toCanvasPoint(Point2I(200, 150)));
        return Point2F(F32(p.x), F32(p.y));
    }

    GuiCanvas* mCanvas = nullptr;
    GuiDragNZoomCtrl* mPan = nullptr;
    GuiControl* mPort = nullptr;
};

} // namespace

TEST_F(DragNZoomTest, LeftDragsPanAndCoveringThePortPushesTheControlBack) {
    // An 800 x 600 control covers the 400 x 300 port only with x from -400 to 0 and y from -300 to
    // 0. So a drag of -500 stops at -400 and one of -700 down at -300, while without covering the
    // position is simply the drag.
    struct Case {
        bool cover;
        S32 dx, dy;
        Point2I position;
    };
    const Case cases[] = {
        {true, 100, 0, Point2I(0, 0)},      {true, -500, 0, Point2I(-400, 0)},
        {true, -150, -80, Point2I(-150, -80)}, {true, -30, -700, Point2I(-30, -300)},
        {false, 100, 0, Point2I(100, 0)},   {false, -500, 0, Point2I(-500, 0)},
        {false, 900, 700, Point2I(900, 700)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cover << " " << c.dx << " " << c.dy);
        // Each case starts from the origin again, so the expected position does not depend on the
        // case before.
        mPan->movePositionQuiet(Point2I(0, 0));
        eval(std::string("Pan.noSmallerThanParent = ") + (c.cover ? "1;" : "0;"));
        drag(c.dx, c.dy);
        EXPECT_EQ(mPan->getPosition(), c.position);
        // A capture left behind after the release would send the next drag's events to the wrong
        // place.
        EXPECT_FALSE(mPan->isMouseCaptured());
    }
    // Covering is still off from the last case, so only canDrag can keep the control from reaching
    // (-60, -60).
    eval("Pan.canDrag = 0;");
    mPan->movePositionQuiet(Point2I(-10, -10));
    drag(-50, -50);
    EXPECT_EQ(mPan->getPosition(), Point2I(-10, -10));
}

TEST_F(DragNZoomTest, PageKeysZoomAboutThePortCentreUnlessTheStepIsTooSmall) {
    // scale is the expected ratio of new to old size: Page Up at 1.05 makes the height 630, Page
    // Down about 571. A factor of 1.005 is too small a step and leaves 600.
    struct Case {
        const char* factor;
        U16 key;
        F32 scale;
    };
    const Case cases[] = {
        {"1.05", InputEvent::KeyPageUp, 1.05f},
        {"1.05", InputEvent::KeyPageDown, 1.0f / 1.05f},
        {"1.005", InputEvent::KeyPageUp, 1.0f},
        {"1.005", InputEvent::KeyPageDown, 1.0f},
        // A factor of 0 is taken as 1.
        {"0", InputEvent::KeyPageUp, 1.0f},
    };
    // With covering off nothing pushes the control back, so the position shows the zoom's anchor
    // alone.
    eval("Pan.noSmallerThanParent = 0;");
    mPan->makeFirstResponder(true);
    CanvasInput input(mCanvas);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.key);
        // Puts the content point (400, 300) under the port's centre; after a zoom by 1.05 the
        // point there should be about (420, 315).
        mPan->resize(Point2I(-200, -150), Point2I(800, 600));
        eval(std::string("Pan.zoomFactor = ") + c.factor + ";");
        const Point2F before = portCenterLocal();
        // The key counts as handled even in the cases where the size does not change.
        EXPECT_TRUE(input.key(c.key));
        EXPECT_NEAR(mPan->getExtent().y, 600.0f * c.scale, 0.5f);
        EXPECT_NEAR(mPan->getExtent().x, 800.0f * c.scale, 1.5f);
        // The content under the port's centre stays there.
        const Point2F after = portCenterLocal();
        EXPECT_NEAR(after.x, before.x * c.scale, 1.5f);
        EXPECT_NEAR(after.y, before.y * c.scale, 1.5f);
    }
    // The last case wrote 0, so this shows that the field itself was corrected and not just the
    // value used for the zoom.
    EXPECT_EQ(eval("return Pan.zoomFactor;"), "1");
    EXPECT_FALSE(input.key(InputEvent::KeyHome));
}

TEST_F(DragNZoomTest, HeldArrowKeysPanTwoPixelsPerEventAndOppositeKeysCancel) {
    // Left moves the control to a positive x, which covering would pull straight back to 0.
    eval("Pan.noSmallerThanParent = 0;");
    mPan->makeFirstResponder(true);
    CanvasInput input(mCanvas);
    input.keyMake(InputEvent::KeyLeft);
    input.keyMake(InputEvent::KeyLeft); // a repeat
    EXPECT_EQ(mPan->getPosition(), Point2I(4, 0));
    // With both keys held the steps of +2 and -2 cancel, so x stays at 4.
    input.keyMake(InputEvent::KeyRight);
    EXPECT_EQ(mPan->getPosition(), Point2I(4, 0));
    // Releasing Left moves nothing but leaves Right held alone, and its next two events take x
    // from 4 to 0.
    input.keyBreak(InputEvent::KeyLeft);
    input.keyMake(InputEvent::KeyRight);
    input.keyMake(InputEvent::KeyRight);
    EXPECT_EQ(mPan->getPosition(), Point2I(0, 0));
    // A Page key pressed while an arrow is held pans too.
    eval("Pan.zoomFactor = 1.005;");
    // Right is still held, which gives the step to -2. The factor of 1.005 keeps the Page key from
    // zooming, so only the pan shows.
    input.keyMake(InputEvent::KeyPageUp);
    EXPECT_EQ(mPan->getPosition(), Point2I(-2, 0));
    input.keyBreak(InputEvent::KeyRight);
    input.keyMake(InputEvent::KeyUp);
    input.keyMake(InputEvent::KeyDown);
    input.keyBreak(InputEvent::KeyUp);
    input.keyBreak(InputEvent::KeyDown);
    EXPECT_EQ(mPan->getPosition(), Point2I(-2, 2));
    // Held steps are applied only on a key-down, never by frames; covering pulls back.
    frame();
    EXPECT_EQ(mPan->getPosition(), Point2I(-2, 2));
    eval("Pan.noSmallerThanParent = 1;");
    // The step takes y from 2 to 4, then covering pulls it to 0; x is already within its range and
    // stays at -2.
    input.key(InputEvent::KeyUp);
    EXPECT_EQ(mPan->getPosition(), Point2I(-2, 0));
    // Without canDrag the arrows are taken but pan nothing.
    eval("Pan.canDrag = 0;");
    EXPECT_TRUE(input.key(InputEvent::KeyRight));
    EXPECT_EQ(mPan->getPosition(), Point2I(-2, 0));
    // An inactive control takes every key and does nothing.
    eval("Pan.canDrag = 1;");
    mPan->setActive(false);
    GuiEvent left;
    left.keyCode = InputEvent::KeyLeft;
    // The handler is called directly, so the result is the control's own answer. Home shows the
    // difference, as an active control refuses that key.
    EXPECT_TRUE(mPan->onKeyDown(left));
    left.keyCode = InputEvent::KeyHome;
    EXPECT_TRUE(mPan->onKeyDown(left));
    EXPECT_EQ(mPan->getPosition(), Point2I(-2, 0));
}

TEST_F(DragNZoomTest, RightDragsZoomGentlyOnlyWithRmbZoom) {
    // height is the expected result from 600: 600 x 1.015 is 609 and 600 / 1.015 is about 591.
    // Moves of 10 down and 25 sideways give the same height, so the step does not grow with the
    // distance.
    struct Case {
        S32 dx, dy;
        bool rmbZoom;
        S32 height;
    };
    // g = (1.05 - 1) * 0.3 + 1 = 1.015: up zooms in, down or sideways out.
    const Case cases[] = {
        {0, -10, true, 609}, {0, 10, true, 591}, {25, 0, true, 591}, {0, -10, false, 600},
    };
    eval("Pan.noSmallerThanParent = 0;");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << " " << c.dy << " " << c.rmbZoom);
        // Undoes the zoom of the case before, since every expected height is counted from 600.
        mPan->resize(Point2I(-200, -150), Point2I(800, 600));
        eval(std::string("Pan.rmbZoom = ") + (c.rmbZoom ? "1;" : "0;"));
        drag(c.dx, c.dy, 1);
        EXPECT_EQ(mPan->getExtent().y, c.height);
        EXPECT_FALSE(mPan->isMouseCaptured());
    }
}

TEST_F(DragNZoomTest, TheWheelZoomsAboutThePointerAndIsRefusedWithoutCanZoom) {
    eval("Pan.noSmallerThanParent = 0;");
    CanvasInput input(mCanvas);
    // A point near the port's corner, (50, 30) inside it, so that a zoom about the port's centre
    // would miss the tolerance below.
    input.moveTo(650, 530);
    const Point2I anchor = mPan->toLocalPoint(Point2I(650, 530));
    EXPECT_TRUE(input.wheel(true));
    EXPECT_EQ(mPan->getExtent().y, 630);
    // The content under the pointer stays there.
    const Point2I moved = mPan->toLocalPoint(Point2I(650, 530));
    EXPECT_NEAR(moved.x, anchor.x * 1.05f, 1.5f);
    EXPECT_NEAR(moved.y, anchor.y * 1.05f, 1.5f);
    // A step down divides by the factor, so 630 / 1.05 gives back exactly 600.
    EXPECT_TRUE(input.wheel(false));
    EXPECT_EQ(mPan->getExtent().y, 600);
    eval("Pan.canZoom = 0;");
    // False means that the control did not take the wheel event; the size must also stay as it
    // was.
    EXPECT_FALSE(mPan->onWheelUp(GuiEvent()));
    EXPECT_FALSE(mPan->onWheelDown(GuiEvent()));
    EXPECT_EQ(mPan->getExtent().y, 600);
}

TEST_F(DragNZoomTest, CoveringKeepsEveryZoomAtLeastAsLargeAsThePort) {
    mPan->makeFirstResponder(true);
    CanvasInput input(mCanvas);
    // The pointer is near the port's bottom right corner, so the wheel zooms about a different
    // anchor from the Page keys, and covering has to hold for both in turn.
    input.moveTo(980, 780);
    for (S32 i = 0; i < 30; ++i) {
        input.key(InputEvent::KeyPageDown);
        input.wheel(false);
        SCOPED_TRACE(i);
        EXPECT_GE(mPan->getExtent().x, 400);
        EXPECT_GE(mPan->getExtent().y, 300);
        // The left and top edges may not be inside the port, nor the right and bottom edges below,
        // so no gap can open on any side.
        EXPECT_LE(mPan->getPosition().x, 0);
        EXPECT_LE(mPan->getPosition().y, 0);
        EXPECT_GE(mPan->getPosition().x + mPan->getExtent().x, 400);
        EXPECT_GE(mPan->getPosition().y + mPan->getExtent().y, 300);
    }
    // Sixty steps of 1 / 1.05 would shrink 600 to about 32, so the height has long been stopped at
    // the port's 300.
    EXPECT_EQ(mPan->getExtent().y, 300);
    // maxExtent caps the height.
    for (S32 i = 0; i < 40; ++i) {
        input.key(InputEvent::KeyPageUp);
    }
    EXPECT_EQ(mPan->getExtent().y, 1024);
}

TEST_F(DragNZoomTest, TheCentreOnControlIsHeldWeaklyAndCentredFromTheNextFrame) {
    // Inside the window, where frames draw it.
    mPort->resize(Point2I(100, 50), Point2I(400, 300));
    EXPECT_EQ(eval("return Pan.getCenterOnCtrl();"), "0");
    // An object that is not a control, and below a name that finds nothing, both leave the setting
    // at 0, which stands for no control.
    eval("new SimObject(NotAControl); Pan.setCenterOnCtrl(NotAControl);");
    EXPECT_EQ(eval("return Pan.getCenterOnCtrl();"), "0");
    eval("Pan.setCenterOnCtrl(NoSuchThing);");
    EXPECT_EQ(eval("return Pan.getCenterOnCtrl();"), "0");
    eval("Pan.setCenterOnCtrl(Spot);");
    EXPECT_EQ(eval("return Pan.getCenterOnCtrl();"), eval("return Spot.getId();"));

    struct Case {
        bool cover;
        Point2I position;
    };
    // The spot's centre (650, 450) goes to the port's (200, 150); covering pulls x back.
    const Case cases[] = {{false, Point2I(-450, -300)}, {true, Point2I(-400, -300)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        // The move undoes the previous centring, and the frame below has to centre again without a
        // new call to setCenterOnCtrl.
        mPan->movePositionQuiet(Point2I(0, 0));
        eval(std::string("Pan.noSmallerThanParent = ") + (c.cover ? "1;" : "0;"));
        frame();
        EXPECT_EQ(mPan->getPosition(), c.position);
    }
    // Deleting the control must clear the reference by itself, as no script call resets it here.
    eval("Spot.delete();");
    EXPECT_EQ(eval("return Pan.getCenterOnCtrl();"), "0");
    // Covering, still on, allows this position, so it would change only if the frame still tried
    // to centre.
    mPan->movePositionQuiet(Point2I(-10, -10));
    frame();
    EXPECT_EQ(mPan->getPosition(), Point2I(-10, -10));
}

TEST_F(DragNZoomTest, DoScaleZoomsAboutThePointTheCentreOnControlOrItsOwnCentre) {
    struct Case {
        const char* script;
        Point2I anchor; // in the control's coordinates before the zoom
    };
    // The case that sets the centre-on control comes last because the setting stays, and it would
    // change the anchor of the case without a point. In "100 junk" the unreadable second number
    // counts as 0.
    const Case cases[] = {
        {"Pan.doScale(2);", Point2I(400, 300)},
        {"Pan.doScale(2, \"0 0\");", Point2I(0, 0)},
        {"Pan.doScale(2, \"100 junk\");", Point2I(100, 0)},
        {"Pan.setCenterOnCtrl(Spot); Pan.doScale(2);", Point2I(650, 450)},
    };
    // The default height cap of 1024 would stop the doubled height of 1200.
    eval("Pan.noSmallerThanParent = 0; Pan.maxExtent = \"4000 4000\";");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        mPan->resize(Point2I(0, 0), Point2I(800, 600));
        eval(c.script);
        EXPECT_EQ(mPan->getExtent(), Point2I(1600, 1200));
        // The anchor keeps its place in the port.
        EXPECT_NEAR(mPan->getPosition().x, -c.anchor.x, 1.0f);
        EXPECT_NEAR(mPan->getPosition().y, -c.anchor.y, 1.0f);
    }
}

// The count is taken from the class list itself; together with the check for repeated names and
// the samples at the end, it shows a list that is neither short nor padded.
TEST_F(GuiTest, AControlListPopUpListsEveryControlClassOnceInCaseInsensitiveOrder) {
    eval("new GuiControlListPopUp(ClassPick);");
    auto* pick = dynamic_cast<GuiControlListPopUp*>(Sim::lookupObject("ClassPick"));
    ASSERT_NE(pick, nullptr);
    U32 controlClasses = 0;
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        // GuiControl counts as well as the classes derived from it, which is why its name is
        // expected below.
        controlClasses += rep->isClassOrSubclassOf(GuiControl::getStaticClassRep()) ? 1 : 0;
    }
    ASSERT_EQ(pick->entryCount(), controlClasses);
    std::set<std::string> names;
    for (U32 i = 0; i < pick->entryCount(); ++i) {
        const std::string& name = pick->entryAt(i).text;
        SCOPED_TRACE(name);
        // insert reports false in second when the name is already in the set, so a repeated class
        // fails here.
        EXPECT_TRUE(names.insert(name).second);
        EXPECT_EQ(pick->entryAt(i).id, 0);
        if (i > 0) {
            // Neighbours are compared without regard to case, and names that differ only in case
            // may stand in either order.
            EXPECT_LE(stringCompareNoCase(pick->entryAt(i - 1).text.c_str(), name.c_str()), 0);
        }
    }
    for (const char* name : {"GuiControl", "GuiDragNZoomCtrl", "GuiControlListPopUp",
                             "GuiCanvas", "GuiTextListCtrl"}) {
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    // These classes are registered too but do not derive from GuiControl, so the pop-up has to
    // filter them out.
    for (const char* name : {"SimObject", "SimGroup", "GuiControlProfile"}) {
        EXPECT_EQ(names.count(name), 0u) << name;
    }
}

// GuiWindowCtrl: buttons laid out by justification, moving and resizing inside the parent,
// the aspect lock, maximise, minimise slots and restore, the close command, Ctrl+Tab, tab
// stops kept inside the window, cursors over edges and the frame drawn on Mesa;
// GuiRoundWindowCtrl's circle, clipped children and moving.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiCursor.h"
#include "gui/guiRoundWindowCtrl.h"
#include "gui/guiWindowCtrl.h"
#include "guiTestColours.h"
#include "platform/inputEvent.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

using Window = GuiWindowCtrl;

// Red climbs and green falls by 10 per index, so a pixel read back names one element: index 0
// gives (10, 240, 60) and index 22, the last of a full bar, gives (230, 20, 60). Up to index 24
// both stay within a byte; from 25 on they would wrap.
ColorI windowElementColor(U32 index) {
    return ColorI(U8(10 + index * 10), U8(240 - index * 10), 60, 255);
}
// Has to equal the fillColor that declareWindowProfile writes into the profile, since the drawing
// test compares the window's inside with it.
const ColorI WindowFill(0, 0, 150, 255);

// The mouse helpers call the window's own handlers with canvas points, so no hit test by the
// canvas comes between a test and the window. Windows are made by script under "Holder" and found
// again by name.
class WindowTest : public GuiGLTest {
protected:
    // The font is written before the profile that names it, and the profile before any window
    // wakes with it. Until a frame is rendered the holder keeps its 640 x 480, and the limits
    // expected when moving, maximising and minimising are worked out from that size.
    void SetUp() override {
        GuiGLTest::SetUp();
        writeTestFont();
        declareWindowProfile("WindowLook", 23, "left");
        mCanvas = makeCanvas();
        eval("new GuiControlProfile(TabLook) { tab = true; canKeyFocus = true; };"
             "new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(holder());
    }

    // A profile with a bar of count 16 x 16 elements, each in its own colour.
    void declareWindowProfile(const char* name, U32 count, const char* justify) {
        std::vector<RectI> cells;
        std::vector<ColorI> colors;
        for (U32 i = 0; i < count; ++i) {
            // Cells lie 17 apart and start in row 1, which leaves a column between neighbours and
            // a row above and below. The picture for 23 elements is therefore 391 x 18.
            cells.push_back(RectI(S32(i * 17), 1, 16, 16));
            colors.push_back(windowElementColor(i));
        }
        const std::string path = std::string("art/") + name + ".png";
        writeBitmapArray(path.c_str(), count * 17, 18, cells, colors);
        // The profile names the picture without the extension that the file was written with.
        // Tiling is the starting state; the drawing test switches stretchBitmaps later on this
        // same profile.
        eval(std::string("new GuiControlProfile(") + name + ") { bitmap = \"art/" + name +
             "\"; fontType = \"Test\"; fontSize = 12; justify = " + justify +
             "; textOffset = \"3 2\"; fillColor = \"0 0 150 255\"; fontColor = \"250 250 250 255\";"
             "stretchBitmaps = false; };");
    }
    static GuiControl* holder() {
        return dynamic_cast<GuiControl*>(Sim::lookupObject("Holder"));
    }
    // A window (fields as script assignments), awake under "Holder".
    Window* makeWindow(const char* name, const std::string& fields) {
        // The caller's fields follow the default profile in the script block, so a "profile =
        // CenterLook;" among them wins. They are set before Holder.add, so the window wakes with
        // them in place. If waking fails and the object is removed, the lookup returns null.
        eval(std::string("new GuiWindowCtrl(") + name + ") { profile = WindowLook;" + fields +
             "}; Holder.add(" + name + ");");
        return dynamic_cast<Window*>(Sim::lookupObject(name));
    }
    static GuiEvent at(const Point2I& point) {
        GuiEvent event;
        event.mousePoint = point;
        return event;
    }
    // A press at a point of the window, a drag by the offset and a release there.
    static void drag(Window* window, const Point2I& local, const Point2I& by) {
        // The canvas point is taken once, before the press. Moving or resizing from the left
        // shifts the window's origin, so converting the local point again for the drag or the
        // release would add the movement twice.
        const Point2I start = window->toCanvasPoint(local);
        window->onMouseDown(at(start));
        window->onMouseDragged(at(start + by));
        window->onMouseUp(at(start + by));
    }
    static void click(Window* window, const RectI& button) {
        // Button rectangles are in window coordinates; 4 pixels in from the corner lies well
        // inside a 16 x 16 button.
        const Point2I point = window->toCanvasPoint(button.point + Point2I(4, 4));
        window->onMouseDown(at(point));
        window->onMouseUp(at(point));
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(WindowTest, ButtonsFollowTheJustification) {
    Window* left = makeWindow("Left", "extent = \"200 100\";");
    EXPECT_EQ(left->getTitleHeight(), 20);
    // With the window 200 wide the buttons start at x = 181, 163 and 145: 3 pixels in from the
    // right edge, then steps of 18, which is a button and a 2 pixel gap.
    EXPECT_EQ(left->getCloseButton(), RectI(200 - 3 - 16, 2, 16, 16));
    EXPECT_EQ(left->getMaximizeButton(), RectI(200 - 3 - 16 - 18, 2, 16, 16));
    EXPECT_EQ(left->getMinimizeButton(), RectI(200 - 3 - 16 - 36, 2, 16, 16));
    // With "center" the row starts at the left, at x = 3, 21 and 39, and minimise comes before
    // maximise, the reverse of the order outward from the close button above.
    declareWindowProfile("CenterLook", 23, "center");
    Window* centre = makeWindow("Centre", "profile = CenterLook; extent = \"200 100\";");
    EXPECT_EQ(centre->getCloseButton(), RectI(3, 2, 16, 16));
    EXPECT_EQ(centre->getMinimizeButton(), RectI(3 + 18, 2, 16, 16));
    EXPECT_EQ(centre->getMaximizeButton(), RectI(3 + 36, 2, 16, 16));
    // Resizing lays the buttons out again.
    left->resize(Point2I(0, 0), Point2I(300, 100));
    EXPECT_EQ(left->getCloseButton().point.x, 300 - 3 - 16);
}

// One element short of the 23 that the other windows use is enough: the window is not merely left
// asleep but gone from the simulation, and the failure is logged once. The log capture has to
// exist before the script runs.
TEST_F(WindowTest, AWindowWithTooFewElementsFailsToWake) {
    declareWindowProfile("ShortLook", 22, "left");
    CapturedLog log;
    eval("new GuiWindowCtrl(Short) { profile = ShortLook; }; Holder.add(Short);");
    EXPECT_EQ(Sim::lookupObject("Short"), nullptr);
    EXPECT_EQ(log.containing("failed onWake for obj: Short").size(), 1u);
}

TEST_F(WindowTest, MovingAndResizingStayInsideTheParent) {
    Window* window = makeWindow("Win", "");
    EXPECT_EQ(window->getExtent(), Point2I(100, 200));
    // The grab point (30, 50) is clear of the edges, so the drag moves the window. The limits are
    // the parent's size less the window's: 640 - 100 = 540 and 480 - 200 = 280.
    drag(window, Point2I(30, 50), Point2I(1000, 1000));
    EXPECT_EQ(window->getPosition(), Point2I(540, 280));
    drag(window, Point2I(30, 50), Point2I(-1000, -1000));
    EXPECT_EQ(window->getPosition(), Point2I(0, 0));

    struct Case { S32 dx; Point2I position; S32 width; };
    // The left edge moves while the right one stays at 250. Dragging by 30 gives x = 80 and width
    // 170; dragging by -100 would reach -50, so x stops at 0 and the width grows by 50 to 250, not
    // by 100.
    const Case cases[] = {{30, Point2I(80, 40), 170}, {-100, Point2I(0, 40), 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // Starts both cases from the same bounds, so neither depends on the one before.
        window->resize(Point2I(50, 40), Point2I(200, 100));
        drag(window, Point2I(1, 50), Point2I(c.dx, 0));
        EXPECT_EQ(window->getPosition(), c.position);
        EXPECT_EQ(window->getExtent(), Point2I(c.width, 100));
    }
    // The right and bottom edges stop at the parent's edge.
    window->resize(Point2I(500, 400), Point2I(100, 50));
    // Two pixels in from the lower right corner takes hold of both edges at once. The extent ends
    // at 640 - 500 = 140 by 480 - 400 = 80, and the position is unchanged.
    drag(window, Point2I(98, 48), Point2I(500, 500));
    EXPECT_EQ(window->getBounds(), RectI(500, 400, 140, 80));
    // Without resizeWidth the left edge moves the window.
    eval("Win.resizeWidth = false;");
    window->resize(Point2I(100, 100), Point2I(100, 100));
    // The same grab point that resized the window above now shifts x by 10 and leaves the width at
    // 100.
    drag(window, Point2I(1, 50), Point2I(10, 0));
    EXPECT_EQ(window->getBounds(), RectI(110, 100, 100, 100));
}

TEST_F(WindowTest, TheAspectLockResizesOnlyAtCornersAndKeepsTheRatio) {
    Window* window = makeWindow("Win", "position = \"100 100\"; extent = \"200 100\";");
    eval("Win.setConstrained(true);");
    EXPECT_EQ(eval("return Win.isConstrained();"), "1");
    drag(window, Point2I(199, 50), Point2I(40, 0)); // a plain edge moves the window
    EXPECT_EQ(window->getBounds(), RectI(140, 100, 200, 100));
    // The corner asks for 300 x 110. The result is the largest 2:1 box inside that, so the height
    // decides: 110 high and 220 wide.
    drag(window, Point2I(199, 99), Point2I(100, 10));
    EXPECT_EQ(window->getExtent(), Point2I(220, 110));
    // The corner has moved with the new extent, hence (219, 109). This drag asks for 210 x 165,
    // and now the width decides: 210 wide and 105 high.
    drag(window, Point2I(219, 109), Point2I(-10, 60));
    EXPECT_EQ(window->getExtent(), Point2I(210, 105));
}

// The bounds kept for restoring are those from before the first change of state. Going from
// maximised straight to minimised must not replace them with the maximised 640 x 480.
TEST_F(WindowTest, MaximiseMinimiseAndRestoreKeepTheStoredBounds) {
    Window* window = makeWindow("Win", "position = \"50 60\"; extent = \"200 100\";");
    click(window, window->getMaximizeButton());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_EQ(window->getBounds(), RectI(0, 0, 640, 480));
    click(window, window->getMaximizeButton());
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->getBounds(), RectI(50, 60, 200, 100));
    click(window, window->getMaximizeButton());
    // Minimising from the maximised state clears that flag, so the two states are not held
    // together.
    click(window, window->getMinimizeButton());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(window->isMaximized());
    // Slot 0 lies at (2, 456), and the height of 20 equals the title height.
    EXPECT_EQ(window->getBounds(), RectI(2, 480 - 22 - 2, 98, 20));
    eval("Win.restoreBounds();");
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(window->getBounds(), RectI(50, 60, 200, 100));
    // Restoring clamps the stored bounds into a parent that shrank.
    click(window, window->getMaximizeButton());
    holder()->resize(Point2I(0, 0), Point2I(150, 120));
    eval("Win.restoreBounds();");
    // The stored y of 60 becomes 120 - 100 = 20. The 200 wide window cannot fit into 150, so x is
    // held at 0 rather than going to -50, and the extent is kept as stored.
    EXPECT_EQ(window->getBounds(), RectI(0, 20, 200, 100));
}

TEST_F(WindowTest, MinimisedWindowsTakeTheLowestFreeSlots) {
    std::vector<Window*> windows;
    for (const char* name : {"W0", "W1", "W2", "W3"}) {
        windows.push_back(makeWindow(name, "extent = \"200 100\";"));
    }
    for (U32 i = 0; i < 3; ++i) {
        click(windows[i], windows[i]->getMinimizeButton());
    }
    // Clicking a window brings it to the top: find each by name.
    const S32 y = 480 - 22 - 2;
    const char* names[] = {"W0", "W1", "W2"};
    for (U32 i = 0; i < 3; ++i) {
        auto* window = dynamic_cast<Window*>(Sim::lookupObject(names[i]));
        EXPECT_EQ(window->getMinimizeIndex(), S32(i));
        // Slots are 100 apart, so the three windows lie at x = 2, 102 and 202.
        EXPECT_EQ(window->getBounds(), RectI(2 + 100 * S32(i), y, 98, 20));
    }
    // A minimised window hits itself, not its children.
    EXPECT_EQ(windows[0]->hitTest(Point2I(5, 5), -1, HitKind::LeftButton), windows[0]);
    // On a minimised window the same button restores. This frees slot 1 while 0 and 2 stay taken,
    // so W3 must land in slot 1 at x = 102 and not in slot 3.
    click(windows[1], windows[1]->getMinimizeButton());
    EXPECT_FALSE(windows[1]->isMinimized());
    click(windows[3], windows[3]->getMinimizeButton());
    EXPECT_EQ(windows[3]->getMinimizeIndex(), 1);
    EXPECT_EQ(windows[3]->getPosition(), Point2I(102, y));
}

TEST_F(WindowTest, CloseRunsOnlyWhenReleasedOnTheButton) {
    Window* window = makeWindow("Win", "extent = \"200 100\"; closeCommand = \"$closed++;\";");
    eval("$closed = 0;");
    const Point2I onButton = window->toCanvasPoint(window->getCloseButton().point + Point2I(4, 4));
    window->onMouseDown(at(onButton));
    // From 4 pixels inside the button, 30 more in both directions is past its 16 pixel side, so
    // the release comes away from it and the command must not run.
    window->onMouseDragged(at(onButton + Point2I(30, 30)));
    window->onMouseUp(at(onButton + Point2I(30, 30)));
    EXPECT_EQ(eval("return $closed;"), "0");
    click(window, window->getCloseButton());
    EXPECT_EQ(eval("return $closed;"), "1");
    // With canClose off a full click on the same spot leaves the count at 1.
    eval("Win.canClose = false;");
    click(window, window->getCloseButton());
    EXPECT_EQ(eval("return $closed;"), "1");
}

TEST_F(WindowTest, CtrlTabCyclesWindowsAndTabStaysInside) {
    Window* w0 = makeWindow("W0", "extent = \"200 100\";");
    Window* w1 = makeWindow("W1", "position = \"300 0\"; extent = \"200 100\";");
    eval("new GuiControl(A0) { profile = TabLook; }; new GuiControl(B0) { profile = TabLook;"
         "position = \"20 30\"; }; new GuiControl(A1) { profile = TabLook; position = \"0 30\"; };"
         "W0.add(A0); W0.add(B0); W1.add(A1);"
         "A0.setActive(true); B0.setActive(true); A1.setActive(true);");
    auto control = [](const char* name) {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    };
    // Each window gets a control that has had the focus: A1 in W1, then A0 in W0. Ctrl+Tab later
    // returns to such a control.
    control("A1")->becomeFirstResponder(false);
    control("A0")->becomeFirstResponder(false);
    // The pair of calls that surrounds an edit in the inspector must leave the tab indices in the
    // order in which the windows were added.
    for (Window* window : {w0, w1}) {
        window->inspectPreApply();
        window->inspectPostApply();
    }
    EXPECT_EQ(w0->getTabIndex(), 0);
    EXPECT_EQ(w1->getTabIndex(), 1);
    // B0 was added after A0, so it is the last tab stop of W0, and it now replaces A0 as the
    // control W0 last had in focus.
    control("B0")->becomeFirstResponder(false);
    // Keys go through the canvas, unlike the mouse events of the other tests, because the route to
    // the focused control and its window is what is tested. True means that something took the
    // key.
    const auto key = [this](U16 code, U8 modifiers) {
        return mCanvas->dispatchInputEvent(makeKeyEvent(code, InputEvent::Make, modifiers, 0));
    };
    // Tab from the last stop of W0 wraps to its first.
    EXPECT_TRUE(key(InputEvent::KeyTab, 0));
    EXPECT_EQ(mCanvas->getFirstResponder(), control("A0"));
    // Shift reverses the direction, so stepping back from the first stop wraps to the last.
    EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::LShift));
    EXPECT_EQ(mCanvas->getFirstResponder(), control("B0"));
    EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::LControl));
    EXPECT_EQ(mCanvas->getFirstResponder(), control("A1"));
    // Ctrl+Tab also raises the window: the holder's last child is the topmost one.
    EXPECT_EQ(holder()->childAt(holder()->size() - 1), w1);
    EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::LControl));
    // Coming back to W0 gives the focus to B0, where it was left, and not to the first stop A0.
    EXPECT_EQ(mCanvas->getFirstResponder(), control("B0"));
    // An inactive window swallows its keys.
    w0->setActive(false);
    // The key still counts as handled, yet the focus stays where it was, so the result alone would
    // not tell this case from a successful switch.
    EXPECT_TRUE(key(InputEvent::KeyTab, InputEvent::LControl));
    EXPECT_EQ(mCanvas->getFirstResponder(), control("B0"));
}

TEST_F(WindowTest, CursorsFollowTheEdgesUnderTheMouse) {
    for (const char* name : {"MoveCursor", "UpDownCursor", "LeftRightCursor", "DefaultCursor",
                             "NESWCursor", "NWSECursor"}) {
        // The window asks for its cursors by these names. No frame is drawn in this test, so the
        // picture does not matter.
        eval(std::string("new GuiCursor(") + name + ") { bitmapName = \"art/none\"; };");
    }
    Window* window = makeWindow("Win", "position = \"100 100\"; extent = \"200 100\";");
    const auto cursorAt = [window](S32 x, S32 y) {
        // Starts as null so that a window which leaves the choice to its caller shows up as
        // "caller" instead of a cursor name.
        GuiCursor* cursor = nullptr;
        bool show = false;
        window->queryCursor(cursor, show, at(window->toCanvasPoint(Point2I(x, y))));
        return cursor ? std::string(cursor->getObjectName()) : std::string("caller");
    };
    struct Case { Point2I point; const char* cursor; };
    const Case cases[] = {
        {Point2I(1, 1), "NWSECursor"},      {Point2I(198, 98), "NWSECursor"},
        {Point2I(1, 98), "NESWCursor"},     {Point2I(198, 1), "NESWCursor"},
        {Point2I(1, 50), "LeftRightCursor"}, {Point2I(100, 98), "UpDownCursor"},
        {Point2I(100, 50), "caller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor);
        EXPECT_EQ(cursorAt(c.point.x, c.point.y), c.cursor);
    }
    eval("Win.setConstrained(true);");
    // Under the aspect lock a plain edge does not resize, so the resize arrow must not be offered
    // there.
    EXPECT_EQ(cursorAt(1, 50), "DefaultCursor");
    const Point2I title = window->toCanvasPoint(Point2I(100, 10));
    window->onMouseDown(at(title));
    // The move cursor appears with the press on the title, before any drag.
    EXPECT_EQ(cursorAt(100, 10), "MoveCursor");
    window->onMouseUp(at(title));
    for (const char* name : {"MoveCursor", "UpDownCursor", "LeftRightCursor", "DefaultCursor",
                             "NESWCursor", "NWSECursor"}) {
        eval(std::string(name) + ".delete();");
    }
}

TEST_F(WindowTest, TheFrameButtonsAndTitleAreDrawnFromTheElements) {
    Window* window = makeWindow("Win", "position = \"10 10\"; extent = \"200 100\";"
                                       "text = \"ab\";");
    // The child's position is relative to the window at (10, 10), so it covers 40 to 49 by 50 to
    // 59 on the screen. The probe at (45, 55) is its middle.
    eval("new GuiControlProfile(Solid) { opaque = true; fillColor = \"255 0 0 255\"; };"
         "new GuiControl(Inside) { profile = Solid; position = \"30 40\"; extent = \"10 10\"; };"
         "Win.add(Inside);");
    // Tiled and stretched pieces show the same solid elements.
    for (const char* stretch : {"false", "true"}) {
        SCOPED_TRACE(stretch);
        eval(std::string("WindowLook.stretchBitmaps = ") + stretch + ";");
        // Wiping the window first keeps the tiled frame from standing in for the stretched one.
        clearWindow();
        mCanvas->renderScreen(false);
        WindowPixels pixels;
        // Nothing has the focus: the focused title set. The title text starts at (3, 2).
        EXPECT_EQ(pixels.at(10 + 1, 10 + 1), windowElementColor(Window::TitleLeftFocused));
        EXPECT_EQ(pixels.at(10 + 4, 10 + 4), ColorI(250, 250, 250, 255));
        EXPECT_EQ(pixels.at(10 + 199, 10 + 5), windowElementColor(Window::TitleRightFocused));
        EXPECT_EQ(pixels.at(10 + 100, 10 + 12), windowElementColor(Window::TitleMiddleFocused));
        EXPECT_EQ(pixels.at(10 + 5, 10 + 50), windowElementColor(Window::LeftSide));
        EXPECT_EQ(pixels.at(10 + 195, 10 + 50), windowElementColor(Window::RightSide));
        EXPECT_EQ(pixels.at(10 + 100, 10 + 95), windowElementColor(Window::BottomSide));
        EXPECT_EQ(pixels.at(10 + 5, 10 + 95), windowElementColor(Window::BottomLeftCorner));
        EXPECT_EQ(pixels.at(10 + 195, 10 + 95), windowElementColor(Window::BottomRightCorner));
        EXPECT_EQ(pixels.at(10 + 50, 10 + 30), WindowFill);
        EXPECT_EQ(pixels.at(10 + 35, 10 + 45), ColorI(255, 0, 0, 255));
    }
    WindowPixels pixels;
    const Point2I close = window->getCloseButton().point + Point2I(10 + 8, 10 + 8);
    EXPECT_EQ(pixels.at(close.x, close.y), windowElementColor(Window::CloseNormal));
    const Point2I maximize = window->getMaximizeButton().point + Point2I(10 + 8, 10 + 8);
    EXPECT_EQ(pixels.at(maximize.x, maximize.y), windowElementColor(Window::MaximizeNormal));

    // A pressed button under the mouse shows its pressed element; maximised, the restore one.
    mCanvas->setCursorPoint(close);
    window->onMouseDown(at(close));
    clearWindow();
    mCanvas->renderScreen(false);
    EXPECT_EQ(WindowPixels().at(close.x, close.y), windowElementColor(Window::ClosePressed));
    // The release is away from the button, so the press ends without a close and the window can be
    // used further.
    window->onMouseUp(at(close + Point2I(50, 50)));
    // Minimising turns this button into the restore one and moves the window to its slot, so the
    // probe below takes both positions afresh.
    click(window, window->getMinimizeButton());
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels minimised;
    const Point2I restore = window->getMinimizeButton().point + window->getPosition() +
                            Point2I(8, 8);
    EXPECT_EQ(minimised.at(restore.x, restore.y), windowElementColor(Window::RestoreNormal));
    // The red child would show anywhere in the 320 x 240 frame; a count of zero proves that a
    // minimised window does not draw its children.
    EXPECT_EQ(minimised.countOf(ColorI(255, 0, 0, 255), RectI(0, 0, 320, 240)), 0u);
}

TEST_F(WindowTest, ARoundWindowDrawsACircleClipsItsChildrenAndMoves) {
    // RoundLook copies WindowLook and adds a green fillColorHL for the panel. The red child is as
    // large as the whole window, so whatever is not red was clipped.
    eval("new GuiControlProfile(RoundLook : WindowLook) { fillColorHL = \"0 200 0 255\"; };"
         "new GuiRoundWindowCtrl(Round) { profile = RoundLook; position = \"20 20\";"
         "extent = \"100 100\"; }; Holder.add(Round);"
         "new GuiControlProfile(Solid) { opaque = true; fillColor = \"255 0 0 255\"; };"
         "new GuiControl(Inside) { profile = Solid; extent = \"100 100\"; }; Round.add(Inside);");
    auto* round = dynamic_cast<GuiRoundWindowCtrl*>(Sim::lookupObject("Round"));
    ASSERT_TRUE(round);
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // The circle's centre is (70, 70) and its radius 50. (70, 24) is 46 away, inside the outer
    // circle but beyond the one that clips children; (22, 22) is about 68 away and stays black.
    const ColorI Green(0, 200, 0, 255);
    EXPECT_EQ(pixels.at(70, 70), Red);     // the centre: the child
    EXPECT_EQ(pixels.at(70, 24), Green);   // between the circles: the panel
    EXPECT_EQ(pixels.at(22, 22), Black);   // outside the circle
    EXPECT_FALSE(round->hasHalo());
    writeBitmapArray("art/halo.png", 8, 8, {RectI(0, 0, 8, 8)}, {ColorI(0, 0, 255, 255)});
    eval("Round.setBitmap(\"art/halo\");");
    EXPECT_TRUE(round->hasHalo());
    clearWindow();
    mCanvas->renderScreen(false);
    // The halo picture is drawn over the window's square and not just the circle, so the corner
    // that was black turns blue.
    EXPECT_EQ(WindowPixels().at(22, 22), ColorI(0, 0, 255, 255));
    eval("Round.setBitmap(\"\");");
    EXPECT_FALSE(round->hasHalo());

    const Point2I start = round->toCanvasPoint(Point2I(50, 50));
    round->onMouseDown(at(start));
    // The press alone starts the drag, before the mouse has moved.
    EXPECT_TRUE(round->isDragging());
    round->onMouseDragged(at(start + Point2I(1000, 5)));
    round->onMouseUp(at(start + Point2I(1000, 5)));
    EXPECT_FALSE(round->isDragging());
    // The canvas made its content as large as the 320 x 240 window.
    EXPECT_EQ(round->getPosition(), Point2I(320 - 100, 25));
}

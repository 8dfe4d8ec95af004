// GuiFrameSetCtrl: balanced offsets, cells filled row by row, the column and row methods and
// their messages, divider drags limited by minimum sizes and immovable frames, cursors over
// dividers and the dividers drawn on Mesa.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "gui/guiCursor.h"
#include "gui/guiFrameSetCtrl.h"
#include "guiTestColours.h"
#include "support/capturedLog.h"

#include <string>
#include <vector>

namespace {

using FrameSet = GuiFrameSetCtrl;
using Offsets = std::vector<S32>;

// Copies the engine's vector into a standard one, which the test macros can compare with a braced
// list and print on failure.
Offsets offsets(const Vector<S32>& values) {
    return Offsets(values.begin(), values.end());
}

class FrameSetTest : public GuiGLTest {
protected:
    void SetUp() override {
        GuiGLTest::SetUp();
        mCanvas = makeCanvas();
        eval("new GuiControl(Holder) { extent = \"640 480\"; };");
        mCanvas->setContent(dynamic_cast<GuiControl*>(Sim::lookupObject("Holder")));
    }

    // A frame set "Frames" (fields as script assignments) of 400 x 300 at (10, 10), awake,
    // holding the number of children named Frame0, Frame1, ...
    FrameSet* makeFrames(const std::string& fields, U32 children) {
        // The given fields come after the default position and extent, so a test can override
        // these by assigning them again.
        eval("new GuiFrameSetCtrl(Frames) { position = \"10 10\"; extent = \"400 300\";" +
             fields + "}; Holder.add(Frames);");
        auto* frames = dynamic_cast<FrameSet*>(Sim::lookupObject("Frames"));
        for (U32 i = 0; i < children; ++i) {
            GuiControl* child = makeControl(("Frame" + std::to_string(i)).c_str());
            // Clears the child's own minimum, so that the limits at work are those set through
            // frameMinExtent.
            child->setMinExtent(Point2I(0, 0));
            // The order of adding decides the cell: with two columns, Frame2 is the first of the
            // second row.
            frames->addObject(child);
        }
        return frames;
    }
    static GuiControl* frame(U32 index) {
        return dynamic_cast<GuiControl*>(
            Sim::lookupObject(("Frame" + std::to_string(index)).c_str()));
    }
    // A drag in the frame set's own coordinates.
    static void drag(FrameSet* frames, const Point2I& from, const Point2I& to) {
        GuiEvent event;
        event.mousePoint = frames->toCanvasPoint(from);
        frames->onMouseDown(event);
        event.mousePoint = frames->toCanvasPoint(to);
        frames->onMouseDragged(event);
        frames->onMouseUp(event);
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

// A set without fields starts with one column and one row, so one call of each method makes a grid
// of two by two.
TEST_F(FrameSetTest, BalancingSpreadsTheCellsAndChildrenFillThemRowByRow) {
    FrameSet* frames = makeFrames("", 5);
    eval("Frames.addColumn(); Frames.addRow();");
    // (400 - 4) / 2 + 4 = 202 and (300 - 4) / 2 + 4 = 152.
    EXPECT_EQ(offsets(frames->getColumns()), (Offsets{0, 202}));
    EXPECT_EQ(offsets(frames->getRows()), (Offsets{0, 152}));
    // A cell ends one divider width before the next offset: 202 - 4 = 198 and 152 - 4 = 148. The
    // last column runs to the edge, 400 - 202 = 198.
    EXPECT_EQ(frame(0)->getBounds(), RectI(0, 0, 198, 148));
    EXPECT_EQ(frame(1)->getBounds(), RectI(202, 0, 198, 148));
    EXPECT_EQ(frame(2)->getBounds(), RectI(0, 152, 198, 148));
    EXPECT_EQ(frame(3)->getBounds(), RectI(202, 152, 198, 148));
    // Past the last row a child is parked in the corner.
    EXPECT_EQ(frame(4)->getBounds(), RectI(400, 300, 20, 20));
    eval("Frames.addColumn();");
    // Each offset is cut from the exact position: (400 - 8) / 3 + 4 = 134.67 gives 134, and twice
    // that, 269.33, gives 269. Adding up rounded widths would give 268.
    EXPECT_EQ(offsets(frames->getColumns()), (Offsets{0, 134, 269}));
    EXPECT_EQ(eval("return Frames.getColumnCount() SPC Frames.getRowCount();"), "3 2");
    EXPECT_EQ(eval("return Frames.getColumnOffset(2) SPC Frames.getRowOffset(1);"), "269 152");
}

// A column offset must stay between its neighbours: 500 is past column 2 at 300, and 50 is before
// column 1 at 100. An index without a column or row is reported with a different message.
TEST_F(FrameSetTest, OffsetMethodsCheckIndexesAndOrder) {
    FrameSet* frames = makeFrames("columns = \"0 100 300\";", 0);
    CapturedLog log;
    struct Case { const char* call; const char* message; };
    const Case cases[] = {
        {"Frames.setColumnOffset(1, 500);", "Invalid column offset"},
        {"Frames.setColumnOffset(2, 50);", "Invalid column offset"},
        {"Frames.setColumnOffset(3, 50);", "Column index out of range"},
        {"$r = Frames.getColumnOffset(3);", "Column index out of range"},
        {"$r = Frames.getRowOffset(-1);", "Row index out of range"},
        {"Frames.setRowOffset(1, 10);", "Row index out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // The log is shared by all cases and some messages come up twice, so each case compares
        // the count before and after its call.
        const size_t before = log.containing(c.message).size();
        eval(c.call);
        EXPECT_EQ(log.containing(c.message).size(), before + 1);
    }
    // The failed getters still return a number, 0, and the rejected setters left the columns as
    // they were.
    EXPECT_EQ(eval("return $r;"), "0");
    EXPECT_EQ(offsets(frames->getColumns()), (Offsets{0, 100, 300}));
    eval("Frames.setColumnOffset(1, 250);");
    EXPECT_EQ(offsets(frames->getColumns()), (Offsets{0, 250, 300}));
    // The first call removes the only row and the second finds none. Likewise, the fourth
    // removeColumn is the first without a column to remove.
    eval("Frames.removeRow(); Frames.removeRow();");
    EXPECT_EQ(log.containing("No rows exist to remove").size(), 1u);
    eval("Frames.removeColumn(); Frames.removeColumn(); Frames.removeColumn();"
         "Frames.removeColumn();");
    EXPECT_EQ(log.containing("No columns exist to remove").size(), 1u);
}

TEST_F(FrameSetTest, DraggingADividerStopsAtMinimumSizes) {
    FrameSet* frames = makeFrames("columns = \"0 200\";", 2);
    // The arguments are the frame's index, then its minimum width and height. Frame 1 limits the
    // drag to the right and frame 0 the one to the left.
    eval("Frames.frameMinExtent(1, 100, 0); Frames.frameMinExtent(0, 50, 0);");
    // Grabbed 2 pixels left of the boundary at 200.
    drag(frames, Point2I(198, 50), Point2I(398, 50));
    // Unlimited, the divider would move by 200 to 400. It stops where the right frame still has
    // its 100 pixels.
    EXPECT_EQ(frames->getColumns()[1], 400 - 100);
    EXPECT_EQ(frame(1)->getBounds(), RectI(300, 0, 100, 300));
    drag(frames, Point2I(298, 50), Point2I(0, 50));
    // The left cell ends a divider width before the offset, so a 50 pixel minimum puts the offset
    // at 54.
    EXPECT_EQ(frames->getColumns()[1], 4 + 50);
    // The release has to give up both the hit region and the mouse capture, or the next press
    // would start from old state.
    EXPECT_EQ(frames->getHitRegion(), FrameSet::NoRegion);
    EXPECT_EQ(mCanvas->getMouseCapturedControl(), nullptr);
    // Dividers fixed for the whole set do not move.
    eval("Frames.borderMovable = alwaysOff;");
    // Grabbed 2 pixels left of the new boundary at 54, so the press does land on the divider.
    drag(frames, Point2I(52, 50), Point2I(200, 50));
    EXPECT_EQ(frames->getColumns()[1], 54);
}

TEST_F(FrameSetTest, ImmovableFramesLockTheirDividers) {
    FrameSet* frames = makeFrames("columns = \"0 200\"; rows = \"0 150\";", 4);
    // The second call names no known setting and leaves the frame locked, which the drags below
    // rely on.
    eval("Frames.frameMovable(0, \"alwaysOff\"); Frames.frameMovable(0, \"sideways\");");
    drag(frames, Point2I(198, 50), Point2I(250, 50));
    EXPECT_EQ(frames->getColumns()[1], 200);
    drag(frames, Point2I(50, 148), Point2I(50, 200));
    EXPECT_EQ(frames->getRows()[1], 150);
    // At the crossing next to it nothing may move either: both pairs hold child 0.
    drag(frames, Point2I(198, 148), Point2I(250, 200));
    EXPECT_EQ(offsets(frames->getColumns()), (Offsets{0, 200}));
    EXPECT_EQ(offsets(frames->getRows()), (Offsets{0, 150}));

    // With a third row, the crossing below the locked frame's row moves the rows alone.
    eval("Frames.rows = \"0 100 200\";");
    // The rows were assigned as a field, so the layout is run before the drag relies on them.
    frames->layout(false);
    drag(frames, Point2I(198, 198), Point2I(250, 210));
    EXPECT_EQ(offsets(frames->getColumns()), (Offsets{0, 200}));
    // The rows move by 210 - 198 = 12, from 200 to 212. The 52 pixels sideways are dropped: a
    // column offset serves all rows, and frame 0 locks it. The divider between rows 1 and 2 does
    // not touch that frame.
    EXPECT_EQ(offsets(frames->getRows()), (Offsets{0, 100, 212}));
}

TEST_F(FrameSetTest, ResizingBalancesOnlyWithAutoBalance) {
    FrameSet* balanced = makeFrames("columns = \"0 50\"; autoBalance = true;", 2);
    balanced->resize(Point2I(10, 10), Point2I(204, 100));
    // Balanced again for the new width: (204 - 4) / 2 + 4 = 104.
    EXPECT_EQ(offsets(balanced->getColumns()), (Offsets{0, 104}));
    // Frees the name Frames, by which makeFrames finds the set it has just created.
    balanced->deleteSelf();
    FrameSet* kept = makeFrames("columns = \"0 50 150\";", 3);
    eval("Frames.frameMinExtent(2, 60, 0); Frames.frameMinExtent(1, 80, 0);");
    kept->resize(Point2I(10, 10), Point2I(300, 100));
    // At 300 wide the last column has 150 pixels and the middle one about 100, both above their
    // minimums, so nothing moves.
    EXPECT_EQ(offsets(kept->getColumns()), (Offsets{0, 50, 150}));
    // The last frame needs 60 of 180: pushed to 120, which leaves the middle one 70 < 80.
    kept->resize(Point2I(10, 10), Point2I(180, 100));
    // The middle offset goes to 120 - 80 = 40. Here the minimum is measured from offset to offset,
    // without the divider width that a drag adds.
    EXPECT_EQ(offsets(kept->getColumns()), (Offsets{0, 40, 120}));
}

TEST_F(FrameSetTest, CursorsNameTheDividerUnderTheMouse) {
    // DefaultCursor is left out on purpose, so that the first query runs with an incomplete set.
    for (const char* name : {"MoveCursor", "UpDownCursor", "LeftRightCursor"}) {
        eval(std::string("new GuiCursor(") + name + ") { bitmapName = \"art/none\"; };");
    }
    FrameSet* frames = makeFrames("columns = \"0 200\"; rows = \"0 150\";", 0);
    const auto cursorAt = [frames](S32 x, S32 y) {
        GuiEvent event;
        event.mousePoint = frames->toCanvasPoint(Point2I(x, y));
        // Starts as null, so "none" means that queryCursor left the caller's pointer untouched.
        GuiCursor* cursor = nullptr;
        bool show = false;
        frames->queryCursor(cursor, show, event);
        EXPECT_TRUE(show);
        return cursor ? std::string(cursor->getObjectName()) : std::string("none");
    };
    // Without all four cursors the caller's stays.
    EXPECT_EQ(cursorAt(198, 50), "none");
    eval("new GuiCursor(DefaultCursor) { bitmapName = \"art/none\"; };");
    // The dividers cover the 4 pixels before each offset: x 196 to 199 and y 146 to 149. A point
    // inside both is the crossing.
    EXPECT_EQ(cursorAt(198, 50), "LeftRightCursor");
    EXPECT_EQ(cursorAt(50, 147), "UpDownCursor");
    EXPECT_EQ(cursorAt(197, 146), "MoveCursor");
    EXPECT_EQ(cursorAt(50, 50), "none");
    eval("Frames.borderEnable = alwaysOff;");
    EXPECT_EQ(cursorAt(198, 50), "none");
    // The cursors are found by name, so leaving them behind would give later tests a complete set.
    for (const char* name : {"MoveCursor", "UpDownCursor", "LeftRightCursor", "DefaultCursor"}) {
        eval(std::string(name) + ".delete();");
    }
}

TEST_F(FrameSetTest, DividersAreDrawnShortenedByTheFudgeFactor) {
    const ColorI Divider(0, 200, 0, 255);
    // The extent here replaces the default of makeFrames. No children are added, so the cells show
    // the black of the cleared window.
    makeFrames("columns = \"0 100\"; rows = \"0 80\"; extent = \"200 150\";"
               "borderColor = \"0 200 0 255\"; fudgeFactor = 5; borderWidth = 4;", 0);
    clearWindow();
    mCanvas->renderScreen(false);
    WindowPixels pixels;
    // The column divider covers x 96..99 from y 5 to 144 (inside the set at 10, 10).
    EXPECT_EQ(pixels.at(10 + 96, 10 + 5), Divider);
    EXPECT_EQ(pixels.at(10 + 99, 10 + 144), Divider);
    EXPECT_EQ(pixels.at(10 + 100, 10 + 50), Black);
    EXPECT_EQ(pixels.at(10 + 97, 10 + 4), Black);
    EXPECT_EQ(pixels.at(10 + 97, 10 + 145), Black);
    // The row divider covers y 76..79 from x 5 to 194.
    EXPECT_EQ(pixels.at(10 + 5, 10 + 76), Divider);
    EXPECT_EQ(pixels.at(10 + 194, 10 + 79), Divider);
    EXPECT_EQ(pixels.at(10 + 4, 10 + 78), Black);
    eval("Frames.borderEnable = alwaysOff;");
    clearWindow();
    mCanvas->renderScreen(false);
    // The pixels are a copy of the window at construction, so a second one is needed after the new
    // frame.
    WindowPixels hidden;
    EXPECT_EQ(hidden.countOf(Divider, RectI(0, 0, 320, 240)), 0u);
}

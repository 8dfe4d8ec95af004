// GuiStackControl's column and row layouts, padding, hidden children, growing and
// shrinking and the dynamic choice; GuiTickCtrl's process-ticks switch from script.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "gui/guiStackControl.h"
#include "gui/guiTickCtrl.h"

#include <string>
#include <vector>

namespace {

// Builds a stack from script, gives it children of known sizes and compares the bounds the layout
// assigns with sums worked out by hand. makeStack creates the controls under the fixed names Stack
// and Child0 onwards, and child finds them again by name, so a test that builds several stacks
// deletes one before making the next. Layout runs on updateStack and also when a child is added,
// shown, resized or removed.
class StackTest : public GuiTest {
protected:
    // A stack "Stack" (fields as script assignments) of the extent, holding children of the
    // given extents, named Child0, Child1, ...
    GuiStackControl* makeStack(const std::string& fields, const Point2I& extent,
                               const std::vector<Point2I>& children) {
        eval("new GuiStackControl(Stack) {" + fields + "};");
        auto* stack = dynamic_cast<GuiStackControl*>(Sim::lookupObject("Stack"));
        stack->resize(Point2I(5, 5), extent);
        for (U32 i = 0; i < children.size(); ++i) {
            const std::string name = "Child" + std::to_string(i);
            GuiControl* child = makeControl(name.c_str());
            // With a minimum extent of zero, the resize below keeps small sizes as given, and it
            // comes before addObject so that the stack first sees the child at its intended size.
            child->setMinExtent(Point2I(0, 0));
            child->resize(Point2I(0, 0), children[i]);
            stack->addObject(child);
        }
        return stack;
    }
    static GuiControl* child(U32 index) {
        return dynamic_cast<GuiControl*>(
            Sim::lookupObject(("Child" + std::to_string(index)).c_str()));
    }
};

} // namespace

TEST_F(StackTest, AColumnStacksChildrenWithPaddingAndFitsItsHeight) {
    struct Case { const char* fields; S32 height; S32 finalHeight; };
    const Case cases[] = {
        {"Padding = 5;", 30, 75},
        {"Padding = 5;", 200, 75},
        {"Padding = 5; minExtent = \"24 100\";", 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        GuiStackControl* stack =
            makeStack(c.fields, Point2I(100, c.height),
                      {Point2I(40, 10), Point2I(50, 20), Point2I(60, 30)});
        eval("Stack.updateStack();");
        // Each top is the previous top plus that child's height and the padding: 0 + 10 + 5 = 15,
        // then 15 + 20 + 5 = 40.
        const S32 tops[] = {0, 15, 40};
        const S32 heights[] = {10, 20, 30};
        for (U32 i = 0; i < 3; ++i) {
            EXPECT_EQ(child(i)->getBounds(), RectI(0, tops[i], 100, heights[i]));
        }
        // Padding after the last child counts too: 40 + 30 + 5 = 75, from a start of 30 or 200. A
        // minimum height of 100 wins over the 75.
        EXPECT_EQ(stack->getBounds(), RectI(5, 5, 100, c.finalHeight));
        // Frees the names Stack and Child0 to Child2 for the next case.
        stack->deleteSelf();
    }
}

TEST_F(StackTest, HiddenChildrenTakeNoRoom) {
    GuiStackControl* stack =
        makeStack("", Point2I(100, 100), {Point2I(10, 10), Point2I(10, 20), Point2I(10, 30)});
    child(1)->setVisible(false);
    eval("Stack.updateStack();");
    EXPECT_EQ(child(2)->getPosition(), Point2I(0, 10));
    // The hidden child is still placed at the running offset of 10 and widened, but adds nothing
    // to it, so the height is 10 + 30 = 40.
    EXPECT_EQ(child(1)->getBounds(), RectI(0, 10, 100, 20));
    EXPECT_EQ(stack->getExtent().y, 40);
    // Showing a control tells its parent, which lays out again.
    child(1)->setVisible(true);
    EXPECT_EQ(child(2)->getPosition(), Point2I(0, 30));
    child(0)->resize(Point2I(0, 0), Point2I(100, 5));
    EXPECT_EQ(child(1)->getPosition(), Point2I(0, 5));
    EXPECT_EQ(child(2)->getPosition(), Point2I(0, 25));
    EXPECT_EQ(stack->getExtent().y, 55);
    // Removing a child lays out again.
    child(0)->deleteSelf();
    EXPECT_EQ(child(1)->getPosition(), Point2I(0, 0));
    EXPECT_EQ(stack->getExtent().y, 50);
}

TEST_F(StackTest, RowsGrowButNeverShrinkAndDynamicFollowsTheShape) {
    GuiStackControl* wide = makeStack("StackingType = \"Horizontal\"; Padding = 2;",
                                      Point2I(50, 40), {Point2I(30, 10), Point2I(30, 10)});
    EXPECT_EQ(child(0)->getBounds(), RectI(0, 0, 30, 40));
    EXPECT_EQ(child(1)->getBounds(), RectI(32, 0, 30, 40));
    // The second child starts at 30 + 2 = 32, and with the padding after it the row needs 32 + 30
    // + 2 = 64, more than the initial 50.
    EXPECT_EQ(wide->getExtent(), Point2I(64, 40));
    wide->deleteSelf();
    GuiStackControl* narrow = makeStack("StackingType = \"Horizontal\";", Point2I(200, 40),
                                        {Point2I(30, 10)});
    EXPECT_EQ(narrow->getExtent(), Point2I(200, 40));
    narrow->deleteSelf();

    GuiStackControl* square =
        makeStack("StackingType = \"Dynamic\";", Point2I(100, 100), {Point2I(30, 10)});
    // A square stack is neither a row nor a column, so the child keeps its size.
    EXPECT_EQ(child(0)->getBounds(), RectI(0, 0, 30, 10));
    square->resize(Point2I(5, 5), Point2I(120, 100));
    EXPECT_EQ(child(0)->getBounds(), RectI(0, 0, 30, 100));
    square->resize(Point2I(5, 5), Point2I(100, 120));
    // Now taller than wide, the stack acts as a column: the child takes the width of 100 and keeps
    // the height of 100 that the row gave it.
    EXPECT_EQ(child(0)->getBounds(), RectI(0, 0, 100, 100));
}

TEST_F(StackTest, EmptyColumnsShrinkToTheMinimumAndOtherDirectionsAreChosen) {
    GuiStackControl* empty = makeStack("", Point2I(100, 200), {});
    eval("Stack.updateStack();");
    EXPECT_EQ(empty->getExtent(), Point2I(100, 24));
    empty->deleteSelf();
    // "Bottom to Top" puts the first child lowest.
    makeStack("VertStacking = \"Bottom to Top\";", Point2I(100, 100),
              {Point2I(10, 10), Point2I(10, 20)});
    EXPECT_EQ(child(0)->getPosition(), Point2I(0, 20));
    EXPECT_EQ(child(1)->getPosition(), Point2I(0, 0));
    EXPECT_EQ(eval("return Stack.StackingType SPC Stack.VertStacking;"),
              "Vertical Bottom to Top");
}

TEST_F(StackTest, TickControlsSwitchTicksFromScript) {
    eval("new GuiTickCtrl(Ticker);");
    auto* ticker = dynamic_cast<GuiTickCtrl*>(Sim::lookupObject("Ticker"));
    ASSERT_TRUE(ticker);
    EXPECT_FALSE(ticker->isProcessingTicks());
    struct Case { const char* call; bool on; };
    // A missing argument means on, and a number other than zero, such as 2, counts as true.
    const Case cases[] = {
        {"Ticker.setProcessTicks();", true},     {"Ticker.setProcessTicks(0);", false},
        {"Ticker.setProcessTicks(\"TRUE\");", true}, {"Ticker.setProcessTicks(\"no\");", false},
        {"Ticker.setProcessTicks(2);", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        eval(c.call);
        EXPECT_EQ(ticker->isProcessingTicks(), c.on);
    }
    EXPECT_TRUE(ITickable::advanceTime(ITickable::TickMs));
}

// GuiControl's life and layout: defaults, the minimum extent, the sizing rules, fitting,
// the animated bounds, the profile found by class name, waking that fails, the first-render
// call and the key and modifier names.
#include "guiTestSupport.h"

#include "console/sim.h"
#include "platform/gameInterface.h"
#include "support/capturedLog.h"

#include <algorithm>
#include <vector>

namespace {

// A control class whose profile is found by the name GuiFooProfile.
class GuiFooCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiFooCtrl, GuiControl);
};
// Registers the class with the console, so that makeControl can create it from the name
// "GuiFooCtrl".
IMPLEMENT_CONOBJECT(GuiFooCtrl);

} // namespace

TEST_F(GuiTest, NewControlHasItsDefaultsAndResizeKeepsTheMinimumExtent) {
    makeControl("Plain");
    EXPECT_EQ(eval("return Plain.getExtent();"), "64 64");
    EXPECT_EQ(eval("return Plain.getMinExtent();"), "8 2");
    EXPECT_EQ(eval("return Plain.getPosition();"), "0 0");
    EXPECT_EQ(eval("return Plain.isActive();"), "0");
    EXPECT_EQ(eval("return Plain.isVisible();"), "1");
    EXPECT_EQ(eval("return Plain.isAwake();"), "0");
    EXPECT_EQ(eval("return Plain.getGroup() == GuiGroup.getId();"), "1");
    // Both numbers are below the minimum of 8 2, and each axis is raised on its own.
    eval("Plain.resize(4, 1);");
    EXPECT_EQ(eval("return Plain.getExtent();"), "8 2");
    struct Case { const char* call; const char* position; };
    // Positions may be negative and may come as two arguments or as one string. Fractions go to
    // the nearest integer instead of being cut off: 1.5 becomes 2, 2.4 becomes 2 and -1.5 becomes
    // -2.
    const Case cases[] = {
        {"Plain.reposition(-5, -5);", "-5 -5"},
        {"Plain.reposition(\"1.5 2.4\");", "2 2"},
        {"Plain.reposition(-1.5, 0);", "-2 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        eval(c.call);
        EXPECT_EQ(eval("return Plain.getPosition();"), c.position);
    }
}

TEST_F(GuiTest, SizingRulesMoveAndSizeAChildWhenTheParentGrows) {
    GuiControl* parent = makeControl("Parent");
    GuiControl* child = makeControl("Child");
    parent->addObject(child);
    struct Case { const char* rule; S32 x, width; };
    // The parent widens from 100 to 200 around a child at x 10, 20 wide, with 70 free on its
    // right. "left" keeps the 70, giving x 110. "right relative" keeps x and scales the width by
    // 190/90: 42. "left relative" keeps the 70 and scales the rest by 130/30: 43 and 87.
    // "floating" keeps the width and splits the free 180 as 10 to 70: 22.5, stored as 22.
    const Case cases[] = {
        {"right", 10, 20}, {"width", 10, 120}, {"left", 110, 20}, {"center", 90, 20},
        {"relative", 20, 40}, {"right relative", 10, 42}, {"left relative", 43, 87},
        {"floating", 22, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // The parent shrinks back first, which moves the child by the previous case's rule; the
        // child's own resize then wipes that out. The new rule is set last, so it applies to the
        // growth to 200 alone.
        parent->resize(Point2I(0, 0), Point2I(100, 100));
        child->resize(Point2I(10, 0), Point2I(20, 10));
        eval(std::string("Child.horizSizing = \"") + c.rule + "\";");
        parent->resize(Point2I(0, 0), Point2I(200, 100));
        EXPECT_EQ(child->getPosition().x, c.x);
        EXPECT_EQ(child->getExtent().x, c.width);
    }
    // A child wider than its parent is centred at a position rounded towards minus infinity.
    eval("Child.horizSizing = \"center\";");
    parent->resize(Point2I(0, 0), Point2I(20, 100));
    child->resize(Point2I(0, 0), Point2I(15, 10));
    parent->resize(Point2I(0, 0), Point2I(10, 100));
    // (10 - 15) / 2 is -2.5, which goes down to -3; integer division in C++ would give -2.
    EXPECT_EQ(child->getPosition().x, -3);
}

TEST_F(GuiTest, ResizingToTheSameExtentOnlyMovesTheControl) {
    GuiControl* parent = makeControl("Parent");
    GuiControl* child = makeControl("Child");
    parent->addObject(child);
    // Under "width" the child takes on any growth of its parent, so its extent would reveal one.
    eval("Child.horizSizing = \"width\";");
    parent->resize(Point2I(0, 0), Point2I(100, 100));
    child->resize(Point2I(0, 0), Point2I(30, 30));
    parent->resize(Point2I(7, 8), Point2I(100, 100));
    EXPECT_EQ(parent->getPosition(), Point2I(7, 8));
    EXPECT_EQ(child->getExtent(), Point2I(30, 30));
}

TEST_F(GuiTest, FitsIntoAndAroundTheParent) {
    GuiControl* parent = makeControl("Parent");
    GuiControl* child = makeControl("Child");
    parent->addObject(child);
    parent->resize(Point2I(0, 0), Point2I(100, 100));
    struct Case { const char* call; Point2I position, extent; };
    // The child is 100 x 50 in a 100 x 100 parent. Fitting inside needs no scaling and leaves 50
    // pixels of height, which the argument puts below (-1), above (1) or, by default, half on each
    // side. Fitting around doubles the child to 200 x 100 so that it covers the parent's height.
    const Case cases[] = {
        {"Child.fitInParent();", Point2I(0, 25), Point2I(100, 50)},
        {"Child.fitInParent(-1);", Point2I(0, 0), Point2I(100, 50)},
        {"Child.fitInParent(1);", Point2I(0, 50), Point2I(100, 50)},
        {"Child.fitAroundParent();", Point2I(-49, 0), Point2I(200, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Starts away from every expected position, so a call that moved nothing would fail.
        child->resize(Point2I(3, 3), Point2I(100, 50));
        eval(c.call);
        EXPECT_EQ(child->getPosition(), c.position);
        EXPECT_EQ(child->getExtent(), c.extent);
    }
}

TEST_F(GuiTest, AnimatedBoundsReachTheirTargetAndRunTheCommandOnce) {
    GuiCanvas* canvas = makeCanvas();
    GuiControl* content = makeControl("Content");
    canvas->setContent(content);
    GuiControl* mover = makeControl("Mover");
    content->addObject(mover);
    eval("$reached = 0; Mover.trgReachedCommand = \"$reached++; $who = $ThisControl;\";"
         "Mover.setSluggishness(0.5); Mover.setTrgPosition(40, 30);");
    EXPECT_EQ(eval("return Mover.isAtRest();"), "0");
    // More frames than the move needs, so that a command repeated after arrival would push the
    // count above 1.
    for (U32 frame = 0; frame < 50; ++frame) {
        canvas->preRender();
    }
    EXPECT_EQ(mover->getPosition(), Point2I(40, 30));
    EXPECT_EQ(evalInt("return $reached;"), 1);
    EXPECT_EQ(evalInt("return $who;"), S32(mover->getId()));
    EXPECT_EQ(eval("return Mover.isAtRest();"), "1");
    // A negative sluggishness drops a target that was set.
    eval("Mover.setTrgPosition(90, 90); Mover.setSluggishness(-1);");
    canvas->preRender();
    canvas->preRender();
    EXPECT_EQ(mover->getPosition(), Point2I(40, 30));
    // Dropping the target counts as coming to rest: the command runs once more although the
    // control stayed at 40 30.
    EXPECT_EQ(evalInt("return $reached;"), 2);
}

TEST_F(GuiTest, WakingFindsTheProfileNamedAfterTheClassElseTheDefault) {
    GuiCanvas* canvas = makeCanvas();
    // The lookup by class name happens on waking, so the profile must exist before setContent.
    eval("new GuiControlProfile(GuiFooProfile);");
    GuiControl* foo = makeControl("Foo", "GuiFooCtrl");
    GuiControl* plain = makeControl("Plain");
    canvas->setContent(foo);
    // The parent is already awake, so adding the child wakes it at once.
    foo->addObject(plain);
    EXPECT_TRUE(foo->isAwake());
    EXPECT_EQ(eval("return Foo.profile;"), "GuiFooProfile");
    EXPECT_EQ(plain->getProfile(), Sim::lookupObject("GuiDefaultProfile"));
    eval("GuiFooProfile.delete();");
    // Same class as Foo, but its named profile is gone by the time it wakes, so it gets the
    // default.
    GuiControl* other = makeControl("OtherFoo", "GuiFooCtrl");
    foo->addObject(other);
    EXPECT_EQ(other->getProfile(), Sim::lookupObject("GuiDefaultProfile"));
}

TEST_F(GuiTest, AControlWithoutAnyProfileIsDeletedAndItsSiblingsStillWake) {
    GuiControl* parent = makeControl("Parent");
    GuiControl* first = makeControl("First");
    GuiControl* second = makeControl("Second");
    GuiControl* third = makeControl("Third");
    parent->addObject(first);
    parent->addObject(second);
    parent->addObject(third);
    // Everything but Second gets a profile, so the failure is confined to the middle child.
    eval("new GuiControlProfile(Kept); First.profile = Kept; Third.profile = Kept;"
         "Parent.profile = Kept;");
    CapturedLog log;
    GuiCanvas* canvas = new GuiCanvas; // no default profile: Second finds none
    ASSERT_TRUE(canvas->addToSimNamed("Canvas"));
    canvas->setContent(parent);
    EXPECT_EQ(Sim::lookupObject("Second"), nullptr);
    EXPECT_TRUE(first->isAwake());
    // Third comes after the deleted Second in the parent's list, so waking must carry on correctly
    // while that list shrinks.
    EXPECT_TRUE(third->isAwake());
    EXPECT_EQ(parent->size(), 2u);
    EXPECT_EQ(log.containing("GuiControl::awaken: failed onWake for obj: Second").size(), 1u);
}

TEST_F(GuiTest, SetContentStopsWhenItsControlDoesNotSurviveWaking) {
    GuiCanvas* canvas = new GuiCanvas;
    ASSERT_TRUE(canvas->addToSimNamed("Canvas"));
    makeControl("Doomed");
    eval("Canvas.setContent(Doomed);");
    // The canvas was made without a default profile, so waking deletes the control. It is looked
    // up by name because a pointer to it would dangle.
    EXPECT_EQ(Sim::lookupObject("Doomed"), nullptr);
    EXPECT_TRUE(canvas->empty());
    EXPECT_EQ(eval("return Canvas.getContent();"), "-1");
}

TEST_F(GuiTest, FirstRenderCommandIsCalledOnceInTheControlsLife) {
    GuiCanvas* canvas = makeCanvas();
    // The command is a bare method name called on the control, and the control's own name, Once,
    // is the namespace it is found in.
    eval("$renders = 0; function Once::firstFrame(%this) { $renders++; }");
    GuiControl* once = makeControl("Once");
    eval("Once.firstRenderCommand = \"firstFrame\";");
    canvas->setContent(once);
    canvas->preRender();
    canvas->preRender();
    GuiControl* other = makeControl("Other");
    // Replacing the content and bringing it back makes the control sleep and wake again. The count
    // must stay at 1, so the memory of the first render outlasts waking.
    canvas->setContent(other);
    canvas->setContent(once);
    canvas->preRender();
    EXPECT_EQ(evalInt("return $renders;"), 1);
}

TEST_F(GuiTest, ScriptNamespacesRunFromTheNameThroughClassAndSuperclass) {
    // No function belongs to the name Named itself, so the call reaches Middle, the class.
    // Parent:: goes on from there to Base, the superclass, and the two results join as
    // "middlebase".
    eval("function Base::who(%this) { return \"base\"; }"
         "function Middle::who(%this) { return \"middle\" @ Parent::who(%this); }"
         "new GuiControl(Named) { class = \"Middle\"; superclass = \"Base\"; };");
    EXPECT_EQ(eval("return Named.who();"), "middlebase");
}

TEST_F(GuiTest, KeyAndModifierNames) {
    struct Case { const char* call; const char* text; };
    // Codes without a name, such as 300 and 125, give an empty string. Each modifier name is
    // followed by a space, including the last one. In 255 the bits for both sides of a key are
    // set, yet the plain form lists each name once.
    const Case cases[] = {
        {"getStringFromKeyCode(33)", "A"},       {"getStringFromKeyCode(2)", "\t"},
        {"getStringFromKeyCode(86)", "numpad_enter"}, {"getStringFromKeyCode(110)", "F24"},
        {"getStringFromKeyCode(257)", "button1"}, {"getStringFromKeyCode(65534)", "anykey"},
        {"getStringFromKeyCode(300)", ""},       {"getStringFromKeyCode(125)", ""},
        {"getStringFromModifier(5)", "shift ctrl "}, {"getStringFromModifier(0)", ""},
        {"getStringFromModifier(255)", "shift ctrl alt mac_opt "},
        {"getStringFromModifierSideSpecific(34)", "rshift ralt "},
    };
    // The name functions are methods of a control, so one is needed to call them on.
    makeControl("Names");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(eval(std::string("return Names.") + c.call + ";"), c.text);
    }
}

TEST_F(GuiTest, ResizeKeepAspectScalesAboutTheAnchor) {
    struct Case {
        F32 scale;
        Point2I anchor;
        bool limited;
        RectI result;
    };
    // All cases start from 100 x 50. Doubling would give 200 x 100, but the limit of 500 x 20 caps
    // the height at 20 and the width follows to 40. Scaling by 0.05 would give a width of 5, so
    // the minimum of 8 applies and the height becomes 4.
    const Case cases[] = {
        {0.5f, Point2I(0, 0), false, RectI(0, 0, 50, 25)},
        // About the far corner: the right and bottom edges stay one pixel past it.
        {0.5f, Point2I(100, 50), false, RectI(51, 26, 50, 25)},
        {2.0f, Point2I(0, 0), true, RectI(0, 0, 40, 20)},
        // The minimum width wins over the scale and the height follows it.
        {0.05f, Point2I(0, 0), false, RectI(0, 0, 8, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.anchor.x);
        eval("new GuiControl(Scaled) { extent = \"100 50\"; };");
        GuiControl* control = dynamic_cast<GuiControl*>(Sim::lookupObject("Scaled"));
        const Point2I limit(500, 20);
        control->resizeKeepAspect(c.scale, c.anchor, c.limited ? &limit : nullptr);
        EXPECT_EQ(control->getBounds(), c.result);
        EXPECT_EQ(control->getMinExtent(), Point2I(8, 2));
        // The next round creates a control of the same name, so this one has to go first.
        eval("Scaled.delete();");
    }
}

TEST_F(GuiTest, WheelStopsAtAnInvisibleControlAndClimbsOtherwise) {
    GuiCanvas* canvas = makeCanvas();
    GuiControl* content = makeControl("Content");
    canvas->setContent(content);
    GuiControl* leaf = makeControl("Leaf");
    content->addObject(leaf);
    GuiEvent event;
    // Nothing from the leaf upwards handles the wheel, so the event climbs through the parents and
    // comes back unhandled.
    EXPECT_FALSE(leaf->onWheelUp(event));
    leaf->setVisible(false);
    // An invisible control reports the event as handled, which ends the climb before a parent sees
    // it.
    EXPECT_TRUE(leaf->onWheelUp(event));
    EXPECT_TRUE(leaf->onWheelDown(event));
}

namespace {

// File-level state, because the clock is installed as a plain function pointer and cannot carry
// data of its own.
U32 gFakeNowMs = 0;
U32 fakeClock() {
    return gFakeNowMs;
}

} // namespace

// Frames of the main loop with a clock of the test's own: the bounds blend part of the way
// in each frame and arrive once.
TEST_F(GuiTest, SluggishBoundsMoveAFractionOfTheWayEachFrame) {
    GameInterface::setMillisecondClock(fakeClock);
    GuiCanvas* canvas = makeCanvas();
    GuiControl* content = makeControl("Content");
    canvas->setContent(content);
    GuiControl* mover = makeControl("Mover");
    content->addObject(mover);
    eval("$reached = 0; Mover.trgReachedCommand = \"$reached++;\";"
         "Mover.setSluggishness(0.5); Mover.setTrgPosition(300, 0);");
    GameInterface* application = GameInterface::get();
    std::vector<S32> path;
    // The limit of 400 frames ends the loop even if the control does not arrive; the check of
    // path.back() then fails.
    for (U32 frame = 0; frame < 400 && mover->getPosition().x != 300; ++frame) {
        // The clock and the time event advance by the same 50, so code reading either one sees the
        // same frame length.
        gFakeNowMs += 50;
        application->onTimeEvent(50);
        canvas->preRender();
        path.push_back(mover->getPosition().x);
    }
    // Two further frames after arrival give the command time to run, and would show it running
    // twice.
    canvas->preRender();
    canvas->preRender();
    // Takes the test's clock out before the first ASSERT, which would leave the function on
    // failure.
    GameInterface::setMillisecondClock(nullptr);
    ASSERT_GT(path.size(), 3u);
    EXPECT_LT(path[1], 300);
    // Equal neighbours are allowed, as a small step can round to the same pixel; a step backwards
    // is not.
    EXPECT_TRUE(std::is_sorted(path.begin(), path.end()));
    EXPECT_EQ(path.back(), 300);
    EXPECT_EQ(evalInt("return $reached;"), 1);
}

// The projection control inside a game view whose camera sits at the origin looking along
// +y: range and visibility rules, the anchor placement, the attached object's point, the
// delete watch and the forced update, drawn on Mesa.
#include "gameViewTestSupport.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "gui/gui3DProjectionCtrl.h"
#include "guiTestColours.h"

#include <string>

namespace {

// Checks where a world point lands on the screen and when the control tied to it shows. The
// fixture puts a 6 by 4 control named Tag into a 320 by 240 view, so a point straight ahead
// projects to the centre, 160,120. Tests set Tag's fields by script, render a frame to have its
// place and visibility worked out, then read the control or the centre pixel. makeThing supplies
// the scene object that Tag can be attached to.
class ProjectionCtrlTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        makeView("PlayGui", "GameTSCtrl", RectI(0, 0, 320, 240));
        eval("new GuiControlProfile(TagLook) { opaque = true; fillColor = \"255 0 0 255\"; };"
             "new Gui3DProjectionCtrl(Tag) { profile = TagLook; extent = \"6 4\";"
             "  pointWorld = \"0 10 0\"; };"
             "PlayGui.add(Tag);");
        mTag = dynamic_cast<Gui3DProjectionCtrl*>(Sim::lookupObject("Tag"));
        ASSERT_NE(mTag, nullptr);
    }
    // A test that deletes the thing itself has to null mThing, or it would be deleted a second
    // time here. The opacity is a global console variable, so it is put back for the next test.
    void TearDown() override {
        if (mThing) {
            mThing->deleteSelf();
        }
        Con::setVariableValue("$UserPref::Display::farNameOpacity", "0");
        GameViewTest::TearDown();
    }
    // The child has the red TagLook and Tag's own size, which makes a shown Tag visible as a red
    // pixel.
    void addChild() { eval("Tag.add(new GuiControl() { profile = TagLook; extent = \"6 4\"; });"); }
    // Overwrites mThing, so an earlier thing must be gone by then. Column 3 of the matrix is the
    // translation.
    SceneObject* makeThing(const Point3F& position) {
        mThing = new SceneObject;
        EXPECT_TRUE(mThing->addToSim());
        Matrix44F transform;
        transform.setColumn(3, position);
        mThing->setTransform(transform);
        mThing->applyRenderTransform(transform);
        return mThing;
    }
    std::string position() { return eval("return Tag.getPosition();"); }

    Gui3DProjectionCtrl* mTag = nullptr;
    SceneObject* mThing = nullptr;
};

} // namespace

TEST_F(ProjectionCtrlTest, AControlWithoutChildrenNeverShows) {
    // With the range switched off, the missing child is the only thing left that can hide Tag.
    eval("Tag.visibleDist = -1;");
    frame();
    EXPECT_FALSE(mTag->isInView());
    addChild();
    const WindowPixels pixels = frame();
    EXPECT_TRUE(mTag->isInView());
    EXPECT_EQ(pixels.at(160, 120), Red);
}

TEST_F(ProjectionCtrlTest, TheRangeIsStrictAndCanBeSwitchedOff) {
    addChild();
    struct Case { const char* fields; bool inView; };
    // The camera is at the origin, so y is the distance: 10 lies within 20, but exactly 20 is
    // already out. A negative visibleDist or an opacity above zero lifts the limit, yet a point
    // behind the camera stays hidden.
    const Case cases[] = {
        {"Tag.pointWorld = \"0 10 0\";", true},
        {"Tag.pointWorld = \"0 20 0\";", false},
        {"Tag.pointWorld = \"0 20 0\"; Tag.visibleDist = -1;", true},
        {"Tag.pointWorld = \"0 20 0\"; $UserPref::Display::farNameOpacity = 0.5;", true},
        {"Tag.pointWorld = \"0 -10 0\"; Tag.visibleDist = -1;", false},  // behind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        // Tag keeps its fields between cases, so the range and opacity are reset before each
        // case's own settings follow.
        eval(std::string("Tag.visibleDist = 20; $UserPref::Display::farNameOpacity = 0;") +
             c.fields);
        const WindowPixels pixels = frame();
        EXPECT_EQ(mTag->isInView(), c.inView);
        EXPECT_EQ(pixels.at(160, 120) == Red, c.inView);
    }
}

TEST_F(ProjectionCtrlTest, TheAnchorOfTheRectangleSitsOnTheProjectedPoint) {
    addChild();
    struct Case { const char* fields; const char* position; };
    // From the point 160,120, alignment 1 takes off half the 6 by 4 extent (157,118) and 2 takes
    // off all of it (154,116). The values 7 and -3 act like 1: 160 + 3 - 3 = 160 and 120 - 5 - 2 =
    // 113.
    const Case cases[] = {
        {"", "157 118"},
        {"Tag.hAlign = 0; Tag.vAlign = 0;", "160 120"},
        {"Tag.hAlign = 2; Tag.vAlign = 2;", "154 116"},
        {"Tag.hAlign = 7; Tag.vAlign = -3; Tag.offsetScreen = \"3 -5\";", "160 113"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        eval(std::string("Tag.hAlign = 1; Tag.vAlign = 1; Tag.offsetScreen = \"0 0\";") +
             c.fields);
        frame();
        EXPECT_EQ(position(), c.position);
    }
}

TEST_F(ProjectionCtrlTest, TheAttachedObjectGivesThePointWithItsOffsets) {
    addChild();
    SceneObject* thing = makeThing(Point3F(0, 10, 0));
    // The frame writes the sum back to pointWorld: (0,10,0) + (0,0,1) + (1,0,0) = (1,10,1).
    eval("Tag.setAttachedTo(" + std::to_string(thing->getId()) + ");"
         "Tag.offsetObject = \"0 0 1\"; Tag.offsetWorld = \"1 0 0\";");
    EXPECT_EQ(evalInt("return Tag.getAttachedTo();"), S32(thing->getId()));
    frame();
    EXPECT_EQ(eval("return Tag.pointWorld;"), "1 10 1");
    EXPECT_TRUE(mTag->isInView());
    // Ids that name no scene object detach.
    for (const std::string& id : {std::string("0"), std::string("987654"),
                                  std::to_string(Canvas->getId())}) {
        SCOPED_TRACE(id);
        // Attaching the thing again first means that the 0 read below comes from this id and not
        // from the previous round.
        eval("Tag.setAttachedTo(" + std::to_string(thing->getId()) + ");");
        eval("Tag.setAttachedTo(" + id + ");");
        EXPECT_EQ(evalInt("return Tag.getAttachedTo();"), 0);
    }
}

TEST_F(ProjectionCtrlTest, DeletingTheAttachedObjectDeletesTheControlOnlyWithAutoDelete) {
    addChild();
    eval("Tag.autoDelete = false;");
    makeThing(Point3F(0, 10, 0));
    mTag->setAttachedTo(mThing);
    mThing->deleteSelf();
    mThing = nullptr;
    ASSERT_NE(Sim::lookupObject("Tag"), nullptr);
    EXPECT_EQ(evalInt("return Tag.getAttachedTo();"), 0);
    // This time Tag dies with the thing, so mTag dangles from the second deleteSelf on and must
    // not be used.
    eval("Tag.autoDelete = true;");
    makeThing(Point3F(0, 10, 0));
    mTag->setAttachedTo(mThing);
    mThing->deleteSelf();
    mThing = nullptr;
    EXPECT_EQ(Sim::lookupObject("Tag"), nullptr);
}

TEST_F(ProjectionCtrlTest, TheForcedUpdatePlacesTheControlOutOfRange) {
    addChild();
    // The point is 10 away, beyond a range of 5. updatePosition still works out the place, but
    // leaves the control out of view.
    eval("Tag.visibleDist = 5;");
    frame();
    EXPECT_FALSE(mTag->isInView());
    eval("Tag.hAlign = 0; Tag.vAlign = 0; Tag.updatePosition();");
    EXPECT_EQ(position(), "160 120");
    EXPECT_FALSE(mTag->isInView());
}

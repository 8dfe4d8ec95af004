// Triggers under the world editor over the local pair: ghosted to the client only while an
// edit manager is awake (also one made while it is), drawn in the frame with the datablock's
// edge colour and white plane normals, and picked by the editor's mouse ray through the hull
// while game rays pass through it.
#include "worldEditorFixture.h"

#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "game/trigger.h"
#include "sim/netObject.h"

#include <string>

namespace {

const ColorI EdgeColour(0, 255, 255, 255);
const ColorI White(255, 255, 255, 255);

// A trigger 4 wide, 2 deep and 4 high whose near face lies 8 ahead of the viewer: its side
// edges show at columns 120 and 200 between rows 80 and 160, the far face's at 128 and 192.
std::string triggerScript(const char* name) {
    return std::string("new Trigger(") + name +
           ") { dataBlock = EditedTriggerData; polyhedron = \"-2 0 -2 4 0 0 0 -2 0 0 0 4\";"
           "  position = \"0 10 0\"; };";
}

class WorldEditorTriggerTest : public WorldEditorTest {
protected:
    void SetUp() override {
        WorldEditorTest::SetUp();
        eval("datablock TriggerData(EditedTriggerData) { bboxColor = \"0 1 1 1\"; };");
        eval(triggerScript("EditedTrigger"));
        mTrigger = dynamic_cast<Trigger*>(Sim::lookupObject("EditedTrigger"));
        ASSERT_NE(mTrigger, nullptr);
        mEditor->renderObjHandle = false;
        mEditor->renderObjText = false;
    }
    void TearDown() override {
        if (mManager) {
            sleep();
        }
        for (const char* name : {"EditedTrigger", "LateTrigger"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
        WorldEditorTest::TearDown();
    }
    // An edit manager beside the editor wakes as it joins the awake content and sleeps as it
    // is deleted; it lies in the corner, away from the mouse.
    void wake() {
        mManager = makeControl("TriggerEditManager", "EditManager");
        mManager->resize(Point2I(0, 0), Point2I(1, 1));
        mCanvas->getContent()->addObject(mManager);
    }
    void sleep() {
        mManager->deleteSelf();
        mManager = nullptr;
    }
    // Pixels of the colour along the near face's two side edges.
    static U32 sideEdgePixels(const WindowPixels& pixels, const ColorI& colour) {
        return pixels.countOf(colour, RectI(116, 84, 8, 72)) +
               pixels.countOf(colour, RectI(196, 84, 8, 72));
    }

    Trigger* mTrigger = nullptr;
    GuiControl* mManager = nullptr;
};

} // namespace

TEST_F(WorldEditorTriggerTest, OnlyWhileTheEditorsAreAwakeIsATriggerGhostedDrawnAndPicked) {
    exchange(10);
    EXPECT_EQ(WorldEditor::ghostOf(mTrigger), nullptr);
    EXPECT_EQ(sideEdgePixels(frame(), EdgeColour), 0u);
    EXPECT_EQ(pickAt(140, 120), nullptr);

    wake();
    ASSERT_TRUE(NetObject::isEditorActive());
    exchange(10);
    auto* ghost = dynamic_cast<Trigger*>(WorldEditor::ghostOf(mTrigger));
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->hull().points.size(), 8u);
    EXPECT_EQ(ghost->hull().edges.size(), 12u);
    EXPECT_NEAR((ghost->getPosition() - Point3F(0, 10, 0)).length(), 0.0f, 1e-4f);

    const WindowPixels awake = frame();
    EXPECT_GT(sideEdgePixels(awake, EdgeColour), 100u);
    // The far face's side edges show through the near one.
    EXPECT_GT(awake.countOf(EdgeColour, RectI(124, 92, 8, 56)), 40u);
    // The top face's normal rises from its middle, row 84, for a fifth of a unit.
    EXPECT_GT(awake.countOf(White, RectI(156, 78, 8, 6)), 0u);
    EXPECT_EQ(awake.countOf(White, RectI(156, 100, 8, 8)), 0u);

    // The mouse ray picks the server's trigger through its hull, by the editor's own ray
    // tests and by the container's alike.
    for (bool byObject : {true, false}) {
        SCOPED_TRACE(byObject);
        mEditor->boundingBoxCollision = byObject;
        EXPECT_EQ(pickAt(140, 120), mTrigger);
        EXPECT_EQ(pickAt(190, 90), mTrigger);
        EXPECT_EQ(pickAt(60, 120), nullptr);
        EXPECT_EQ(pickAt(160, 200), nullptr);
    }
    mEditor->boundingBoxCollision = true;

    sleep();
    ASSERT_FALSE(NetObject::isEditorActive());
    exchange(10);
    EXPECT_EQ(WorldEditor::ghostOf(mTrigger), nullptr);
    EXPECT_EQ(sideEdgePixels(frame(), EdgeColour), 0u);
    EXPECT_EQ(pickAt(140, 120), nullptr);
}

TEST_F(WorldEditorTriggerTest, ATriggerMadeWhileTheEditorsAreAwakeIsGhostedAtOnce) {
    wake();
    exchange(10);
    eval(triggerScript("LateTrigger"));
    auto* late = dynamic_cast<Trigger*>(Sim::lookupObject("LateTrigger"));
    ASSERT_NE(late, nullptr);
    exchange(10);
    ASSERT_NE(WorldEditor::ghostOf(late), nullptr);
    sleep();
    exchange(10);
    EXPECT_EQ(WorldEditor::ghostOf(late), nullptr);
}

// The editor manager over a local pair: editing mode follows wake and sleep, and bookmarks
// store and restore the control object's transform.
#include "gameViewTestSupport.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "editor/editManager.h"

namespace {

// Counts the editor hooks it receives.
class HookCounter : public SimObject {
public:
    void onEditorEnable() override { ++enabled; }
    void onEditorDisable() override { ++disabled; }
    U32 enabled = 0;
    U32 disabled = 0;
};

class EditManagerTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        mCanvas = makeCanvas(320, 240);
    }
    // A transform without rotation: the default matrix is the identity, and only column 3, the
    // translation, is written.
    static Matrix44F placedAt(F32 x, F32 y, F32 z) {
        Matrix44F transform;
        transform.setColumn(3, Point3F(x, y, z));
        return transform;
    }
    Point3F viewerPosition() const {
        Point3F position;
        mViewer->getTransform().getColumn(3, position);
        return position;
    }
};

} // namespace

// Takes two managers, one in the content and one in a dialog, through wake and sleep. The flag
// follows the latest event and does not count the managers that are awake: with both awake, one
// pop clears it, and pushing the dialog again sets it.
TEST_F(EditManagerTest, EditingModeLastsWhileAManagerIsAwake) {
    GuiControl* content = makeControl("EditorGui");
    content->addObject(makeControl("Manager1", "EditManager"));
    GuiControl* dialog = makeControl("EditorDialog");
    dialog->addObject(makeControl("Manager2", "EditManager"));
    ASSERT_FALSE(NetObject::isEditorActive());
    mCanvas->setContent(content);
    EXPECT_TRUE(NetObject::isEditorActive());
    mCanvas->pushDialog(dialog, 0);
    EXPECT_TRUE(NetObject::isEditorActive());
    // The first to sleep ends editing mode although the other is still awake.
    mCanvas->popDialog(dialog);
    EXPECT_FALSE(NetObject::isEditorActive());
    mCanvas->pushDialog(dialog, 0);
    EXPECT_TRUE(NetObject::isEditorActive());
    // Replacing the content puts Manager1 to sleep and popping the dialog does the same for
    // Manager2, so neither is awake at the last check.
    mCanvas->setContent(makeControl("PlayScreen"));
    mCanvas->popDialog(dialog);
    EXPECT_FALSE(NetObject::isEditorActive());
}

TEST_F(EditManagerTest, BookmarksStoreAndRestoreTheControlObjectsTransform) {
    // The manager is not put on the canvas, so bookmarks have to work without it being awake.
    makeControl("Manager", "EditManager");
    mViewer->setTransform(placedAt(5, 6, 7));
    eval("Manager.setBookmark(3);");
    mViewer->setTransform(placedAt(-1, -2, -3));
    eval("Manager.gotoBookmark(3);");
    EXPECT_EQ(viewerPosition(), Point3F(5, 6, 7));

    // A bookmark never set is the identity.
    eval("Manager.gotoBookmark(9);");
    // All sixteen elements are compared, so a leftover rotation would fail the test just as a
    // leftover position would.
    const Matrix44F identity;
    for (U32 row = 0; row < 4; ++row) {
        for (U32 column = 0; column < 4; ++column) {
            EXPECT_EQ(mViewer->getTransform()(row, column), identity(row, column));
        }
    }

    // Indices outside 0..9 neither store nor move.
    for (const char* index : {"10", "-1"}) {
        SCOPED_TRACE(index);
        // Store at (1, 1, 1), move to (2, 2, 2), then recall: if the index were accepted by both
        // calls, the viewer would be back at (1, 1, 1).
        mViewer->setTransform(placedAt(1, 1, 1));
        eval(std::string("Manager.setBookmark(") + index + ");");
        mViewer->setTransform(placedAt(2, 2, 2));
        eval(std::string("Manager.gotoBookmark(") + index + ");");
        EXPECT_EQ(viewerPosition(), Point3F(2, 2, 2));
    }
    eval("Manager.gotoBookmark(3);");
    EXPECT_EQ(viewerPosition(), Point3F(5, 6, 7));
}

TEST_F(EditManagerTest, WakingAndSleepingCallTheHooksOfEveryObjectInTheGroupTree) {
    // Groups are walked into, other sets are not.
    auto* outer = new SimGroup;
    ASSERT_TRUE(outer->addToSim());
    Sim::rootGroup()->addObject(outer);
    auto* inner = new SimGroup;
    ASSERT_TRUE(inner->addToSim());
    outer->addObject(inner);
    auto* set = new SimSet;
    ASSERT_TRUE(set->addToSim());
    inner->addObject(set);
    // One counter sits at each depth: top in the outer group, deep in the nested group, and inSet
    // in a plain set inside that.
    HookCounter top, deep, inSet;
    for (HookCounter* counter : {&top, &deep, &inSet}) {
        ASSERT_TRUE(counter->addToSim());
    }
    outer->addObject(&top);
    inner->addObject(&deep);
    set->addObject(&inSet);

    GuiControl* content = makeControl("EditorGui");
    content->addObject(makeControl("Manager", "EditManager"));
    mCanvas->setContent(content);
    mCanvas->setContent(makeControl("PlayScreen"));
    for (HookCounter* counter : {&top, &deep}) {
        EXPECT_EQ(counter->enabled, 1u);
        EXPECT_EQ(counter->disabled, 1u);
    }
    EXPECT_EQ(inSet.enabled, 0u);
    EXPECT_EQ(inSet.disabled, 0u);
    // The counters live on the stack, so they are taken out of the sim before the groups are
    // deleted and before they go out of scope.
    for (HookCounter* counter : {&top, &deep, &inSet}) {
        counter->removeFromSim();
    }
    outer->deleteSelf();
}

// The editor manager over a local pair: editing mode follows wake and sleep, and bookmarks
// store and restore the control object's transform.
#include "gameViewTestSupport.h"

#include "editor/editManager.h"

namespace {

class EditManagerTest : public GameViewTest {
protected:
    void SetUp() override {
        GameViewTest::SetUp();
        mCanvas = makeCanvas(320, 240);
    }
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
    mCanvas->setContent(makeControl("PlayScreen"));
    mCanvas->popDialog(dialog);
    EXPECT_FALSE(NetObject::isEditorActive());
}

TEST_F(EditManagerTest, BookmarksStoreAndRestoreTheControlObjectsTransform) {
    makeControl("Manager", "EditManager");
    mViewer->setTransform(placedAt(5, 6, 7));
    eval("Manager.setBookmark(3);");
    mViewer->setTransform(placedAt(-1, -2, -3));
    eval("Manager.gotoBookmark(3);");
    EXPECT_EQ(viewerPosition(), Point3F(5, 6, 7));

    // A bookmark never set is the identity.
    eval("Manager.gotoBookmark(9);");
    const Matrix44F identity;
    for (U32 row = 0; row < 4; ++row) {
        for (U32 column = 0; column < 4; ++column) {
            EXPECT_EQ(mViewer->getTransform()(row, column), identity(row, column));
        }
    }

    // Indices outside 0..9 neither store nor move.
    for (const char* index : {"10", "-1"}) {
        SCOPED_TRACE(index);
        mViewer->setTransform(placedAt(1, 1, 1));
        eval(std::string("Manager.setBookmark(") + index + ");");
        mViewer->setTransform(placedAt(2, 2, 2));
        eval(std::string("Manager.gotoBookmark(") + index + ");");
        EXPECT_EQ(viewerPosition(), Point3F(2, 2, 2));
    }
    eval("Manager.gotoBookmark(3);");
    EXPECT_EQ(viewerPosition(), Point3F(5, 6, 7));
}

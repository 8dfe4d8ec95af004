// EditManager: the invisible control the editor's GUI holds. While it is awake the world is
// in editing mode (NetObject's editor flag, which scene objects read to show their editor
// features); it also keeps ten camera bookmarks for the local player's control object.
#pragma once

#include "gui/guiControl.h"
#include "math/mMatrix.h"

class EditManager : public GuiControl {
public:
    DECLARE_CONOBJECT(EditManager, GuiControl);

    static constexpr S32 BookmarkCount = 10;

    bool onWake() override;
    void onSleep() override;

    // The local client's control object on the server, stored into or moved to a bookmark;
    // indices outside 0..9 and a missing object change nothing.
    void setBookmark(S32 index);
    void gotoBookmark(S32 index);

private:
    Matrix44F mBookmarks[BookmarkCount];
};

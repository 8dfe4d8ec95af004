// What the tree view tests share: an awake GuiTreeViewCtrl "Tree" inside the scroll control
// "Scroller" of a 640 x 480 canvas, its profile "TreeLook" with the test font and a bitmap
// array of 13 cells, script callbacks that append to "$log", and the group "TreeData" that
// holds the objects a test shows, deleted at the test's end.
#pragma once

#include "guiGLSupport.h"

#include "gui/guiTreeViewCtrl.h"

#include <string>

class TreeViewTest : public GuiGLTest {
protected:
    // Cell i of the bitmap array is CellWidthBase + i wide; cell 0 is CellZeroHeight high,
    // the others CellHeight.
    static constexpr S32 CellWidthBase = 12;
    static constexpr S32 CellZeroHeight = 18;
    static constexpr S32 CellHeight = 16;
    static constexpr U32 CellCount = 13;
    static ColorI cellColor(U32 index);
    static S32 cellWidth(U32 index) { return CellWidthBase + S32(index); }

    void SetUp() override;
    void TearDown() override;

    // The callbacks logged since the last call, and "$log" emptied.
    static std::string takeLog();
    // A root, script-made plain item: its id.
    static S32 insert(S32 parent, const char* text, const char* value = "");
    // The ids of the visible rows, blank-separated.
    std::string rows() const;
    // The canvas point of a spot of a row, x measured from the control's left edge.
    Point2I rowPoint(S32 row, S32 x, S32 yInRow = 5) const;

    GuiCanvas* mCanvas = nullptr;
    GuiTreeViewCtrl* mTree = nullptr;
};

// GuiArray2Ctrl: lays its children out in a grid of lines (columns of given widths filled
// row by row, or rows of given heights filled column by column) with a uniform spacing,
// creates children from a class name, and highlights one cell that the arrow keys move.
// Unlike GuiArrayCtrl its cells are real controls.
#pragma once

#include "core/vector.h"
#include "gui/guiControl.h"

#include <string>

class GuiArray2Ctrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiArray2Ctrl, GuiControl);
    static void registerFields();

    GuiArray2Ctrl();

    bool onAdd() override;
    void dropObject(SimObject* object) override;
    using GuiControl::dropObject;
    bool onKeyDown(const GuiEvent& event) override;

    // Lays the children out and fits the grid around them.
    void reseatChildren();
    // A child of the class (childrenClassName when null), or null after logging why.
    GuiControl* addChild(const char* className, GuiControlProfile* profile);
    // Deletes members from the front or creates children until there are count; the count
    // present afterwards.
    S32 setNumChildren(S32 count, const char* className, GuiControlProfile* profile);
    // Takes a descendant out of the grid, parking it in "GuiGroup"; false for any other.
    bool removeChild(GuiControl* child);
    bool reorderChild(GuiControl* child, SimObject* before);
    GuiControl* closestChildToPoint(const Point2I& canvasPoint);
    void hiliteCell(S32 column, S32 row);
    // The cell of a member at that index.
    Point2I cellOfIndex(S32 index) const;
    // The child in the cell, or null when the cell is empty.
    GuiControl* childInCell(S32 column, S32 row) const;
    GuiControl* hilitedChild() const { return childInCell(mHilitedCell.x, mHilitedCell.y); }
    // The script form of line sizes: whole numbers separated by blanks, then a TAB and the
    // cross size; a text longer than the buffer is given as "".
    static constexpr U32 ExtentsTextBytes = 1024;
    static Vector<S32> parseLineSizes(const char* text);
    static std::string lineSizesText(const Vector<S32>& sizes, S32 crossSize);
    // Negative sizes become 0.
    void setChildrenExtents(const Vector<S32>& lineSizes, S32 crossSize);

    const Vector<S32>& getLineSizes() const { return mLineSizes; }
    S32 getCrossSize() const { return mCrossSize; }
    S32 getNumChildren() const { return mNumChildren; }
    S32 getSpacing() const { return mSpacing; }
    void setSpacing(S32 spacing) { mSpacing = spacing; }
    // Fixed lines of one extent; -1 in either leaves the line sizes as set.
    void setChildrenExtent(S32 numRowsOrCols, const Point2I& extent) {
        mNumRowsOrCols = numRowsOrCols;
        mChildrenExtent = extent;
    }
    StringTableEntry getChildrenClassName() const { return mChildrenClassName; }
    void setChildrenClassName(const char* className);
    const Point2I& getHilitedCell() const { return mHilitedCell; }
    S32 columnCount() const;
    S32 rowCount() const;

private:
    // The fixed extent of every child, when numRowsOrCols and childrenExtent are all set.
    void applyChildrenExtent();
    // A child's extent from its line.
    Point2I childExtent(S32 index) const;
    Point2I nextCellForKey(U8 keyCode) const;

    S32 mNumRowsOrCols = -1;
    Point2I mChildrenExtent;
    U8 mInRows = 0;
    S32 mSpacing = 2;
    StringTableEntry mChildrenClassName;
    Point2I mHilitedCell;
    U8 mKeyWrapX = 1;
    U8 mKeyWrapY = 0;

    // Column widths (rows layout: row heights), one per line.
    Vector<S32> mLineSizes;
    // The size across the lines.
    S32 mCrossSize = 20;
    S32 mNumChildren = 0;
};

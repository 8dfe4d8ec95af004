// GuiFrameSetCtrl's fields, per-frame records, layout and drawing.
#include "gui/guiFrameSetCtrl.h"

#include "console/consoleTypes.h"
#include "dgl/draw2D.h"

#include <algorithm>
#include <cmath>

// Tiles child controls into a grid kept as two lists of pixel offsets, one for columns and one for
// rows. Children fill the cells in child order, so child i sits in column i % columns and row i /
// columns, and mFrameDetails runs parallel to the child list. Resizing, waking and adding a child
// while awake lead to layout, which may first rewrite the offsets and then sizes the children from
// them. Render paints the dividers, which lie in the pixels just before an offset.
IMPLEMENT_CONOBJECT(GuiFrameSetCtrl);

namespace {

const EnumTable::Value FrameStateValues[] = {
    {GuiFrameSetCtrl::AlwaysOn, "alwaysOn"},
    {GuiFrameSetCtrl::AlwaysOff, "alwaysOff"},
    {GuiFrameSetCtrl::Dynamic, "dynamic"},
};
const EnumTable FrameStateTable = {3, FrameStateValues};

} // namespace

GuiFrameSetCtrl::GuiFrameSetCtrl() : mBorderColor(0, 0, 0, 1) {
    // One offset of 0 in each list makes a single cell that fills the control.
    mColumns.pushBack(0);
    mRows.pushBack(0);
    findCursors();
}

void GuiFrameSetCtrl::registerFields() {
    typedef GuiFrameSetCtrl C;
    Parent::registerFields();
    declareScalarField("columns", TypeS32Vector, Offset(mColumns, C));
    declareScalarField("rows", TypeS32Vector, Offset(mRows, C));
    declareScalarField("borderWidth", TypeS32, Offset(mBorderWidth, C));
    declareScalarField("borderColor", TypeColorI, Offset(mBorderColor, C));
    declareField("borderEnable", TypeEnum, Offset(mBorderEnable, C), 1, &FrameStateTable);
    declareField("borderMovable", TypeEnum, Offset(mBorderMovable, C), 1, &FrameStateTable);
    declareScalarField("autoBalance", TypeBool, Offset(mAutoBalance, C));
    declareScalarField("fudgeFactor", TypeS32, Offset(mFudgeFactor, C));
}

// ---- Frames --------------------------------------------------------------------------------

void GuiFrameSetCtrl::addObject(SimObject* object) {
    const U32 before = size();
    Parent::addObject(object);
    // If the parent call added nothing, no record is made either; an extra one would shift the
    // details against the children.
    if (size() == before) {
        return;
    }
    FrameDetail detail;
    detail.minExtent = static_cast<GuiControl*>(at(size() - 1))->getMinExtent();
    mFrameDetails.pushBack(detail);
    if (mAwake) {
        layout(false);
    }
}

void GuiFrameSetCtrl::dropObject(SimObject* object) {
    for (U32 i = 0; i < size(); ++i) {
        if (at(i) == object && i < mFrameDetails.size()) {
            // Done before the parent drops the child, while its index can still be found. Later
            // records move down along with their children.
            mFrameDetails.eraseAt(i);
            break;
        }
    }
    Parent::dropObject(object);
}

GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::frameDetail(S32 childIndex) {
    if (childIndex < 0 || U32(childIndex) >= size() || U32(childIndex) >= mFrameDetails.size()) {
        return nullptr;
    }
    return &mFrameDetails[U32(childIndex)];
}

// ---- Layout --------------------------------------------------------------------------------

void GuiFrameSetCtrl::resize(const Point2I& position, const Point2I& extent) {
    Parent::resize(position, extent);
    layout(mAutoBalance != 0);
}

bool GuiFrameSetCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    layout(false);
    return true;
}

// Shares out what the dividers leave and rounds each offset down. With a length of 300, three
// columns and a border of 4, the step is 292 / 3 + 4 = 101.33, which gives offsets 0, 101 and 202.
// Both lists must be non-empty, as layout checks.
void GuiFrameSetCtrl::balanceOffsets() {
    const auto spread = [this](Vector<S32>& offsets, S32 length) {
        const F32 step = F32(length - S32(offsets.size() - 1) * mBorderWidth) /
                             F32(offsets.size()) +
                         F32(mBorderWidth);
        for (U32 i = 0; i < offsets.size(); ++i) {
            offsets[i] = S32(std::floor(F32(i) * step));
        }
    };
    spread(mColumns, mBounds.extent.x);
    spread(mRows, mBounds.extent.y);
}

// From the last boundary back, each pushed towards the start as far as its frame's minimum
// size needs; the frame of column j is in the first row, the frame of row j in the first
// column.
void GuiFrameSetCtrl::keepMinimumSizes() {
    const U32 columns = mColumns.size();
    const auto push = [this, columns](Vector<S32>& offsets, S32 length, bool vertical) {
        const auto minimum = [&](S32 j) {
            const FrameDetail& detail = mFrameDetails[vertical ? U32(j) * columns : U32(j)];
            return vertical ? detail.minExtent.y : detail.minExtent.x;
        };
        // The walk ends at the first boundary that needs no push. With length 300, offsets 0, 100
        // and 290 and minimums of 20, the last is 10 too far and moves to 280; the one at 100 then
        // has room and stays.
        S32 j = S32(offsets.size()) - 1;
        S32 d = minimum(j) + offsets[U32(j)] - length;
        while (d > 0) {
            offsets[U32(j)] -= d;
            if (--j < 0) {
                break;
            }
            d = minimum(j) + offsets[U32(j)] - offsets[U32(j + 1)];
        }
    };
    push(mColumns, mBounds.extent.x, false);
    push(mRows, mBounds.extent.y, true);
}

void GuiFrameSetCtrl::layout(bool balance) {
    const U32 columns = mColumns.size();
    const U32 rows = mRows.size();
    // Balancing ignores minimum sizes. Otherwise they are applied when there is exactly one record
    // per cell, since keepMinimumSizes looks up records by cell position and would run past the
    // end of a shorter list.
    if (balance && columns > 0 && rows > 0) {
        balanceOffsets();
    } else if (!balance && columns > 0 && rows > 0 &&
               mFrameDetails.size() == columns * rows) {
        keepMinimumSizes();
    }
    const Point2I extent = mBounds.extent;
    U32 column = 0;
    U32 row = 0;
    for (U32 i = 0; i < size(); ++i) {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child) {
            // Skipped before the column advances, so such a child uses up no cell.
            continue;
        }
        if (row >= rows || columns == 0) {
            // Children without a cell are parked just past the bottom right corner, outside the
            // visible area.
            child->resize(extent, Point2I(20, 20));
            continue;
        }
        const S32 x = mColumns[column];
        const S32 y = mRows[row];
        // A cell ends where the next divider begins, and the last one runs to the edge. Offsets 0
        // and 101 with a border of 4 and a width of 300 give widths 97 and 199.
        const S32 width = column + 1 < columns ? mColumns[column + 1] - mBorderWidth - x
                                               : extent.x - x;
        const S32 height = row + 1 < rows ? mRows[row + 1] - mBorderWidth - y : extent.y - y;
        child->resize(Point2I(x, y), Point2I(width, height));
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiFrameSetCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const RectI bounds(offset, mBounds.extent);
    GuiControlProfile* profile = getProfile();
    if (profile && profile->opaque) {
        Draw2D::solidRect(bounds, profile->fillColor);
    }
    if (mBorderEnable != AlwaysOff) {
        // Starts at 1 because the first column has no divider before it. An offset of 101 with a
        // border of 4 paints pixels 97 to 100, the same strip that hitTestDividers accepts. The
        // fudge factor shortens both ends.
        for (U32 i = 1; i < mColumns.size(); ++i) {
            Draw2D::solidRect(RectI(offset.x + mColumns[i] - mBorderWidth,
                                    offset.y + mFudgeFactor, mBorderWidth,
                                    mBounds.extent.y - 2 * mFudgeFactor),
                              mBorderColor);
        }
        for (U32 j = 1; j < mRows.size(); ++j) {
            Draw2D::solidRect(RectI(offset.x + mFudgeFactor, offset.y + mRows[j] - mBorderWidth,
                                    mBounds.extent.x - 2 * mFudgeFactor, mBorderWidth),
                              mBorderColor);
        }
    }
    if (profile && profile->border) {
        Draw2D::frameRect(bounds, profile->borderColor);
    }
    renderChildren(offset, updateRect);
}

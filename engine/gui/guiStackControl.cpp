// GuiStackControl's fields, layout triggers, the column and row layouts and its script
// method.
#include "gui/guiStackControl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"

#include <algorithm>

// Arranges child controls one after another and fits its own size to the result. Adding, dropping
// or resizing a child, resizing the stack and waking all lead to updateStack, which picks a
// direction and hands over to the column or row layout. Those layouts resize children and the
// stack itself, which calls back into the same triggers, so mUpdating turns the nested calls into
// no-ops.
IMPLEMENT_CONOBJECT(GuiStackControl);

namespace {

const EnumTable::Value StackingTypeValues[] = {
    {GuiStackControl::Vertical, "Vertical"},
    {GuiStackControl::Horizontal, "Horizontal"},
    {GuiStackControl::Dynamic, "Dynamic"},
};
// The count must match the number of entries in the array above.
const EnumTable StackingTypeTable = {3, StackingTypeValues};

const EnumTable::Value HorizStackingValues[] = {
    {GuiStackControl::LeftToRight, "Left to Right"},
    {GuiStackControl::RightToLeft, "Right to Left"},
};
const EnumTable HorizStackingTable = {2, HorizStackingValues};

const EnumTable::Value VertStackingValues[] = {
    {GuiStackControl::TopToBottom, "Top to Bottom"},
    {GuiStackControl::BottomToTop, "Bottom to Top"},
};
const EnumTable VertStackingTable = {2, VertStackingValues};

} // namespace

// This minimum is the floor that resize enforces, so an empty stack still measures 24 by 24.
GuiStackControl::GuiStackControl() {
    mMinExtent.set(24, 24);
}

void GuiStackControl::registerFields() {
    typedef GuiStackControl C;
    beginFieldGroup("Stacking");
    declareField("StackingType", TypeEnum, Offset(mStackingType, C), 1, &StackingTypeTable);
    declareField("HorizStacking", TypeEnum, Offset(mHorizStacking, C), 1, &HorizStackingTable);
    declareField("VertStacking", TypeEnum, Offset(mVertStacking, C), 1, &VertStackingTable);
    declareScalarField("Padding", TypeS32, Offset(mPadding, C));
    endFieldGroup("Stacking");
    Parent::registerFields();
}

void GuiStackControl::addObject(SimObject* object) {
    // The parent's work comes first so that the new child is already in the list when the layout
    // runs.
    Parent::addObject(object);
    updateStack();
}

void GuiStackControl::dropObject(SimObject* object) {
    Parent::dropObject(object);
    updateStack();
}

void GuiStackControl::resize(const Point2I& position, const Point2I& extent) {
    // Marked dirty on both sides of the change, to cover the old and the new bounds.
    markDirty();
    mBounds.point = position;
    mBounds.extent.set(std::max(extent.x, mMinExtent.x), std::max(extent.y, mMinExtent.y));
    if (GuiControl* parent = getParent()) {
        parent->onChildResized(this);
    }
    markDirty();
    // Does nothing when a running layout made this call; the children are already placed by then.
    updateStack();
}

void GuiStackControl::onChildResized(GuiControl*) {
    updateStack();
}

bool GuiStackControl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    updateStack();
    return true;
}

void GuiStackControl::updateStack() {
    if (mUpdating) {
        return;
    }
    mUpdating = true;
    bool column = mStackingType == Vertical;
    bool row = mStackingType == Horizontal;
    // The longer side decides: 200 by 50 becomes a row, 50 by 200 a column. A square picks neither
    // and leaves the children where they are.
    if (mStackingType == Dynamic) {
        row = mBounds.extent.x > mBounds.extent.y;
        column = mBounds.extent.y > mBounds.extent.x;
    }
    if (column) {
        stackColumn(mVertStacking == BottomToTop);
    } else if (row && mHorizStacking == LeftToRight) {
        stackRow();
    }
    mUpdating = false;
}

// Top to bottom in list order; "Bottom to Top" visits the children from the last, so the
// first child ends lowest.
void GuiStackControl::stackColumn(bool fromLast) {
    S32 total = 0;
    const S32 count = S32(size());
    for (S32 n = 0; n < count; ++n) {
        auto* child = dynamic_cast<GuiControl*>(at(U32(fromLast ? count - 1 - n : n)));
        if (!child || !child->isVisible()) {
            continue;
        }
        child->resize(Point2I(0, total), Point2I(mBounds.extent.x, child->getExtent().y));
        // The height is read back after the resize, as the child may not have taken the size it
        // was given. The gap follows the last child too: heights 20 and 30 with padding 5 put the
        // children at 0 and 25 and give a total of 55 + 5 = 60.
        total += child->getExtent().y + mPadding;
    }
    if (mBounds.extent.y < total) {
        resize(mBounds.point, Point2I(mBounds.extent.x, total));
    } else if (mBounds.extent.y > total) {
        resize(mBounds.point, Point2I(mBounds.extent.x, std::max(total, mMinExtent.y)));
    }
}

void GuiStackControl::stackRow() {
    S32 total = 0;
    for (U32 i = 0; i < size(); ++i) {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child || !child->isVisible()) {
            continue;
        }
        child->resize(Point2I(total, 0), Point2I(child->getExtent().x, mBounds.extent.y));
        total += child->getExtent().x + mPadding;
    }
    // A row only widens. When its children need less than the current width, the width stays.
    if (mBounds.extent.x < total) {
        resize(mBounds.point, Point2I(total, mBounds.extent.y));
    }
}

// Lets scripts lay out again after changes that trigger nothing themselves, such as writing the
// stacking fields.
ConsoleMethod(GuiStackControl, updateStack, void, 2, 2, "") {
    object->updateStack();
}

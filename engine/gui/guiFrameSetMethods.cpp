// GuiFrameSetCtrl's column and row operations and its script methods.
#include "gui/guiFrameSetCtrl.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// The state named exactly, or -1.
S32 parseFrameState(const char* text) {
    // The index found is returned as the state, so the order must match the FrameState values.
    const char* names[] = {"alwaysOn", "alwaysOff", "dynamic"};
    for (S32 i = 0; i < 3; ++i) {
        if (stringCompare(text, names[i]) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

void GuiFrameSetCtrl::addColumn() {
    // The 0 is a placeholder, since balancing recomputes all offsets, including those the user
    // dragged. Children are also dealt out anew: going from two columns to three moves child 2
    // from the start of the second row to the end of the first.
    mColumns.pushBack(0);
    layout(true);
}

void GuiFrameSetCtrl::addRow() {
    mRows.pushBack(0);
    layout(true);
}

void GuiFrameSetCtrl::removeColumn() {
    if (mColumns.empty()) {
        Con::logError("No columns exist to remove");
        return;
    }
    // Children stay attached. With the last column gone there are no cells, and layout parks them
    // all outside the control.
    mColumns.popBack();
    layout(true);
}

void GuiFrameSetCtrl::removeRow() {
    if (mRows.empty()) {
        Con::logError("No rows exist to remove");
        return;
    }
    mRows.popBack();
    layout(true);
}

S32 GuiFrameSetCtrl::getColumnOffset(S32 index) const {
    if (index < 0 || U32(index) >= mColumns.size()) {
        Con::logError("Column index out of range");
        // The 0 returned here is also a normal offset for the first column, so the log message is
        // what tells the two apart.
        return 0;
    }
    return mColumns[U32(index)];
}

S32 GuiFrameSetCtrl::getRowOffset(S32 index) const {
    if (index < 0 || U32(index) >= mRows.size()) {
        Con::logError("Row index out of range");
        return 0;
    }
    return mRows[U32(index)];
}

void GuiFrameSetCtrl::setColumnOffset(S32 index, S32 offset) {
    if (index < 0 || U32(index) >= mColumns.size()) {
        Con::logError("Column index out of range");
        return;
    }
    // The offset may equal a neighbour's but not pass it: with columns 0, 101 and 202, index 1
    // takes 0 to 202. The first column has no lower bound here and the last no upper one.
    if ((index > 0 && offset < mColumns[U32(index - 1)]) ||
        (U32(index + 1) < mColumns.size() && offset > mColumns[U32(index + 1)])) {
        Con::logError("Invalid column offset");
        return;
    }
    mColumns[U32(index)] = offset;
    // When the grid has one frame per cell, this may push the offset back to respect minimum
    // sizes, so reading it afterwards can give a smaller value than was set.
    layout(false);
}

void GuiFrameSetCtrl::setRowOffset(S32 index, S32 offset) {
    if (index < 0 || U32(index) >= mRows.size()) {
        Con::logError("Row index out of range");
        return;
    }
    // The same ordering rule as for columns, with the rows above and below as neighbours.
    if ((index > 0 && offset < mRows[U32(index - 1)]) ||
        (U32(index + 1) < mRows.size() && offset > mRows[U32(index + 1)])) {
        Con::logError("Invalid row offset");
        return;
    }
    mRows[U32(index)] = offset;
    layout(false);
}

ConsoleMethod(GuiFrameSetCtrl, frameBorder, void, 3, 4, "(index [, state])") {
    if (GuiFrameSetCtrl::FrameDetail* detail = object->frameDetail(stringToInt(argv[2]))) {
        // Leaving the state out means Dynamic. An unknown name gives -1 and keeps the old state;
        // the test is for zero or more because AlwaysOn is 0.
        const S32 state = argc > 3 ? parseFrameState(argv[3]) : GuiFrameSetCtrl::Dynamic;
        if (state >= 0) {
            detail->borderEnable = state;
        }
    }
}

ConsoleMethod(GuiFrameSetCtrl, frameMovable, void, 3, 4, "(index [, state])") {
    if (GuiFrameSetCtrl::FrameDetail* detail = object->frameDetail(stringToInt(argv[2]))) {
        const S32 state = argc > 3 ? parseFrameState(argv[3]) : GuiFrameSetCtrl::Dynamic;
        if (state >= 0) {
            // Read by settleMovableHit at each drag step, so no layout is needed for it to take
            // effect.
            detail->borderMovable = state;
        }
    }
}

ConsoleMethod(GuiFrameSetCtrl, frameMinExtent, void, 5, 5, "(index, width, height)") {
    if (GuiFrameSetCtrl::FrameDetail* detail = object->frameDetail(stringToInt(argv[2]))) {
        // Negative sizes become 0. The frames are not laid out here: the new minimum shows at the
        // next unbalanced layout, or as a limit when a divider is dragged.
        detail->minExtent.set(std::max(stringToInt(argv[3]), 0),
                              std::max(stringToInt(argv[4]), 0));
    }
}

ConsoleMethod(GuiFrameSetCtrl, addColumn, void, 2, 2, "") {
    object->addColumn();
}

ConsoleMethod(GuiFrameSetCtrl, addRow, void, 2, 2, "") {
    object->addRow();
}

ConsoleMethod(GuiFrameSetCtrl, removeColumn, void, 2, 2, "") {
    object->removeColumn();
}

ConsoleMethod(GuiFrameSetCtrl, removeRow, void, 2, 2, "") {
    object->removeRow();
}

ConsoleMethod(GuiFrameSetCtrl, getColumnCount, S32, 2, 2, "") {
    // Counts the grid's offsets and not its children, so it can be 0 while frames are still
    // attached.
    return S32(object->getColumns().size());
}

ConsoleMethod(GuiFrameSetCtrl, getRowCount, S32, 2, 2, "") {
    return S32(object->getRows().size());
}

ConsoleMethod(GuiFrameSetCtrl, getColumnOffset, S32, 3, 3, "(index)") {
    return object->getColumnOffset(stringToInt(argv[2]));
}

ConsoleMethod(GuiFrameSetCtrl, getRowOffset, S32, 3, 3, "(index)") {
    return object->getRowOffset(stringToInt(argv[2]));
}

ConsoleMethod(GuiFrameSetCtrl, setColumnOffset, void, 4, 4, "(index, offset)") {
    object->setColumnOffset(stringToInt(argv[2]), stringToInt(argv[3]));
}

ConsoleMethod(GuiFrameSetCtrl, setRowOffset, void, 4, 4, "(index, offset)") {
    object->setRowOffset(stringToInt(argv[2]), stringToInt(argv[3]));
}

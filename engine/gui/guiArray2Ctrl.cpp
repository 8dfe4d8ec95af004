// GuiArray2Ctrl's fields, cells, layout, child creation, highlight and keys.
#include "gui/guiArray2Ctrl.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/log.h"
#include "core/stringSplit.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>

// Keeps a grid of child controls in one flat member list: a member's index and the number of lines
// decide its cell, so no cell is stored per child. Script sizes or the fixed extent fields set the
// line sizes and the cross size; from these reseatChildren places the members and fits the control
// around them. mNumChildren says how many leading members count as grid children, and layout, cell
// lookup and highlight stop there. The highlight is a cell rather than a child, so a relayout
// clears it. Script methods are called on the way and may delete objects.
IMPLEMENT_CONOBJECT(GuiArray2Ctrl);

namespace {

// The caller owns the buffer, so two numbers in one call need two buffers. Sixteen bytes hold the
// longest S32, -2147483648, with its 11 characters and terminator.
const char* numberText(char (&buffer)[16], S32 value) {
    formatBuffer(buffer, sizeof(buffer), "%d", value);
    return buffer;
}

// Accepts null so that callers can pass hilitedChild() on when no cell is highlighted.
void callChild(GuiControl* child, const char* method) {
    if (child) {
        Con::executeObjectMethod(child, 1, method);
    }
}

} // namespace

// Starts as three columns 20 wide, because mInRows is 0. The -1 values mean no fixed child extent
// and no highlighted cell.
GuiArray2Ctrl::GuiArray2Ctrl()
    : mChildrenExtent(-1, -1), mChildrenClassName(internString("GuiControl")),
      mHilitedCell(-1, -1) {
    mActive = true;
    for (S32 i = 0; i < 3; ++i) {
        mLineSizes.pushBack(20);
    }
}

// Line sizes and the cross size are not fields: they come from numRowsOrCols with childrenExtent,
// or from setChildrenExtents. A new spacing or extent moves children only at the next layout.
void GuiArray2Ctrl::registerFields() {
    typedef GuiArray2Ctrl C;
    beginFieldGroup("Array2");
    declareScalarField("numRowsOrCols", TypeS32, Offset(mNumRowsOrCols, C));
    declareScalarField("childrenExtent", TypePoint2I, Offset(mChildrenExtent, C));
    declareScalarField("inRows", TypeBool, Offset(mInRows, C));
    declareScalarField("spacing", TypeS32, Offset(mSpacing, C));
    declareScalarField("childrenClassName", TypeString, Offset(mChildrenClassName, C));
    declareScalarField("hilitedCell", TypePoint2I, Offset(mHilitedCell, C));
    declareScalarField("keyWrapX", TypeBool, Offset(mKeyWrapX, C));
    declareScalarField("keyWrapY", TypeBool, Offset(mKeyWrapY, C));
    endFieldGroup("Array2");
    Parent::registerFields();
}

bool GuiArray2Ctrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    reseatChildren();
    return true;
}

void GuiArray2Ctrl::dropObject(SimObject* object) {
    Parent::dropObject(object);
    // Keeps the count from outrunning the list after a removal. It only lowers the count; raising
    // it is left to addChild and setNumChildren.
    mNumChildren = std::min(mNumChildren, S32(size()));
}

// ---- Cells ---------------------------------------------------------------------------------

S32 GuiArray2Ctrl::columnCount() const {
    const S32 lines = S32(mLineSizes.size());
    if (lines == 0) {
        return 0;
    }
    // Rounds up so that a part-filled last line counts: 7 children in 3 lines give (7 + 2) / 3 = 3
    // columns.
    return mInRows ? (mNumChildren + lines - 1) / lines : lines;
}

S32 GuiArray2Ctrl::rowCount() const {
    const S32 lines = S32(mLineSizes.size());
    if (lines == 0) {
        return 0;
    }
    return mInRows ? lines : (mNumChildren + lines - 1) / lines;
}

Point2I GuiArray2Ctrl::cellOfIndex(S32 index) const {
    const S32 lines = S32(mLineSizes.size());
    if (lines == 0 || index < 0) {
        return Point2I(-1, -1);
    }
    // With 3 lines, index 5 is column 2, row 1 when filling row by row, and column 1, row 2 when
    // filling column by column.
    return mInRows ? Point2I(index / lines, index % lines) : Point2I(index % lines, index / lines);
}

// The inverse of cellOfIndex: with 3 columns, column 2 of row 1 gives index 2 + 1 * 3 = 5.
GuiControl* GuiArray2Ctrl::childInCell(S32 column, S32 row) const {
    const S32 lines = S32(mLineSizes.size());
    if (column < 0 || row < 0) {
        return nullptr;
    }
    const S32 along = mInRows ? row : column;
    const S32 across = mInRows ? column : row;
    // Without this test column 3 of row 0 in a 3-column grid would give index 3, which is the
    // child at column 0 of row 1.
    if (along >= lines) {
        return nullptr;
    }
    const S32 index = along + across * lines;
    if (index >= mNumChildren || index >= S32(size())) {
        return nullptr;
    }
    return dynamic_cast<GuiControl*>(at(U32(index)));
}

// While numRowsOrCols and childrenExtent are all set, reseatChildren replaces these sizes with the
// fixed ones.
void GuiArray2Ctrl::setChildrenExtents(const Vector<S32>& lineSizes, S32 crossSize) {
    mLineSizes.clear();
    for (S32 lineSize : lineSizes) {
        mLineSizes.pushBack(std::max(lineSize, 0));
    }
    mCrossSize = std::max(crossSize, 0);
    reseatChildren();
}

Vector<S32> GuiArray2Ctrl::parseLineSizes(const char* text) {
    return readWholeNumbers(text);
}

// Widths 80, 120 and 60 with a cross size of 20 give "80 120 60", a TAB and "20".
std::string GuiArray2Ctrl::lineSizesText(const Vector<S32>& sizes, S32 crossSize) {
    std::string text;
    for (U32 i = 0; i < sizes.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += std::to_string(sizes[i]);
    }
    text += '\t';
    text += std::to_string(crossSize);
    return text;
}

void GuiArray2Ctrl::setChildrenClassName(const char* className) {
    mChildrenClassName = internString(className ? className : "");
}

// ---- Layout --------------------------------------------------------------------------------

void GuiArray2Ctrl::applyChildrenExtent() {
    // One -1 is enough to keep the line sizes already there.
    if (mNumRowsOrCols == -1 || mChildrenExtent.x == -1 || mChildrenExtent.y == -1) {
        return;
    }
    mLineSizes.clear();
    // With 4 and an extent of 64 by 48, columns become four widths of 64 and a cross size of 48;
    // rows become four heights of 48 and a cross size of 64.
    for (S32 i = 0; i < mNumRowsOrCols; ++i) {
        mLineSizes.pushBack(mInRows ? mChildrenExtent.y : mChildrenExtent.x);
    }
    mCrossSize = mInRows ? mChildrenExtent.x : mChildrenExtent.y;
}

// Needs at least one line, or the remainder divides by zero; both callers test for that first.
Point2I GuiArray2Ctrl::childExtent(S32 index) const {
    const S32 lineSize = mLineSizes[U32(index % S32(mLineSizes.size()))];
    return mInRows ? Point2I(mCrossSize, lineSize) : Point2I(lineSize, mCrossSize);
}

// With spacing 2 and three columns of 20 by 20, children sit at x 2, 24 and 46, and the fourth
// starts a new row at (2, 24). Four children then fit the control to 68 by 46. With no lines
// nothing is moved or resized.
void GuiArray2Ctrl::reseatChildren() {
    applyChildrenExtent();
    const S32 lines = S32(mLineSizes.size());
    if (lines < 1) {
        return;
    }
    Point2I position(mSpacing, mSpacing);
    Point2I farEdge(0, 0);
    const S32 count = std::min(mNumChildren, S32(size()));
    for (S32 i = 0; i < count; ++i) {
        GuiControl* child = childAt(U32(i));
        child->resize(position, childExtent(i));
        // Reads the bounds back, so the next child and the fitted size follow the extent this
        // child really took rather than the one asked for.
        const RectI& bounds = child->getBounds();
        farEdge.x = std::max(farEdge.x, bounds.point.x + bounds.extent.x);
        farEdge.y = std::max(farEdge.y, bounds.point.y + bounds.extent.y);
        const bool lineEnds = (i + 1) % lines == 0;
        if (mInRows) {
            position.y += bounds.extent.y + mSpacing;
            if (lineEnds) {
                position.set(position.x + mCrossSize + mSpacing, mSpacing);
            }
        } else {
            position.x += bounds.extent.x + mSpacing;
            if (lineEnds) {
                position.set(mSpacing, position.y + mCrossSize + mSpacing);
            }
        }
    }
    // Marked before and after the change of extent, so that the old and the new area are both
    // redrawn.
    markDirty();
    mBounds.extent.set(farEdge.x + mSpacing, farEdge.y + mSpacing);
    markDirty();
    if (GuiControl* parent = getParent()) {
        parent->onChildResized(this);
    }
    snapMotionToBounds();

    // onSatChild runs script that may delete or reorder members, so the loop walks a snapshot of
    // object pointers and passes over children that are gone.
    Vector<SimObjectPtr<SimObject>> children;
    snapshotMembers(children);
    for (S32 i = 0; i < count && i < S32(children.size()); ++i) {
        if (SimObject* child = children[U32(i)].getObject()) {
            char id[16];
            char index[16];
            Con::executeObjectMethod(this, 3, "onSatChild", numberText(id, S32(child->getId())),
                                     numberText(index, i));
        }
    }
    hiliteCell(-1, -1);
}

// ---- Children ------------------------------------------------------------------------------

GuiControl* GuiArray2Ctrl::addChild(const char* className, GuiControlProfile* profile) {
    applyChildrenExtent();
    const char* name = className ? className : mChildrenClassName;
    ConsoleObject* made = AbstractClassRep::createByName(name);
    if (!made) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "guiArray2Ctrl::addChild() - unable to instantiate \"%s\".", name);
        return nullptr;
    }
    auto* child = dynamic_cast<GuiControl*>(made);
    if (!child) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "guiArray2Ctrl::addChild() - object is not GuiControl: \"%s\".", name);
        delete made;
        return nullptr;
    }
    if (!child->addToSim()) {
        Con::logErrorIn(Con::LogSystem::Gui,
                        "guiArray2Ctrl::addChild() - failed to register child object: \"%s\".",
                        name);
        delete child;
        return nullptr;
    }
    child->setModStaticFields(true);
    child->setModDynamicFields(true);
    if (profile) {
        child->setProfile(profile);
    }
    addObject(child);
    const S32 index = childIndex(child);
    // Sizes the child before onCreatedChild, so the script already sees its extent.
    if (!mLineSizes.empty() && index >= 0) {
        child->resize(Point2I(0, 0), childExtent(index));
    }
    const Point2I cell = cellOfIndex(index);
    char id[16];
    char column[16];
    char row[16];
    SimObjectPtr<GuiArray2Ctrl> self(this);
    Con::executeObjectMethod(this, 4, "onCreatedChild", numberText(id, S32(child->getId())),
                             numberText(column, cell.x), numberText(row, cell.y));
    // Counted only after onCreatedChild, so during that call childInCell still finds the new cell
    // empty. The script may have deleted the grid, hence the test.
    if (self) {
        ++mNumChildren;
    }
    return child;
}

S32 GuiArray2Ctrl::setNumChildren(S32 count, const char* className, GuiControlProfile* profile) {
    count = std::max(count, 0);
    // Members go from the front: cutting 5 down to 3 deletes the first two and the rest move up.
    while (S32(size()) > count) {
        at(0)->deleteSelf();
    }
    mChildrenClassName = internString(className ? className : mChildrenClassName);
    // The number of attempts is fixed beforehand, so a class that cannot be created ends the loop
    // after that many failures instead of running forever.
    for (S32 missing = count - S32(size()); missing > 0; --missing) {
        addChild(mChildrenClassName, profile);
    }
    // Takes the real size, which counts members added by other ways and leaves out failed
    // creations; the result can be below count.
    mNumChildren = S32(size());
    reseatChildren();
    return mNumChildren;
}

// Accepts nested descendants as well as direct members. The remaining children keep their places
// until reseatChildren is called.
bool GuiArray2Ctrl::removeChild(GuiControl* child) {
    if (!child || child == this || !isDescendant(child)) {
        return false;
    }
    // Taken out, not deleted: it waits, asleep, where every control off the canvas waits.
    if (SimGroup* parking = Sim::guiGroup()) {
        parking->addObject(child);
    }
    return true;
}

bool GuiArray2Ctrl::reorderChild(GuiControl* child, SimObject* before) {
    // Cleared before the move, while the highlighted cell still holds the child that must get
    // onUnHilite.
    hiliteCell(-1, -1);
    const bool moved = moveBefore(child, before);
    reseatChildren();
    return moved;
}

// In the column layout with widths of 20, a cross size of 20 and spacing 2, the point (30, 45)
// gives row 45 / 22 = 2. The columns end at 24, 46 and 68, so x 30 falls in column 1.
GuiControl* GuiArray2Ctrl::closestChildToPoint(const Point2I& canvasPoint) {
    const Point2I local = toLocalPoint(canvasPoint);
    const S32 rowPitch = mCrossSize + mSpacing;
    const S32 row = rowPitch > 0 ? local.y / rowPitch : 0;
    S32 column = 0;
    S32 end = mSpacing;
    for (U32 k = 0; k < mLineSizes.size(); ++k) {
        end += mSpacing + mLineSizes[k];
        if (end > local.x) {
            column = S32(k);
            break;
        }
    }
    return childInCell(column, row);
}

// ---- Highlight and keys --------------------------------------------------------------------

void GuiArray2Ctrl::hiliteCell(S32 column, S32 row) {
    // Fetched before mHilitedCell changes, since the lookup goes through that cell.
    GuiControl* previous = hilitedChild();
    if ((column == -1 && row == -1) || mNumChildren < 1 || size() == 0) {
        mHilitedCell.set(-1, -1);
        callChild(previous, "onUnHilite");
        return;
    }
    GuiControl* child = childInCell(column, row);
    Point2I cell(column, row);
    if (!child) {
        // A step off the left or top edge leaves the highlight where it is.
        if (column < 0 || row < 0) {
            return;
        }
        // An empty cell past the children falls back to the last one: with 7 children in 3
        // columns, asking for (1, 2) highlights (0, 2).
        const S32 last = std::min(mNumChildren, S32(size())) - 1;
        child = childAt(U32(last));
        cell = cellOfIndex(last);
    }
    // Stored before the callbacks, so script that asks for the highlighted cell gets the new one.
    // The next child is held by an object pointer because onUnHilite may delete it.
    mHilitedCell = cell;
    SimObjectPtr<GuiControl> next(child);
    callChild(previous, "onUnHilite");
    callChild(next.getObject(), "onHilite");
}

// May return a cell outside the grid, which hiliteCell then settles. With 3 columns and mKeyWrapX
// set, Right from (2, 0) gives (0, 1) and Left from (0, 1) gives (2, 0).
Point2I GuiArray2Ctrl::nextCellForKey(U8 keyCode) const {
    const Point2I cell = mHilitedCell;
    const S32 lastColumn = columnCount() - 1;
    const S32 lastRow = rowCount() - 1;
    switch (keyCode) {
    case InputEvent::KeyLeft:
        if (mKeyWrapX && cell.x == 0 && cell.y > 0) {
            return Point2I(lastColumn, cell.y - 1);
        }
        return Point2I(cell.x - 1, cell.y);
    case InputEvent::KeyRight:
        if (mKeyWrapX && cell.x == lastColumn && cell.y < lastRow) {
            return Point2I(0, cell.y + 1);
        }
        return Point2I(cell.x + 1, cell.y);
    case InputEvent::KeyUp:
        if (mKeyWrapY && cell.y == 0 && cell.x > 0) {
            return Point2I(cell.x - 1, lastRow);
        }
        return Point2I(cell.x, cell.y - 1);
    // Stands for the down key, as onKeyDown passes only arrows.
    default:
        if (mKeyWrapY && cell.y == lastRow && cell.x < lastColumn) {
            return Point2I(cell.x + 1, 0);
        }
        return Point2I(cell.x, cell.y + 1);
    }
}

bool GuiArray2Ctrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return true;
    }
    // The script's own onKeyDown goes first, and a true result ends the handling here.
    if (hasMethod("onKeyDown")) {
        char modifier[16];
        char key[16];
        if (stringToBool(Con::executeObjectMethod(this, 3, "onKeyDown",
                                                  numberText(modifier, event.modifier),
                                                  numberText(key, event.keyCode)))) {
            return true;
        }
    }
    const bool arrow = event.keyCode == InputEvent::KeyLeft ||
                       event.keyCode == InputEvent::KeyRight ||
                       event.keyCode == InputEvent::KeyUp || event.keyCode == InputEvent::KeyDown;
    // Read after the script call, which may have moved the highlight. With none, an arrow only
    // lights the first cell and other keys are left unhandled.
    if (mHilitedCell.x < 0 || mHilitedCell.y < 0) {
        if (arrow) {
            hiliteCell(0, 0);
        }
        return arrow;
    }
    switch (event.keyCode) {
    case InputEvent::KeyReturn:
    case InputEvent::KeyNumpadEnter:
    case InputEvent::KeySpace:
        callChild(hilitedChild(), "onSelect");
        return true;
    default:
        break;
    }
    if (!arrow) {
        return false;
    }
    const Point2I next = nextCellForKey(event.keyCode);
    hiliteCell(next.x, next.y);
    return true;
}

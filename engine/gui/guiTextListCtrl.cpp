// GuiTextListCtrl's rows, sizing, sorting, keys and drawing.
#include "gui/guiTextListCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstring>

// Keeps a list of rows, each a tab-separated text with an id and an active flag, and shows them as
// a grid one cell wide, where a cell's y is the row's index in mList. Methods that add, remove or
// change text end in setSize, which measures the cells again and resizes the control. Column
// offsets place the tab-separated parts, both when measuring and when drawing. Picks and the
// Delete key are passed to script by row id.
IMPLEMENT_CONOBJECT(GuiTextListCtrl);

namespace {

// Horizontal space between a column's offset and its text.
constexpr S32 TextInset = 4;
// Extra cell width beyond the widest row.
constexpr S32 WidthPadding = 8;

// The text of column c: after the c-th tab; "" when the row has fewer tabs.
const char* columnStart(const char* text, U32 column) {
    // The result runs to the end of the row, not to the next tab: column 1 of "a\tb\tc" is "b\tc".
    for (U32 i = 0; i < column; ++i) {
        text = std::strchr(text, '\t');
        if (!text) {
            return "";
        }
        ++text;
    }
    return text;
}

U32 columnLength(const char* start) {
    // The character at the returned length is therefore a tab or the terminator, which is how
    // getRowWidth and renderCell tell whether another column follows.
    const char* tab = std::strchr(start, '\t');
    return tab ? U32(tab - start) : U32(std::strlen(start));
}

} // namespace

GuiTextListCtrl::GuiTextListCtrl() {
    mSize.set(1, 0);
    // At least one offset is needed, since text is measured and drawn per offset; with this one,
    // plain rows work without any columns being set.
    mColumnOffsets.pushBack(0);
}

void GuiTextListCtrl::registerFields() {
    typedef GuiTextListCtrl C;
    Parent::registerFields();
    declareScalarField("enumerate", TypeBool, Offset(mEnumerate, C));
    declareScalarField("resizeCell", TypeBool, Offset(mResizeCell, C));
    declareScalarField("columns", TypeS32Vector, Offset(mColumnOffsets, C));
    declareScalarField("fitParentWidth", TypeBool, Offset(mFitParentWidth, C));
    declareScalarField("clipColumnText", TypeBool, Offset(mClipColumnText, C));
}

void GuiTextListCtrl::onRemove() {
    clear();
    Parent::onRemove();
}

bool GuiTextListCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // setSize measures only when there is a font, so rows added before that get their cell size
    // here.
    setSize(mSize);
    return true;
}

// ---- Rows ----------------------------------------------------------------------------------

S32 GuiTextListCtrl::selectedRow() const {
    // The selected cell can lie outside the list, so callers index mList only with a result that
    // is not -1.
    const S32 row = mSelectedCell.y;
    return row >= 0 && row < S32(mList.size()) ? row : -1;
}

void GuiTextListCtrl::addEntry(U32 id, const char* text) {
    // Ids are not checked for duplicates; lookups by id then find the first such row. Null text is
    // stored as "".
    mList.pushBack(Entry{text ? text : "", id, true});
    setSize(Point2I(1, S32(mList.size())));
}

void GuiTextListCtrl::insertEntry(U32 id, const char* text, S32 index) {
    // A negative index inserts at the front, one past the end appends.
    index = std::clamp(index, 0, S32(mList.size()));
    mList.insertAt(U32(index), Entry{text ? text : "", id, true});
    setSize(Point2I(1, S32(mList.size())));
}

void GuiTextListCtrl::removeEntryByIndex(S32 index) {
    if (index < 0 || index >= S32(mList.size())) {
        return;
    }
    mList.eraseAt(U32(index));
    setSize(Point2I(1, S32(mList.size())));
    // The selection is dropped whichever row was removed, since later rows have moved up by one.
    setSelectedCell(-1, -1);
}

S32 GuiTextListCtrl::findEntryById(U32 id) const {
    for (U32 i = 0; i < mList.size(); ++i) {
        if (mList[i].id == id) {
            return S32(i);
        }
    }
    return -1;
}

S32 GuiTextListCtrl::findEntryByText(const char* text) const {
    for (U32 i = 0; i < mList.size(); ++i) {
        if (stringCompareNoCase(mList[i].text.c_str(), text ? text : "") == 0) {
            return S32(i);
        }
    }
    return -1;
}

void GuiTextListCtrl::setEntry(U32 id, const char* text) {
    const S32 index = findEntryById(id);
    // An unknown id becomes a new, active row at the end; a known one keeps its place and its
    // active flag.
    if (index < 0) {
        addEntry(id, text);
        return;
    }
    mList[U32(index)].text = text ? text : "";
    setSize(Point2I(1, S32(mList.size())));
    markDirty();
}

void GuiTextListCtrl::setEntryActive(U32 id, bool active) {
    const S32 index = findEntryById(id);
    if (index < 0 || mList[U32(index)].active == active) {
        return;
    }
    mList[U32(index)].active = active;
    // An inactive row may not stay selected.
    if (!active && index == selectedRow()) {
        setSelectedCell(-1, -1);
    }
    markDirty();
}

bool GuiTextListCtrl::isEntryActive(U32 id) const {
    const S32 index = findEntryById(id);
    return index >= 0 && mList[U32(index)].active;
}

void GuiTextListCtrl::clear() {
    // Removes by the id of the first row until none is left, so the loop ends only because
    // removeEntry takes out at least one row each time.
    while (!mList.empty()) {
        removeEntry(mList[0].id);
    }
    mMouseOverCell.set(-1, -1);
    setSelectedCell(-1, -1);
}

const char* GuiTextListCtrl::getSelectedText() const {
    const S32 row = selectedRow();
    // Null means no selection. The pointer leads into the row's own string, so it must not be kept
    // across changes to the list.
    return row < 0 ? nullptr : mList[U32(row)].text.c_str();
}

const char* GuiTextListCtrl::getCellText(const Point2I& cell) {
    return cell.y >= 0 && cell.y < S32(mList.size()) ? mList[U32(cell.y)].text.c_str() : "";
}

void GuiTextListCtrl::setValue(const char* text) {
    const S32 index = findEntryByText(text);
    // Without a match, index is -1 and the cell becomes (-1, -1), which clears the selection.
    setSelectedCell(index < 0 ? -1 : 0, index);
}

void GuiTextListCtrl::onCellPicked(const Point2I& cell) {
    if (cell.y < 0 || cell.y >= S32(mList.size())) {
        return;
    }
    // The id and the text are copied before the script runs, because onSelect may change or empty
    // the list. It may also delete this control, so self is tested before any member is used
    // again.
    const Con::NumberText id{S32(mList[U32(cell.y)].id)};
    const std::string text = mList[U32(cell.y)].text;
    SimObjectPtr<GuiTextListCtrl> self(this);
    Con::executeObjectMethod(this, 3, "onSelect", id.text, text.c_str());
    if (self && mConsoleCommand && *mConsoleCommand) {
        Con::evaluateScript(mConsoleCommand, false, nullptr);
    }
}

// ---- Sizing --------------------------------------------------------------------------------

S32 GuiTextListCtrl::getRowWidth(const Entry& entry) const {
    GFont* font = getFont();
    // Without a font the loop does not run and the width stays 1.
    S32 width = 1;
    const char* text = entry.text.c_str();
    for (U32 i = 0; i < mColumnOffsets.size() && font; ++i) {
        const U32 length = columnLength(text);
        if (mColumnOffsets[i] >= 0) {
            // The row is as wide as its furthest right edge, not the sum of its columns: offsets 0
            // and 100 with texts 30 and 50 wide give 150. A column with a negative offset adds
            // nothing, but its text is still stepped over.
            width = std::max(width, mColumnOffsets[i] + S32(font->widthOfChars(text, length)));
        }
        if (text[length] != '\t') {
            break;
        }
        text += length + 1;
    }
    return width;
}

void GuiTextListCtrl::setSize(const Point2I& size) {
    mSize = size;
    if (GFont* font = getFont()) {
        auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
        // A list that fits its parent takes the scroll control's content width. If it should fit
        // but its parent is no scroll control, the cell width stays as it was; otherwise the
        // widest row decides.
        if (mSize.x == 1 && mFitParentWidth && scroll) {
            mCellSize.x = scroll->getContentExtent().x;
        } else if (!(mSize.x == 1 && mFitParentWidth)) {
            S32 widest = 1;
            for (const Entry& entry : mList) {
                widest = std::max(widest, getRowWidth(entry));
            }
            mCellSize.x = widest + WidthPadding;
        }
        mCellSize.y = S32(font->fontHeight) + 2;
    }
    // Runs without a font too, with the last known cell size. Ten rows of a 14-pixel font make 160
    // pixels plus the header.
    resize(mBounds.point, Point2I(mSize.x * mCellSize.x + mHeaderDim.x,
                                  mSize.y * mCellSize.y + mHeaderDim.y));
}

// ---- Sorting -------------------------------------------------------------------------------

void GuiTextListCtrl::sortBy(U32 column, bool increasing, bool numerical) {
    if (mList.size() < 2) {
        return;
    }
    // The rows from the sort column on, later columns included, so that equal sort columns
    // are ordered by what follows; text in any letter case, or the leading numbers.
    const auto order = [column, numerical](const Entry& a, const Entry& b) {
        const char* x = columnStart(a.text.c_str(), column);
        const char* y = columnStart(b.text.c_str(), column);
        if (!numerical) {
            return stringCompareNoCase(x, y);
        }
        // Numbers and text order differently: as text "10" comes before "2", as numbers after it.
        const F32 difference = stringToFloat(x) - stringToFloat(y);
        return difference < 0.0f ? -1 : (difference > 0.0f ? 1 : 0);
    };
    std::sort(mList.begin(), mList.end(), [&](const Entry& a, const Entry& b) {
        const S32 result = order(a, b);
        // std::sort needs equal rows to compare false both ways, so the descending order tests for
        // greater than zero instead of negating the ascending test. Rows that compare equal may
        // end up in either order.
        return increasing ? result < 0 : result > 0;
    });
    markDirty();
}

void GuiTextListCtrl::sort(U32 column, bool increasing) {
    sortBy(column, increasing, false);
}

void GuiTextListCtrl::sortNumerical(U32 column, bool increasing) {
    sortBy(column, increasing, true);
}

// ---- Keys ----------------------------------------------------------------------------------

bool GuiTextListCtrl::onKeyDown(const GuiEvent& event) {
    // A list that is hidden, inactive or asleep returns true without acting, and the parent does
    // not get the key.
    if (!mVisible || !mActive || !mAwake) {
        return true;
    }
    if (event.keyCode == InputEvent::KeyReturn) {
        if (mAltConsoleCommand && *mAltConsoleCommand) {
            evaluateWithThisControl(mAltConsoleCommand);
        }
        return true;
    }
    // Nothing is removed here: script gets the row's id and decides. With no row selected, Delete
    // goes on to the parent.
    if (event.keyCode == InputEvent::KeyDelete && selectedRow() >= 0) {
        const Con::NumberText id{S32(mList[U32(selectedRow())].id)};
        Con::executeObjectMethod(this, 2, "onDeleteKey", id.text);
        return true;
    }
    return Parent::onKeyDown(event);
}

// ---- Drawing -------------------------------------------------------------------------------

void GuiTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                                 bool mouseOver) {
    GuiControlProfile* profile = getProfile();
    GFont* font = getFont();
    if (!profile || !font || cell.y < 0 || cell.y >= S32(mList.size())) {
        return;
    }
    const Entry& entry = mList[U32(cell.y)];
    ColorI color = profile->fontColors[GuiControlProfile::BaseColor];
    // Inactive comes first, so such a row gets neither the highlight nor its colour, even when
    // selected or under the mouse.
    if (!entry.active) {
        color = profile->fontColors[GuiControlProfile::ColorNA];
    } else if (selected || (mouseOver && profile->mouseOverSelected)) {
        Draw2D::solidRect(RectI(offset, mCellSize), profile->fillColorHL);
        color = profile->fontColors[GuiControlProfile::ColorHL];
    } else if (mouseOver) {
        color = profile->fontColors[GuiControlProfile::ColorHL];
    }
    Draw2D::setTint(color.toColorF());
    // Only rows neither selected nor under the mouse hand the profile's colour table to textN; the
    // others pass null and rely on the tint set above.
    const bool plain = !selected && !mouseOver;
    const char* text = entry.text.c_str();
    for (U32 i = 0; i < mColumnOffsets.size(); ++i) {
        const U32 length = columnLength(text);
        if (mColumnOffsets[i] >= 0) {
            const S32 x = offset.x + mColumnOffsets[i] + TextInset;
            const RectI saved = Draw2D::viewArea();
            // The last column has no next offset to end at, so it is left unclipped.
            const bool clip = mClipColumnText && i + 1 < mColumnOffsets.size();
            if (clip) {
                // With offsets 0 and 100 the column is 96 wide, from 4 to 100 within the cell, and
                // ends where the next one begins.
                RectI column(x, offset.y, mColumnOffsets[i + 1] - mColumnOffsets[i] - TextInset,
                             mCellSize.y);
                // The column is first cut to the current view, so clipping can only narrow what is
                // visible.
                if (column.clipTo(saved)) {
                    Draw2D::setViewArea(column);
                }
            }
            Draw2D::textN(font, Point2I(x, offset.y), text, length,
                          plain ? profile->fontColors : nullptr,
                          plain ? GuiControlProfile::FontColorCount - 1 : 0, profile->drawShadow);
            if (clip) {
                // The saved view must come back before the next column, or that one would be cut
                // to this column's area.
                Draw2D::setViewArea(saved);
            }
        }
        // A row with fewer tabs than offsets stops here, before text moves past the terminator;
        // parts beyond the last offset are not drawn.
        if (text[length] != '\t') {
            break;
        }
        text += length + 1;
    }
}

// GuiMenuBar: menus and items, title layout and drawing, the mouse on the bar, opening and
// closing the drop-down, check marks and accelerators; the drop-down's list and background.
#include "gui/guiMenuBar.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/log.h"
#include "core/vector.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "gui/guiCanvas.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"
#include "sim/actionMap.h"

#include <algorithm>
#include <cctype>

IMPLEMENT_CONOBJECT(GuiMenuBar);
IMPLEMENT_CONOBJECT(GuiMenuTextListCtrl);
IMPLEMENT_CONOBJECT(GuiMenuBackgroundCtrl);

namespace {

// The row's bitmap code for no bitmap.
constexpr char NoBitmapCode = 1;

// Script names a menu or item by id or by text. A leading digit selects the id, so a text that
// begins with a digit cannot be found by name, and "-1" is compared as text. The first match wins
// among duplicates, and text is compared without regard to case.
template <class Record>
Record* findByReference(const Vector<std::unique_ptr<Record>>& list, const char* reference) {
    if (!reference) {
        return nullptr;
    }
    const bool byId = std::isdigit(static_cast<unsigned char>(reference[0])) != 0;
    const S32 id = stringToInt(reference);
    for (const std::unique_ptr<Record>& record : list) {
        if (byId ? record->id == id : stringCompareNoCase(record->text.c_str(), reference) == 0) {
            return record.get();
        }
    }
    return nullptr;
}

std::string numberText(S32 value) {
    const Con::NumberText text{S32(value)};
    return text.text;
}

} // namespace

// ---- Menus and items -----------------------------------------------------------------------

GuiMenuBar::Menu* GuiMenuBar::findMenu(const char* reference) const {
    return findByReference(mMenus, reference);
}

GuiMenuBar::MenuItem* GuiMenuBar::findItem(const Menu& menu, const char* reference) {
    return findByReference(menu.items, reference);
}

// Positions count visible items only, the same way onAction numbers the rows, so a selected row
// leads back to its item. With A, a hidden B and C, position 1 is C. A negative position finds
// nothing.
GuiMenuBar::MenuItem* GuiMenuBar::visibleItem(const Menu& menu, S32 position) {
    for (const std::unique_ptr<MenuItem>& item : menu.items) {
        if (item->visible && position-- == 0) {
            return item.get();
        }
    }
    return nullptr;
}

bool GuiMenuBar::addMenu(const char* text, S32 id) {
    auto menu = std::make_unique<Menu>();
    menu->text = text ? text : "";
    menu->id = id;
    mMenus.pushBack(std::move(menu));
    mMenusDirty = true;
    return true;
}

void GuiMenuBar::addMenuItem(Menu& menu, const char* text, S32 id, const char* accelerator,
                             S32 checkGroup) {
    auto item = std::make_unique<MenuItem>();
    item->text = text ? text : "";
    item->id = id;
    item->accelerator = accelerator ? accelerator : "";
    // A text starting with "-" makes a disabled item, so a separator cannot be chosen. An empty
    // text is tested first and stays enabled.
    item->enabled = item->text.empty() || item->text[0] != '-';
    item->checkGroup = checkGroup;
    menu.items.pushBack(std::move(item));
}

// Bitmap 0 is the check mark and -1 is no bitmap. Checking an item in a group other than -1 clears
// the mark of the others in that group within the same menu; members showing another bitmap keep
// it.
void GuiMenuBar::setItemChecked(Menu& menu, MenuItem& item, bool checked) {
    if (!checked) {
        item.bitmapIndex = -1;
        return;
    }
    if (item.checkGroup != -1) {
        for (std::unique_ptr<MenuItem>& other : menu.items) {
            if (other->checkGroup == item.checkGroup && other->bitmapIndex == 0) {
                other->bitmapIndex = -1;
            }
        }
    }
    item.bitmapIndex = 0;
}

void GuiMenuBar::removeMenu(Menu* menu) {
    // The open and hover pointers do not own the menu, so they are cleared before it is destroyed.
    // onAction relies on this to notice that script removed its menu.
    if (mOpenMenu == menu) {
        mOpenMenu = nullptr;
    }
    if (mHoverMenu == menu) {
        mHoverMenu = nullptr;
    }
    // remove_if moves the kept menus forward, and the loop then drops the emptied tail.
    const std::unique_ptr<Menu>* kept =
        std::remove_if(mMenus.begin(), mMenus.end(),
                       [menu](const std::unique_ptr<Menu>& m) { return m.get() == menu; });
    while (mMenus.end() != kept) {
        mMenus.popBack();
    }
    mMenusDirty = true;
}

void GuiMenuBar::clearMenus() {
    // Both pointers refer into the list and must go before its menus are destroyed.
    mOpenMenu = nullptr;
    mHoverMenu = nullptr;
    mMenus.clear();
    mMenusDirty = true;
}

// ---- Layout and drawing --------------------------------------------------------------------

void GuiMenuBar::layOutTitles() {
    // Titles are laid out from left to right, 12 pixels wider than their text, 6 on each side. A
    // text 24 wide takes 36, and the next title begins at 36. Hidden menus take no room and keep
    // their old bounds, which is why drawing and hit tests check visibility themselves.
    mMenusDirty = false;
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    S32 x = 0;
    for (std::unique_ptr<Menu>& menu : mMenus) {
        if (!menu->visible) {
            continue;
        }
        const S32 width = (font ? S32(font->widthOf(menu->text.c_str())) : 0) + 12;
        menu->bounds = RectI(x, 1, width, mBounds.extent.y - 2);
        x += width;
    }
    // After a new layout no title counts as hovered or open, until the mouse finds one again.
    mHoverMenu = nullptr;
    mOpenMenu = nullptr;
}

void GuiMenuBar::prepareFrame() {
    // The pointer turns null if this object is deleted during the parent's call, so it is tested
    // before any member is read.
    SimObjectPtr<GuiMenuBar> self(this);
    Parent::prepareFrame();
    if (self && mMenusDirty) {
        layOutTitles();
    }
}

bool GuiMenuBar::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    GuiControlProfile* profile = getProfile();
    profile->splitBitmapArray();
    // The largest piece sets the width of the drop-down's bitmap column, and renderCell centres
    // smaller pieces in it.
    mMaxBitmapWidth = 0;
    mMaxBitmapHeight = 0;
    for (const RectI& rect : profile->bitmapArrayRects) {
        mMaxBitmapWidth = std::max(mMaxBitmapWidth, rect.extent.x);
        mMaxBitmapHeight = std::max(mMaxBitmapHeight, rect.extent.y);
    }
    return true;
}

void GuiMenuBar::onSleep() {
    if (mBackground && mTextList) {
        // Without a selected row closeMenu reports no item, so putting the bar to sleep does not
        // trigger a command.
        mTextList->setSelectedCell(-1, -1);
        closeMenu();
    }
    Parent::onSleep();
}

void GuiMenuBar::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    if (!profile) {
        return;
    }
    if (profile->opaque) {
        Draw2D::solidRect(RectI(offset, mBounds.extent), profile->fillColor);
    }
    GFont* font = profile->getFont();
    for (const std::unique_ptr<Menu>& menu : mMenus) {
        if (!menu->visible) {
            continue;
        }
        const RectI bounds(offset + menu->bounds.point, menu->bounds.extent);
        if (menu.get() == mOpenMenu) {
            drawBevelIn(bounds, *profile);
        } else if (menu.get() == mHoverMenu && !mOpenMenu) {
            drawBevelOut(bounds, *profile);
        }
        if (font) {
            Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
            const S32 y = bounds.point.y +
                          S32(U32(bounds.extent.y - S32(font->fontHeight) + 2) / 2);
            Draw2D::text(font, Point2I(bounds.point.x + 6, y), menu->text.c_str(),
                         profile->fontColors, GuiControlProfile::FontColorCount - 1,
                         profile->drawShadow);
        }
    }
    renderChildren(offset, updateRect);
}

// ---- The mouse on the bar ------------------------------------------------------------------

GuiMenuBar::Menu* GuiMenuBar::menuAt(const Point2I& canvasPoint) const {
    // Title bounds are relative to the bar, so the canvas point is converted first. Right and
    // bottom edges are exclusive, so a point between two adjoining titles belongs to just one.
    const Point2I local = toLocalPoint(canvasPoint);
    for (const std::unique_ptr<Menu>& menu : mMenus) {
        const RectI& b = menu->bounds;
        if (menu->visible && local.x >= b.point.x && local.x < b.point.x + b.extent.x &&
            local.y >= b.point.y && local.y < b.point.y + b.extent.y) {
            return menu.get();
        }
    }
    return nullptr;
}

void GuiMenuBar::onMouseDown(const GuiEvent& event) {
    // A press beside the titles sets both pointers to null, and onAction then returns without
    // opening anything.
    mHoverMenu = mOpenMenu = menuAt(event.mousePoint);
    markDirty();
    onAction();
}

void GuiMenuBar::onMouseMove(const GuiEvent& event) {
    Menu* hit = menuAt(event.mousePoint);
    if (hit != mHoverMenu) {
        mHoverMenu = hit;
        markDirty();
    }
}

void GuiMenuBar::onMouseDragged(const GuiEvent& event) {
    Menu* hit = menuAt(event.mousePoint);
    // Dragging within the same title does nothing, so onMenuSelect is not called again for each
    // mouse movement.
    if (hit == mHoverMenu) {
        return;
    }
    mHoverMenu = mOpenMenu = hit;
    markDirty();
    onAction();
}

void GuiMenuBar::onMouseUp(const GuiEvent&) {
    mOpenMenu = nullptr;
    markDirty();
}

void GuiMenuBar::onMouseLeave(const GuiEvent&) {
    if (mHoverMenu) {
        markDirty();
    }
    mHoverMenu = nullptr;
}

// ---- The drop-down -------------------------------------------------------------------------

bool GuiMenuBar::hasBitmap(S32 bitmapIndex) const {
    const GuiControlProfile* profile = getProfile();
    // Each bitmap takes three pieces: normal, highlighted and disabled. Bitmap 1 uses pieces 3 to
    // 5, so at least six must exist.
    return bitmapIndex >= 0 && profile &&
           S32(profile->bitmapArrayRects.size()) >= 3 * bitmapIndex + 3;
}

void GuiMenuBar::onAction() {
    Menu* menu = mOpenMenu;
    GuiCanvas* root = getRoot();
    GuiControlProfile* profile = getProfile();
    GFont* font = profile ? profile->getFont() : nullptr;
    // An existing background means a drop-down is already up, and a second one would overwrite the
    // pointers that closeMenu needs to remove the first.
    if (!menu || !root || !font || mBackground) {
        return;
    }
    // The script called here may fill the menu just before it opens, but may also delete the bar
    // or remove the menu. The test afterwards compares pointers only, so a removed menu is not
    // read.
    SimObjectPtr<GuiMenuBar> self(this);
    Con::executeObjectMethod(this, 3, "onMenuSelect", numberText(menu->id).c_str(),
                             menu->text.c_str());
    if (!self || mOpenMenu != menu) {
        return;
    }
    // Checked after the script has run, so items it added count. A menu without visible items
    // opens no drop-down.
    if (!visibleItem(*menu, 0)) {
        mOpenMenu = nullptr;
        return;
    }
    mTextList = new GuiMenuTextListCtrl();
    mTextList->setMenuBar(this);
    mTextList->setProfile(profile);
    mTextList->assignFieldByName("fitParentWidth", "0");
    mBackground = new GuiMenuBackgroundCtrl();
    mBackground->setMenuBar(this, mTextList);
    mBackground->resize(Point2I(0, 0), root->getExtent());
    auto* frame = new GuiControl();
    frame->setProfile(profile);

    S32 maxText = 0;
    S32 maxAccel = 0;
    for (const std::unique_ptr<MenuItem>& item : menu->items) {
        if (item->visible) {
            maxText = std::max(maxText, S32(font->widthOf(item->text.c_str())));
            maxAccel = std::max(maxAccel, S32(font->widthOf(item->accelerator.c_str())));
        }
    }
    char offsets[64];
    // The columns hold bitmap, text and accelerator. With bitmaps 16 wide and a longest text of 50
    // the offsets are "-1 17 71".
    formatBuffer(offsets, sizeof(offsets), "-1 %d %d", mMaxBitmapWidth + 1,
                 mMaxBitmapWidth + maxText + 5);
    mTextList->assignFieldByName("columns", offsets);
    S32 row = 0;
    for (const std::unique_ptr<MenuItem>& item : menu->items) {
        if (!item->visible) {
            continue;
        }
        // The row's first character carries the bitmap. Index 0 becomes code 2, since 0 would end
        // the string passed on and 1 stands for no bitmap; renderCell subtracts the 2 again.
        const char code = hasBitmap(item->bitmapIndex) ? char(item->bitmapIndex + 2) : NoBitmapCode;
        std::string text(1, code);
        text += "\t" + item->text + "\t" + item->accelerator;
        mTextList->addEntry(U32(row), text.c_str());
        if (!item->enabled) {
            mTextList->setEntryActive(U32(row), false);
        }
        ++row;
    }
    // With the longest accelerator 30, bitmaps 16 and text 50 wide, a row is 30 + 32 + 50 + 6 =
    // 118 wide.
    const Point2I cellSize(maxAccel + 2 * mMaxBitmapWidth + maxText + 6,
                           S32(font->fontHeight) + 3);
    const Point2I title = toCanvasPoint(menu->bounds.point);
    const Point2I listExtent(cellSize.x, row * cellSize.y);
    // The frame hangs 2 pixels below the title and is 6 larger than the list each way, which
    // leaves the border of 3 that the list's position (3, 3) expects.
    frame->resize(Point2I(title.x, title.y + menu->bounds.extent.y + 2),
                  listExtent + Point2I(6, 6));
    mTextList->setCellSize(cellSize);
    mTextList->resize(Point2I(3, 3), listExtent);

    mTextList->addToSim();
    mBackground->addToSim();
    frame->addToSim();
    // The list lies in the frame and the frame in the background, so showing or deleting the
    // background takes all three along. It covers the whole canvas one layer above the bar, and so
    // receives clicks outside the list.
    mBackground->addObject(frame);
    frame->addObject(mTextList);
    root->pushDialog(mBackground, getLayer() + 1);
    // Awake now with its font: the list's own sizing would take the font height + 2.
    mTextList->setCellSize(cellSize);
    mTextList->resize(Point2I(3, 3), listExtent);
    mTextList->becomeFirstResponder(false);
}

void GuiMenuBar::closeMenu() {
    if (!mBackground) {
        return;
    }
    // The row has to be read while the list still exists. It is turned into an item only after the
    // drop-down is gone, so the script runs with the menu already closed.
    const S32 row = mTextList ? mTextList->getSelectedCell().y : -1;
    GuiMenuBackgroundCtrl* background = mBackground;
    // Cleared before the dialog is popped, so a nested call returns at the test above and the
    // background is not deleted twice.
    mBackground = nullptr;
    mTextList = nullptr;
    if (GuiCanvas* root = getRoot()) {
        root->popDialog(background);
    }
    background->deleteSelf(); // the frame and the list go with it
    Menu* menu = mOpenMenu;
    // mOpenMenu may have been cleared meanwhile, for instance by a new title layout; then the
    // drop-down just closes and no item is reported.
    MenuItem* item = menu && row >= 0 ? visibleItem(*menu, row) : nullptr;
    SimObjectPtr<GuiMenuBar> self(this);
    if (item && item->enabled) {
        Con::executeObjectMethod(this, 5, "onMenuItemSelect", numberText(menu->id).c_str(),
                                 menu->text.c_str(), numberText(item->id).c_str(),
                                 item->text.c_str());
    }
    // The script may have deleted the bar, in which case no member may be written.
    if (self) {
        mOpenMenu = nullptr;
    }
}

void GuiMenuBar::slideTo(Menu* menu) {
    if (mTextList) {
        // Deselecting first makes closeMenu report no item when the mouse only passes on to
        // another title.
        mTextList->setSelectedCell(-1, -1);
    }
    closeMenu();
    // Set after closeMenu, which resets mOpenMenu. onAction likewise needs the old background
    // gone, or it would return at once.
    mOpenMenu = mHoverMenu = menu;
    markDirty();
    onAction();
}

// ---- Accelerators --------------------------------------------------------------------------

void GuiMenuBar::registerAccelerators() {
    Parent::registerAccelerators();
    GuiCanvas* root = getRoot();
    // Indices are given out anew at each registration and tie a key on the canvas to its item.
    // Items of hidden menus get one too, since visibility is checked when the key is pressed.
    mNextAcceleratorIndex = 1;
    for (std::unique_ptr<Menu>& menu : mMenus) {
        for (std::unique_ptr<MenuItem>& item : menu->items) {
            if (item->accelerator.empty()) {
                continue;
            }
            ActionMap::KeyDescriptor key;
            if (!ActionMap::parseKeyDescriptor(key, item->accelerator.c_str())) {
                key.action = 0; // the canvas ignores key code 0
            }
            if (root) {
                root->addAcceleratorKey(this, mNextAcceleratorIndex, key.action, key.modifiers);
            }
            // A key that could not be parsed still uses up an index, so each item with an
            // accelerator has its own.
            item->acceleratorIndex = mNextAcceleratorIndex++;
        }
    }
}

void GuiMenuBar::onAcceleratorDown(U32 index) {
    for (std::unique_ptr<Menu>& menu : mMenus) {
        if (!menu->visible) {
            continue;
        }
        for (std::unique_ptr<MenuItem>& item : menu->items) {
            if (item->acceleratorIndex != index) {
                continue;
            }
            // Texts and ids are copied because the first script call may remove the menu or item,
            // and the second call still needs them.
            const std::string menuId = numberText(menu->id);
            const std::string menuText = menu->text;
            const std::string itemId = numberText(item->id);
            const std::string itemText = item->text;
            // Decided before any script runs, so what onMenuSelect changes on the item does not
            // affect this key press. onMenuSelect itself is called even for a disabled item.
            const bool fires = item->visible && item->enabled;
            SimObjectPtr<GuiMenuBar> self(this);
            Con::executeObjectMethod(this, 3, "onMenuSelect", menuId.c_str(), menuText.c_str());
            if (self && fires) {
                Con::executeObjectMethod(this, 5, "onMenuItemSelect", menuId.c_str(),
                                         menuText.c_str(), itemId.c_str(), itemText.c_str());
            }
            return;
        }
    }
}

// ---- The drop-down's list and background ---------------------------------------------------

void GuiMenuTextListCtrl::onMouseDown(const GuiEvent& event) {
    // Handling the press may run script that deletes this list, so mMenuBar is read only if the
    // list still exists.
    SimObjectPtr<GuiMenuTextListCtrl> self(this);
    Parent::onMouseDown(event);
    if (self && mMenuBar) {
        mMenuBar->closeMenu(); // deletes this list
    }
}

void GuiMenuTextListCtrl::onMouseUp(const GuiEvent& event) {
    SimObjectPtr<GuiMenuTextListCtrl> self(this);
    // A release goes through the parent's press handler and then closes the menu, so letting go
    // over a row after a drag takes the same path as a click.
    Parent::onMouseDown(event);
    if (self && mMenuBar) {
        mMenuBar->closeMenu();
    }
}

bool GuiMenuTextListCtrl::onKeyDown(const GuiEvent& event) {
    if (mVisible && mActive && mAwake && event.modifier == 0 && mMenuBar) {
        if (event.keyCode == InputEvent::KeyReturn) {
            // closeMenu reads the selected row and then deletes this list, so nothing but the
            // return may follow. Return keeps the selection and thereby chooses the item; Escape
            // below clears it first.
            mMenuBar->closeMenu();
            return true;
        }
        if (event.keyCode == InputEvent::KeyEscape) {
            setSelectedCell(-1, -1);
            mMenuBar->closeMenu();
            return true;
        }
    }
    return Parent::onKeyDown(event);
}

void GuiMenuTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                                     bool mouseOver) {
    if (cell.y < 0 || cell.y >= S32(rowCount()) || !mMenuBar) {
        return;
    }
    const Entry& row = entryAt(U32(cell.y));
    const Point2I size = getCellSize();
    // Matches a row whose text is exactly "-" and which has no accelerator, whatever its bitmap
    // code. The size test comes first because compare throws when its start lies beyond the
    // string.
    if (row.text.size() >= 2 && row.text.compare(1, std::string::npos, "\t-\t") == 0) {
        const S32 y = offset.y + size.y / 2;
        Draw2D::line(offset.x, y, offset.x + size.x - 1, y, ColorI(128, 128, 128, 255));
        Draw2D::line(offset.x, y + 1, offset.x + size.x - 1, y + 1, ColorI(255, 255, 255, 255));
    } else {
        Parent::renderCell(offset, cell, selected, mouseOver);
    }
    GuiControlProfile* profile = getProfile();
    const char code = row.text.empty() ? NoBitmapCode : row.text[0];
    if (code == NoBitmapCode || !profile) {
        return;
    }
    const S32 bitmapIndex = S32(code) - 2;
    // For bitmap 1 the pieces are 3 normal, 4 highlighted and 5 disabled. Disabled is tested
    // first, so such a row does not light up under the mouse.
    U32 piece = U32(3 * bitmapIndex);
    if (!row.active) {
        piece += 2;
    } else if (selected || mouseOver) {
        piece += 1;
    }
    if (piece >= profile->bitmapArrayRects.size()) {
        return;
    }
    const RectI& rect = profile->bitmapArrayRects[piece];
    Draw2D::clearTint();
    // A piece 12 wide in a column of 16 is moved in by 2; the height is centred in the same way.
    Draw2D::bitmapRegion(profile->textureHandle,
                         Point2I(offset.x + (mMenuBar->maxBitmapWidth() - rect.extent.x) / 2,
                                 offset.y + (mMenuBar->maxBitmapHeight() - rect.extent.y) / 2),
                         rect);
}

void GuiMenuBackgroundCtrl::onMouseDown(const GuiEvent&) {
    // A press outside the list cancels: with no row selected, closeMenu reports no item.
    if (mTextList) {
        mTextList->setSelectedCell(-1, -1);
    }
    if (mMenuBar) {
        mMenuBar->closeMenu(); // deletes this background
    }
}

void GuiMenuBackgroundCtrl::onMouseMove(const GuiEvent& event) {
    if (!mMenuBar) {
        return;
    }
    GuiMenuBar::Menu* hit = mMenuBar->menuAt(event.mousePoint);
    // The background lies over the bar and receives its mouse movements, so it looks up the title
    // itself. Over the open title, or over none, the drop-down stays as it is.
    if (hit && hit != mMenuBar->getOpenMenu()) {
        mMenuBar->slideTo(hit); // deletes this background
    }
}

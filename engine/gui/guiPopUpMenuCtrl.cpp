// GuiPopUpMenuCtrl: the closed control; the drop-down's text list and background.
#include "gui/guiPopUpMenuCtrl.h"

#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"
#include "gui/guiCanvas.h"
#include "platform/inputEvent.h"

// Draws the closed chooser and handles input for it and for its open drop-down. While open, the
// list holds the focus: a key or a press on a row ends in PopUpMenuCore::closeDropDown, which
// reads the list's selected cell as the pick. Cancelling uses the same call with the cell set to
// -1 first. Closing deletes the list and the background, so their handlers must not touch their
// own members after it. The closed look and the opening keys are static functions, which lets
// GuiPopUp2MenuCtrl use them without deriving from GuiPopUpMenuCtrl.
IMPLEMENT_CONOBJECT(GuiPopUpMenuCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpTextListCtrl);
IMPLEMENT_CONOBJECT(GuiPopUpBackgroundCtrl);

// ---- The drop-down's list and background ---------------------------------------------------

void GuiPopUpTextListCtrl::renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                                      bool mouseOver) {
    GFont* font = getFont();
    // The row is checked against the current count before entryAt is used.
    if (!mPopUp || !font || cell.y < 0 || cell.y >= S32(rowCount())) {
        return;
    }
    const Entry& row = entryAt(U32(cell.y));
    // The colour comes from the pop-up by entry id, since schemes belong to entries and the list
    // knows nothing of them.
    Draw2D::setTint(mPopUp->rowColor(row.id, selected, mouseOver).toColorF());
    GuiControlProfile* profile = mPopUp->popUpProfile();
    Draw2D::text(font, Point2I(offset.x + 4, offset.y), row.text.c_str(), nullptr, 0,
                 profile && profile->drawShadow);
}

bool GuiPopUpTextListCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake || !mPopUp) {
        return true;
    }
    PopUpMenuCore* popUp = mPopUp;
    const bool shift = (event.modifier & InputEvent::Shift) != 0;
    // Return, Space and Escape count only without modifiers; Tab also counts with Shift held, for
    // moving the focus backwards. Ctrl+Return, for one, goes on to the parent class.
    if (event.modifier == 0 || (shift && event.keyCode == InputEvent::KeyTab)) {
        switch (event.keyCode) {
        case InputEvent::KeyReturn:
        case InputEvent::KeySpace:
            popUp->closeDropDown(); // deletes this list
            return true;
        case InputEvent::KeyEscape:
            // The cell must be cleared before closing: closeDropDown then reads row -1 and reports
            // onCancel instead of a pick.
            setSelectedCell(-1, -1);
            popUp->closeDropDown();
            return true;
        case InputEvent::KeyTab:
            // Closed; the canvas then moves the focus on from the pop-up.
            popUp->closeDropDown();
            return false;
        default:
            break;
        }
    }
    if (Parent::onKeyDown(event)) {
        return true;
    }
    // Keys nobody handled stop here if the profile consumes keys or there is no profile; otherwise
    // false lets them travel on.
    GuiControlProfile* profile = popUp->popUpProfile();
    return !profile || profile->consumeKeyEvents;
}

void GuiPopUpTextListCtrl::onMouseDown(const GuiEvent& event) {
    // The parent's handling may delete this list. The guarded pointer is tested before mPopUp is
    // read, as that member would be gone too.
    SimObjectPtr<GuiPopUpTextListCtrl> self(this);
    Parent::onMouseDown(event);
    if (self && mPopUp) {
        mPopUp->closeDropDown();
    }
}

void GuiPopUpBackgroundCtrl::cancel() {
    // As with Escape, the selection goes first, because closeDropDown takes whatever cell is still
    // selected as the pick.
    if (mTextList) {
        mTextList->setSelectedCell(-1, -1);
    }
    if (mPopUp) {
        mPopUp->closeDropDown(); // deletes this background
    }
}

void GuiPopUpBackgroundCtrl::onMouseDown(const GuiEvent&) {
    cancel();
}

void GuiPopUpBackgroundCtrl::onRightMouseDown(const GuiEvent&) {
    cancel();
}

// ---- The control -------------------------------------------------------------------------------

GuiPopUpMenuCtrl::GuiPopUpMenuCtrl() : PopUpMenuCore(static_cast<GuiControl&>(*this)) {
    mActive = true;
}

void GuiPopUpMenuCtrl::registerFields() {
    typedef GuiPopUpMenuCtrl C;
    Parent::registerFields();
    declareScalarField("maxPopupHeight", TypeS32, Offset(mMaxPopupHeight, C));
    declareScalarField("allowReverse", TypeBool, Offset(mAllowReverse, C));
}

bool GuiPopUpMenuCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Runs once registration has succeeded, so a replaceText(false) made before that is set back
    // to true.
    resetSelection();
    return true;
}

// ---- The closed control --------------------------------------------------------------------

void GuiPopUpMenuCtrl::render(const Point2I& offset, const RectI& updateRect) {
    renderClosed(*this, offset, mText, isOpen());
}

void GuiPopUpMenuCtrl::renderClosed(GuiControl& control, const Point2I& offset,
                                    const char* text, bool open) {
    GuiControlProfile* profile = control.getProfile();
    if (!profile) {
        return;
    }
    const Point2I& extent = control.getExtent();
    const RectI bounds(offset, extent);
    if (open) {
        drawBevelIn(bounds, *profile);
    } else {
        drawBevelOut(bounds, *profile);
    }
    // The box is already drawn at this point, so a profile without a font still shows an empty
    // chooser.
    GFont* font = profile->getFont();
    if (!font) {
        return;
    }
    const S32 width = S32(font->widthOf(text));
    // Left is the default. For a 100 pixel control and 30 pixel text, right gives 70 and centre
    // 35; text wider than the control gives a negative x and starts left of it.
    S32 x = 0;
    if (profile->justify == GuiControlProfile::RightJustify) {
        x = extent.x - width;
    } else if (profile->justify == GuiControlProfile::CenterJustify) {
        x = (extent.x - width) / 2;
    }
    const S32 y = S32(U32(extent.y - S32(font->fontHeight)) / 2);
    Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
    Draw2D::text(font, Point2I(offset.x + x, offset.y + y), text, profile->fontColors,
                 GuiControlProfile::FontColorCount - 1, profile->drawShadow);
}

void GuiPopUpMenuCtrl::onSleep() {
    Parent::onSleep();
    // A sleeping control must not leave its list on the canvas. This does nothing if the list is
    // closed; otherwise the selected cell is taken as the pick and script is told.
    closeDropDown();
}

bool GuiPopUpMenuCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return Parent::onKeyDown(event);
    }
    // Tested before the parent class, which therefore doesn't see the opening keys while the
    // control is usable.
    if (isOpenKey(event)) {
        onAction();
        return true;
    }
    return Parent::onKeyDown(event);
}

bool GuiPopUpMenuCtrl::isOpenKey(const GuiEvent& event) {
    // Any modifier rules the key out, so Alt+Down doesn't open the list.
    return event.modifier == 0 &&
           (event.keyCode == InputEvent::KeyReturn || event.keyCode == InputEvent::KeySpace ||
            event.keyCode == InputEvent::KeyUp || event.keyCode == InputEvent::KeyDown);
}

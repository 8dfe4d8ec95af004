// GuiWindowCtrl's fields, wake, button layout, maximise, minimise and restore, Ctrl+Tab,
// tab stops confined to the window, and its script methods.
#include "gui/guiWindowCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/guiCanvas.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>

// Runs a window with title-bar buttons through its normal, maximised and minimised states and
// keeps keyboard focus inside it. Waking copies the skin slices that the button layout needs, then
// gives the window its place in the Ctrl+Tab order. The bounds stored on leaving the normal state
// serve both ways back, so a switch between maximised and minimised must not store them again. Tab
// navigation records the control it reaches, and selecting the window gives focus back to the
// remembered one.
IMPLEMENT_CONOBJECT(GuiWindowCtrl);

GuiWindowCtrl::GuiWindowCtrl()
    : mCloseCommand(internString("")), mCloseButton(80, 2, 16, 16), mMaximizeButton(62, 2, 16, 16),
      mMinimizeButton(44, 2, 16, 16) {
    mBounds.extent.set(100, 200);
    mActive = true;
}

void GuiWindowCtrl::registerFields() {
    typedef GuiWindowCtrl C;
    Parent::registerFields();
    declareScalarField("resizeWidth", TypeBool, Offset(mResizeWidth, C));
    declareScalarField("resizeHeight", TypeBool, Offset(mResizeHeight, C));
    declareScalarField("canMove", TypeBool, Offset(mCanMove, C));
    declareScalarField("canClose", TypeBool, Offset(mCanClose, C));
    declareScalarField("canMinimize", TypeBool, Offset(mCanMinimize, C));
    declareScalarField("canMaximize", TypeBool, Offset(mCanMaximize, C));
    declareScalarField("closeCommand", TypeString, Offset(mCloseCommand, C));
}

// ---- Wake and layout -----------------------------------------------------------------------

bool GuiWindowCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    GuiControlProfile* profile = getProfile();
    profile->splitBitmapArray();
    if (profile->bitmapArrayRects.size() < ElementCount) {
        // The parent class is already awake at this point, so its wake is undone before this one
        // reports failure.
        Parent::onSleep();
        return false;
    }
    mBitmapBounds = profile->bitmapArrayRects;
    mTextureHandle = profile->textureHandle;
    // Must follow the copy of the slices, because layoutButtons returns early while mBitmapBounds
    // is too short.
    layoutButtons();
    mTabIndex = -1;
    GuiControl* parent = getParent();
    if (parent && getFirstResponder()) {
        // The index counts the sibling windows ahead of this one that have a first responder: with
        // two of them it is 2. A window without a parent or a first responder keeps -1.
        S32 index = 0;
        for (U32 i = 0; i < parent->size() && parent->childAt(i) != this; ++i) {
            auto* sibling = dynamic_cast<GuiWindowCtrl*>(parent->childAt(i));
            if (sibling && sibling->getFirstResponder()) {
                ++index;
            }
        }
        mTabIndex = index;
    }
    return true;
}

void GuiWindowCtrl::onSleep() {
    mTextureHandle = TextureHandle();
    mBitmapBounds.clear();
    Parent::onSleep();
}

void GuiWindowCtrl::layoutButtons() {
    GuiControlProfile* profile = getProfile();
    if (!profile || mBitmapBounds.size() < ElementCount) {
        return;
    }
    const S32 w = element(CloseNormal).extent.x;
    const S32 h = element(CloseNormal).extent.y;
    const Point2I text = profile->textOffset;
    // Left-justified titles put the buttons on the right. With width 200, text.x 4 and 16-pixel
    // buttons, close is at 180, maximise at 162 and minimise at 144. Otherwise they start on the
    // left: close 4, minimise 22, maximise 40.
    if (profile->justify == GuiControlProfile::LeftJustify) {
        mCloseButton.point.set(mBounds.extent.x - text.x - w, text.y);
        mMaximizeButton.point.set(mCloseButton.point.x - (w + 2), text.y);
        mMinimizeButton.point.set(mCloseButton.point.x - 2 * (w + 2), text.y);
    } else {
        mCloseButton.point.set(text.x, text.y);
        mMinimizeButton.point.set(text.x + (w + 2), text.y);
        mMaximizeButton.point.set(text.x + 2 * (w + 2), text.y);
    }
    mCloseButton.extent.set(w, h);
    mMaximizeButton.extent.set(w, h);
    mMinimizeButton.extent.set(w, h);
    mTitleHeight = h + 4;
}

void GuiWindowCtrl::resize(const Point2I& position, const Point2I& extent) {
    Parent::resize(position, extent);
    // The slices are held just while awake, so a sleeping window is laid out by its next onWake.
    if (mAwake) {
        layoutButtons();
    }
}

GuiControl* GuiWindowCtrl::hitTest(const Point2I& point, S32 layer, HitKind kind) {
    // A minimised window takes the hit itself, so its children cannot be reached.
    if (mMinimized) {
        return acceptsHit(kind) ? this : nullptr;
    }
    return Parent::hitTest(point, layer, kind);
}

// ---- States --------------------------------------------------------------------------------

void GuiWindowCtrl::setConstrained(bool on) {
    mResizeConstrained = on;
    if (on) {
        const Point2I& extent = mBounds.extent;
        // A side of zero gives the ratio 1 instead of a division by zero; 200 by 100 gives 2. The
        // ratio is taken when the constraint is switched on, not on later resizes.
        mConstrainedRatio = extent.x == 0 || extent.y == 0 ? 1.0f : F32(extent.x) / F32(extent.y);
    }
}

void GuiWindowCtrl::storeBounds() {
    mStandardBounds = mBounds;
}

void GuiWindowCtrl::restoreStoredBounds() {
    GuiControl* parent = getParent();
    if (!parent) {
        return;
    }
    const Point2I& room = parent->getExtent();
    const Point2I& extent = mStandardBounds.extent;
    // Moves the window back inside a parent that may have shrunk: stored x 600 with width 300 in a
    // parent 800 wide becomes 500. The outer max wins for a window larger than its parent, which
    // lands at 0.
    const Point2I position(std::max(std::min(mStandardBounds.point.x, room.x - extent.x), 0),
                           std::max(std::min(mStandardBounds.point.y, room.y - extent.y), 0));
    resize(position, extent);
}

void GuiWindowCtrl::restoreBounds() {
    // In the normal state nothing happens, since mStandardBounds may then be out of date.
    if ((mMinimized || mMaximized) && getParent()) {
        restoreStoredBounds();
        mMinimized = false;
        mMaximized = false;
        mMinimizeIndex = -1;
    }
}

void GuiWindowCtrl::toggleMaximize() {
    GuiControl* parent = getParent();
    if (mMaximized) {
        restoreStoredBounds();
        mMaximized = false;
        return;
    }
    // A minimised window already has its normal bounds stored; storing now would replace them with
    // those of the minimised strip.
    if (mMinimized) {
        mMinimized = false;
        mMinimizeIndex = -1;
    } else {
        storeBounds();
    }
    resize(Point2I(0, 0), parent->getExtent());
    mMaximized = true;
}

void GuiWindowCtrl::toggleMinimize() {
    GuiControl* parent = getParent();
    if (mMinimized) {
        restoreStoredBounds();
        mMinimized = false;
        mMinimizeIndex = -1;
        return;
    }
    const Point2I& room = parent->getExtent();
    // Refuses before any state has changed, so a parent that is too small leaves the window as it
    // was.
    if (room.x < 100 || room.y < mTitleHeight + 3) {
        return;
    }
    // The normal bounds were stored when the window was maximised, so they are kept rather than
    // replaced by the maximised ones.
    if (mMaximized) {
        mMaximized = false;
    } else {
        storeBounds();
    }
    bool used[MaxMinimizedSlots] = {};
    for (U32 i = 0; i < parent->size() && i < MaxMinimizedSlots; ++i) {
        auto* sibling = dynamic_cast<GuiWindowCtrl*>(parent->childAt(i));
        if (sibling && sibling != this && sibling->isVisible() && sibling->mMinimized &&
            sibling->mMinimizeIndex >= 0 && U32(sibling->mMinimizeIndex) < MaxMinimizedSlots) {
            used[sibling->mMinimizeIndex] = true;
        }
    }
    S32 index = 0;
    // Takes the lowest free slot. When they are all in use the search stops at the last one, which
    // is then shared.
    while (U32(index) < MaxMinimizedSlots - 1 && used[index]) {
        ++index;
    }
    const S32 columns = std::max(room.x / 98 + 2, 1);
    const Point2I position((index % columns) * 100 + 2,
                           room.y - (mTitleHeight + 2) * (index / columns + 1) - 2);
    resize(position, Point2I(98, mTitleHeight));
    mMinimizeIndex = index;
    mMinimized = true;
}

// ---- Focus, keys and tab stops -------------------------------------------------------------

void GuiWindowCtrl::selectWindow() {
    if (GuiControl* parent = getParent()) {
        parent->appendObjectLast(this);
    }
    // Focus goes back to the control remembered in this window; without one, the focus is not
    // changed.
    if (GuiControl* remembered = getFirstResponder()) {
        setFirstResponder(remembered, false);
    }
}

bool GuiWindowCtrl::focusInside() const {
    // Without a canvas or a focused control the answer is false, and the tab stop methods below
    // then return null.
    GuiCanvas* root = getRoot();
    GuiControl* focus = root ? root->getFirstResponder() : nullptr;
    return focus && const_cast<GuiWindowCtrl*>(this)->isDescendant(focus);
}

bool GuiWindowCtrl::onKeyDown(const GuiEvent& event) {
    if (!mVisible || !mActive || !mAwake) {
        return true;
    }
    const bool ctrl = (event.modifier & InputEvent::Ctrl) != 0;
    if (ctrl && event.keyCode == InputEvent::KeyTab) {
        GuiControl* parent = getParent();
        GuiWindowCtrl* next = nullptr;
        GuiWindowCtrl* first = nullptr;
        for (U32 i = 0; parent && i < parent->size(); ++i) {
            auto* sibling = dynamic_cast<GuiWindowCtrl*>(parent->childAt(i));
            // The next window has the index one above this one's; if there is none, the walk wraps
            // to index 0. With indices 0 to 2, window 2 finds no 3 and selects 0.
            if (sibling && sibling->mTabIndex == mTabIndex + 1 && !next) {
                next = sibling;
            }
            if (sibling && sibling->mTabIndex == 0 && !first) {
                first = sibling;
            }
        }
        GuiWindowCtrl* chosen = next ? next : first;
        if (chosen && chosen != this) {
            chosen->selectWindow();
        }
        // Ctrl+Tab ends here even with no other window to choose, so it is not passed on to the
        // parent class.
        return true;
    }
    return Parent::onKeyDown(event);
}

bool GuiWindowCtrl::isTabStop() {
    GuiControlProfile* profile = getProfile();
    return profile && profile->tab && mAwake && mVisible;
}

GuiControl* GuiWindowCtrl::firstTabStop() {
    return focusInside() ? Parent::firstTabStop() : nullptr;
}

GuiControl* GuiWindowCtrl::lastTabStop(bool first) {
    return focusInside() ? Parent::lastTabStop(first) : nullptr;
}

GuiControl* GuiWindowCtrl::nextTabStop(GuiControl* current, bool first) {
    if (!focusInside()) {
        return nullptr;
    }
    // The walk starts afresh here: stops outside the window do not count.
    GuiControl* found = Parent::nextTabStop(current, true);
    // Past the last stop the walk wraps to the window's first, so Tab does not leave the window.
    if (!found) {
        found = Parent::firstTabStop();
    }
    // Remembered for the window's next selection; it becomes null if the window has no tab stops.
    mFirstResponder = found;
    return found;
}

GuiControl* GuiWindowCtrl::previousTabStop(GuiControl* current, bool first) {
    if (!focusInside()) {
        return nullptr;
    }
    GuiControl* found = Parent::previousTabStop(current, true);
    // The mirror of nextTabStop: before the first stop, the walk wraps to the last.
    if (!found) {
        found = Parent::lastTabStop(true);
    }
    mFirstResponder = found;
    return found;
}

ConsoleMethod(GuiWindowCtrl, setConstrained, void, 3, 3, "(flag)") {
    // The flag is the third argument, which is why the method is registered with exactly 3.
    object->setConstrained(stringToBool(argv[2]));
}

ConsoleMethod(GuiWindowCtrl, isConstrained, bool, 2, 2, "") {
    return object->isConstrained();
}

ConsoleMethod(GuiWindowCtrl, restoreBounds, void, 2, 2, "") {
    object->restoreBounds();
}

// GuiPopUp2MenuCtrl: the skinned closed control and the framed drop-down.
#include "gui/guiPopUp2MenuCtrl.h"

#include "console/consoleTypes.h"
#include "gui/guiControlProfile.h"
#include "gui/guiScrollCtrl.h"
#include "gui/guiWindowCtrl.h"

// A drop-down chooser made from a skinned button and the shared PopUpMenuCore: the button holds
// the shown text, the core keeps the entries and runs opening and closing. A press or an opening
// key reaches onAction, which calls openDropDown; that calls back into buildDropDown here for the
// list, the scroll control and the window frame. Going to sleep closes an open list along the same
// path as a pick, so script is told then too.
IMPLEMENT_CONOBJECT(GuiPopUp2MenuCtrl);
IMPLEMENT_CONOBJECT(GuiPopUp2TextListCtrl);
IMPLEMENT_CONOBJECT(GuiPopUp2BackgroundCtrl);

// The button base is constructed before PopUpMenuCore, so the reference the core stores already
// points at a live GuiControl.
GuiPopUp2MenuCtrl::GuiPopUp2MenuCtrl() : PopUpMenuCore(static_cast<GuiControl&>(*this)) {
    mActive = true;
}

void GuiPopUp2MenuCtrl::registerFields() {
    typedef GuiPopUp2MenuCtrl C;
    Parent::registerFields();
    declareScalarField("maxPopupHeight", TypeS32, Offset(mMaxPopupHeight, C));
    declareScalarField("allowReverse", TypeBool, Offset(mAllowReverse, C));
    declareScalarField("allowOffscreen", TypeBool, Offset(mAllowOffscreen, C));
    declareScalarField("scrollProfile", TypeGuiProfile, Offset(mScrollProfile, C));
    declareScalarField("winProfile", TypeGuiProfile, Offset(mWinProfile, C));
}

bool GuiPopUp2MenuCtrl::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resetSelection();
    return true;
}

void GuiPopUp2MenuCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    // An empty bitmap name counts as no skin, as does a missing profile.
    if (profile && profile->bitmapName && *profile->bitmapName) {
        Parent::render(offset, updateRect);
    } else {
        GuiPopUpMenuCtrl::renderClosed(*this, offset, getText(), isOpen());
    }
}

void GuiPopUp2MenuCtrl::onSleep() {
    Parent::onSleep();
    closeDropDown();
}

bool GuiPopUp2MenuCtrl::onKeyDown(const GuiEvent& event) {
    if (mVisible && mActive && mAwake && GuiPopUpMenuCtrl::isOpenKey(event)) {
        onAction();
        return true;
    }
    return Parent::onKeyDown(event);
}

void GuiPopUp2MenuCtrl::onAction() {
    if (mActive) {
        openDropDown();
    }
}

void GuiPopUp2MenuCtrl::buildDropDown() {
    GuiPopUp2TextListCtrl* list = new GuiPopUp2TextListCtrl();
    buildDropDownWith(list, new GuiPopUp2BackgroundCtrl(), mScrollProfile.getObject());
    GuiWindowCtrl* window = new GuiWindowCtrl();
    window->setProfile(mWinProfile.getObject());
    for (const char* field : {"resizeWidth", "resizeHeight", "canMove", "canClose",
                              "canMinimize", "canMaximize"}) {
        window->assignFieldByName(field, "0");
    }
    // This must follow buildDropDownWith, which sets mFrame to the scroll control. Because the two
    // now differ, openDropDown puts the scroll control inside the window.
    mFrame = window;
}

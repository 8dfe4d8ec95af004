// GuiBubbleTextCtrl's pop-up: built, pushed on the canvas and deleted again.
#include "gui/guiBubbleTextCtrl.h"

#include "core/stringTable.h"
#include "gui/guiCanvas.h"
#include "gui/guiMLTextCtrl.h"
#include "platform/platformString.h"

// Clicks alternate between openPopup and closePopup, with mShown telling which comes next. Opening
// builds a dialog that holds a frame that holds the mark-up text, pushes it on the canvas and
// takes the mouse. Closing gives the mouse back, takes the chain apart from the outside in and
// deletes all three objects, skipping whichever pointer has become null.
IMPLEMENT_CONOBJECT(GuiBubbleTextCtrl);

namespace {

void setField(SimObject* object, const char* name, const char* value) {
    object->setModStaticFields(true);
    object->setFieldByName(internString(name), nullptr, value);
    object->setModStaticFields(false);
}

} // namespace

void GuiBubbleTextCtrl::onRemove() {
    if (mShown) {
        closePopup();
    }
    Parent::onRemove();
}

void GuiBubbleTextCtrl::onMouseDown(const GuiEvent& event) {
    if (mShown) {
        closePopup();
        return;
    }
    openPopup(event.mousePoint);
}

void GuiBubbleTextCtrl::openPopup(const Point2I& at) {
    GuiCanvas* root = getRoot();
    if (!root) {
        return;
    }
    auto* dialog = new GuiControl;
    setField(dialog, "profile", "GuiModelessDialogProfile");
    setField(dialog, "horizSizing", "width");
    setField(dialog, "vertSizing", "height");
    setField(dialog, "extent", "640 480");
    auto* frame = new GuiControl;
    setField(frame, "profile", "GuiBubblePopupProfile");
    auto* text = new GuiMLTextCtrl;
    setField(text, "profile", "GuiBubbleTextProfile");
    // The text leaves a margin of 2 pixels in the frame: 2 + 296 + 2 is PopupWidth, 2 + 51 + 2 is
    // PopupHeight.
    setField(text, "position", "2 2");
    setField(text, "extent", "296 51");
    // The chain stops at the first failure, so later objects may never have been registered.
    const bool added = dialog->addToSim() && frame->addToSim() && text->addToSim();
    if (!added) {
        // Nothing is linked yet, so each object is freed by itself: a registered one through
        // deleteSelf, the others by plain delete.
        for (SimObject* object : {static_cast<SimObject*>(text), static_cast<SimObject*>(frame),
                                  static_cast<SimObject*>(dialog)}) {
            if (object->isProperlyAdded()) {
                object->deleteSelf();
            } else {
                delete object;
            }
        }
        return;
    }
    mDialog = dialog;
    mFrame = frame;
    mPopupText = text;
    text->setText(mText, stringLength(mText), true);
    frame->addObject(text);
    dialog->addObject(frame);
    frame->resize(at, Point2I(PopupWidth, PopupHeight));
    root->pushDialog(dialog, 0);
    captureMouse();
    mShown = true;
}

void GuiBubbleTextCtrl::closePopup() {
    // Cleared first, so code run by the calls below already finds the pop-up closed.
    mShown = false;
    releaseMouse();
    GuiControl* dialog = mDialog.getObject();
    GuiControl* frame = mFrame.getObject();
    GuiMLTextCtrl* text = mPopupText.getObject();
    if (GuiCanvas* root = getRoot(); root && dialog) {
        root->popDialog(dialog);
    }
    // Children are unlinked before the deletions, so each object is deleted once, by the loop
    // below.
    if (dialog && frame) {
        dialog->dropObject(frame);
    }
    if (frame && text) {
        frame->dropObject(text);
    }
    for (SimObject* object : {static_cast<SimObject*>(text), static_cast<SimObject*>(frame),
                              static_cast<SimObject*>(dialog)}) {
        if (object) {
            object->deleteSelf();
        }
    }
    mDialog = nullptr;
    mFrame = nullptr;
    mPopupText = nullptr;
}

// GuiConsoleEditCtrl's field, completion and page keys.
#include "gui/guiConsoleEditCtrl.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"

// Turns Tab into completion of the typed console text and can hand the page keys to a scroll
// control found through the parent, leaving other keys to the parent class.
IMPLEMENT_CONOBJECT(GuiConsoleEditCtrl);

GuiConsoleEditCtrl::GuiConsoleEditCtrl() {
    mSinkAllKeyEvents = 1;
    mStripMarkupOnPaste = false;
}

void GuiConsoleEditCtrl::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("useSiblingScroller", TypeBool,
                       Offset(mUseSiblingScroller, GuiConsoleEditCtrl));
    endFieldGroup("Misc");
}

GuiScrollCtrl* GuiConsoleEditCtrl::findSiblingScroller() {
    GuiControl* parent = getParent();
    if (!parent) {
        return nullptr;
    }
    GuiControl* found = parent->findFirstMatching([parent](GuiControl* control) {
        // Leaving out the parent keeps a scroll control that holds this edit from being taken for
        // its sibling. The type test is what makes the static_cast below valid.
        return control != parent && dynamic_cast<GuiScrollCtrl*>(control) != nullptr;
    });
    return static_cast<GuiScrollCtrl*>(found);
}

bool GuiConsoleEditCtrl::onKeyDown(const GuiEvent& event) {
    if (event.keyCode == InputEvent::KeyTab) {
        markDirty();
        // Tab steps forward and Shift+Tab backward through the completions.
        const bool forward = (event.modifier & InputEvent::Shift) == 0;
        mCursorPos = Con::completeConsoleInput(mText, mCursorPos, S32(MaxTextLength), forward);
        return true;
    }
    if ((event.keyCode == InputEvent::KeyPageDown || event.keyCode == InputEvent::KeyPageUp) &&
        mUseSiblingScroller) {
        if (!mSiblingScroller) {
            mSiblingScroller = findSiblingScroller();
        }
        if (GuiScrollCtrl* scroller = mSiblingScroller.getObject()) {
            return scroller->onKeyDown(event);
        }
        // No scroller was found, so the option is switched off: this and later page keys go to the
        // parent class without another search.
        mUseSiblingScroller = 0;
    }
    return Parent::onKeyDown(event);
}

// GuiButtonBaseCtrl's fields, state machine and script methods.
#include "gui/guiButtonBaseCtrl.h"

#include "audio/audio.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "gui/guiCanvas.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

// Mouse, key and accelerator presses set mDepressed, and the matching release clears it and runs
// onAction; a menu button acts on the press instead. mDepressed is thus a click in progress, while
// mStateOn is the lasting value that toggles, radio groups and the console variable work on.
// Callbacks and commands can run script that deletes the button, so handlers that touch members
// afterwards hold a SimObjectPtr to themselves and test it first.
IMPLEMENT_CONOBJECT(GuiButtonBaseCtrl);

namespace {

const EnumTable::Value ButtonTypeValues[] = {
    {GuiButtonBaseCtrl::PushButton, "PushButton"},
    {GuiButtonBaseCtrl::ToggleButton, "ToggleButton"},
    {GuiButtonBaseCtrl::RadioButton, "RadioButton"},
    {GuiButtonBaseCtrl::MenuButton, "MenuButton"},
};
// The 4 is the number of entries above and must change along with them.
const EnumTable ButtonTypeTable = {4, ButtonTypeValues};

void playSound(const AudioProfile* sound) {
    if (sound) {
        alxPlay(sound);
    }
}

} // namespace

GuiButtonBaseCtrl::GuiButtonBaseCtrl() : mButtonText(internString("Button", true)) {
    mActive = true;
}

void GuiButtonBaseCtrl::registerFields() {
    typedef GuiButtonBaseCtrl C;
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("text", TypeCaseString, Offset(mButtonText, C));
    declareScalarField("groupNum", TypeS32, Offset(mGroupNum, C));
    declareField("buttonType", TypeEnum, Offset(mButtonType, C), 1, &ButtonTypeTable);
    declareScalarField("depressed", TypeBool, Offset(mDepressed, C));
    declareScalarField("mouseOver", TypeBool, Offset(mMouseOver, C));
    endFieldGroup("Misc");
}

void GuiButtonBaseCtrl::setText(const char* text) {
    mButtonText = internString(text ? text : "", true);
    markDirty();
}

void GuiButtonBaseCtrl::setStateOn(bool on) {
    mStateOn = on;
    markDirty();
}

// Unlike setStateOn, this also writes the state to the bound console variable as 1 or 0.
void GuiButtonBaseCtrl::setValue(const char* value) {
    mStateOn = stringToBool(value ? value : "");
    setIntVariable(mStateOn ? 1 : 0);
    markDirty();
}

bool GuiButtonBaseCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    // A bound variable overrides the stored state on every wake, and a null value reads as off.
    // Without a variable mStateOn stays as it was.
    if (mConsoleVariable && *mConsoleVariable) {
        const char* value = getVariable();
        mStateOn = value && stringToBool(value);
    }
    refreshMouseOver();
    return true;
}

void GuiButtonBaseCtrl::setActive(bool active) {
    Parent::setActive(active);
    refreshMouseOver();
}

// Recomputed on waking and on activation changes, since the cursor may have moved with no enter or
// leave event reaching the button. Without a parent or canvas the old flag stays.
void GuiButtonBaseCtrl::refreshMouseOver() {
    GuiControl* parent = getParent();
    GuiCanvas* root = getRoot();
    if (!parent || !root) {
        return;
    }
    // The cursor is converted by the parent, not by this button, because pointInControl takes a
    // point in the parent's coordinates, like mBounds.
    mMouseOver = pointInControl(parent->toLocalPoint(root->getCursorPoint()));
}

bool GuiButtonBaseCtrl::isClickKey(const GuiEvent& event) {
    return event.modifier == 0 &&
           (event.keyCode == InputEvent::KeyReturn || event.keyCode == InputEvent::KeySpace);
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiButtonBaseCtrl::onMouseDown(const GuiEvent& event) {
    if (!mActive) {
        return;
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->canKeyFocus) {
        becomeFirstResponder(false);
    }
    playSound(profile ? profile->soundButtonDown : nullptr);
    SimObjectPtr<GuiButtonBaseCtrl> self(this);
    // Push, toggle and radio buttons only arm here and take the mouse, so that the release comes
    // back to them. A menu button acts at once, takes no capture and stays depressed until a
    // second press, which clears it without another action.
    if (mButtonType != MenuButton) {
        captureMouse();
        mDepressed = true;
    } else if (mDepressed) {
        mDepressed = false;
    } else {
        onAction();
        if (!self) {
            return;
        }
        mDepressed = true;
    }
    markDirty();
    fireMouseCallback("onMouseDown", event);
}

void GuiButtonBaseCtrl::onMouseUp(const GuiEvent& event) {
    // The capture is given up before the mActive test, so a button disabled while held down still
    // lets go of the mouse.
    releaseMouse();
    if (!mActive) {
        return;
    }
    markDirty();
    SimObjectPtr<GuiButtonBaseCtrl> self(this);
    fireMouseCallback("onMouseUp", event);
    // onMouseLeave clears mDepressed during a captured drag, so releasing outside the button gives
    // no click.
    if (self && mDepressed && mButtonType != MenuButton) {
        // Cleared before onAction, after which the button may be gone.
        mDepressed = false;
        onAction();
    }
}

void GuiButtonBaseCtrl::onMouseEnter(const GuiEvent& event) {
    markDirty();
    // Dragging back onto a held button arms it again. Without the capture, entering clears
    // mDepressed, even one left by a key or an open menu button.
    if (isMouseCaptured()) {
        mDepressed = true;
    } else {
        if (mActive) {
            GuiControlProfile* profile = getProfile();
            playSound(profile ? profile->soundButtonOver : nullptr);
        }
        mDepressed = false;
    }
    mMouseOver = true;
    fireMouseCallback("onMouseEnter", event);
}

void GuiButtonBaseCtrl::onMouseLeave(const GuiEvent& event) {
    markDirty();
    if (isMouseCaptured()) {
        mDepressed = false;
    }
    mMouseOver = false;
    fireMouseCallback("onMouseLeave", event);
}

// ---- Keys and accelerators -----------------------------------------------------------------

bool GuiButtonBaseCtrl::onKeyDown(const GuiEvent& event) {
    if (!mActive) {
        // An inactive button consumes the key, so Parent::onKeyDown does not see it.
        return true;
    }
    if (isClickKey(event)) {
        GuiControlProfile* profile = getProfile();
        playSound(profile ? profile->soundButtonDown : nullptr);
        mDepressed = true;
        return true;
    }
    return Parent::onKeyDown(event);
}

bool GuiButtonBaseCtrl::onKeyUp(const GuiEvent& event) {
    if (!mActive) {
        return true;
    }
    // The release counts only after a press was seen here; otherwise the key goes on to the parent
    // class.
    if (mDepressed && isClickKey(event)) {
        mDepressed = false;
        onAction();
        return true;
    }
    return Parent::onKeyUp(event);
}

void GuiButtonBaseCtrl::onAcceleratorDown(U32) {
    if (!mActive) {
        return;
    }
    mDepressed = true;
    GuiControlProfile* profile = getProfile();
    if (profile && profile->tab) {
        becomeFirstResponder(false);
    }
}

void GuiButtonBaseCtrl::onAcceleratorUp(U32) {
    if (!mActive) {
        return;
    }
    SimObjectPtr<GuiButtonBaseCtrl> self(this);
    if (mDepressed) {
        mDepressed = false;
        onAction();
    }
    if (self) {
        markDirty();
    }
}

// ---- The click -----------------------------------------------------------------------------

void GuiButtonBaseCtrl::onAction() {
    if (!mActive) {
        return;
    }
    // A toggle flips, so off becomes on and the variable gets 1. A radio button only ever switches
    // itself on; the group message below switches the others off.
    if (mButtonType == ToggleButton) {
        mStateOn = !mStateOn;
        setIntVariable(mStateOn ? 1 : 0);
    } else if (mButtonType == RadioButton) {
        mStateOn = true;
    }
    SimObjectPtr<GuiButtonBaseCtrl> self(this);
    // A group number of -1 means no group. Siblings get the number as the message and compare it
    // with their own.
    if (mGroupNum != -1) {
        messageSiblings(mGroupNum);
        if (!self) {
            return;
        }
    }
    markDirty();
    Parent::onAction();
}

// Leaves just the sender on: if B of group 3 is clicked, A of group 3 goes off and C of group 5
// ignores it. The button type is not tested, so any button given that group number follows.
void GuiButtonBaseCtrl::onRadioGroupMessage(GuiControl* sender, S32 message) {
    if (message != mGroupNum) {
        return;
    }
    markDirty();
    mStateOn = sender == this;
}

// Goes straight to the action, with no sound, pressed state or mouse callback; an inactive button
// still does nothing.
ConsoleMethod(GuiButtonBaseCtrl, performClick, void, 2, 2, "") {
    object->onAction();
}

ConsoleMethod(GuiButtonBaseCtrl, setText, void, 3, 3, "(text)") {
    object->setText(argv[2]);
}

ConsoleMethod(GuiButtonBaseCtrl, getText, const char*, 2, 2, "") {
    return object->getText();
}

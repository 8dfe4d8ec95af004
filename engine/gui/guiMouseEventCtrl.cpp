// GuiMouseEventCtrl's field, modifier globals and mouse callbacks.
#include "gui/guiMouseEventCtrl.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"

// Forwards mouse events to script: each handler passes its own callback name and the event to
// fireMouseCallback. The button handlers also take or drop the mouse capture when mLockMouse is
// set, and do so before the callback, so script runs with the capture already changed. Left and
// right buttons share that one capture. The modifier table is separate from this and only feeds
// registerGlobals.
IMPLEMENT_CONOBJECT(GuiMouseEventCtrl);

namespace {

struct ModifierGlobal {
    const char* name;
    S32 bits;
};
// The plain names are the sum of their left and right bits, as in SHIFT = 1 + 2 = 3. Masking with
// 3 therefore tests for either shift key, and a changed side bit needs its sum changed too.
const ModifierGlobal ModifierGlobals[] = {
    {"$EventModifier::LSHIFT", 1},   {"$EventModifier::RSHIFT", 2},
    {"$EventModifier::SHIFT", 3},    {"$EventModifier::LCTRL", 4},
    {"$EventModifier::RCTRL", 8},    {"$EventModifier::CTRL", 12},
    {"$EventModifier::LALT", 16},    {"$EventModifier::RALT", 32},
    {"$EventModifier::ALT", 48},     {"$EventModifier::LOPT", 64},
    {"$EventModifier::ROPT", 128},   {"$EventModifier::OPT", 192},
};

} // namespace

void GuiMouseEventCtrl::registerFields() {
    Parent::registerFields();
    declareScalarField("lockMouse", TypeBool, Offset(mLockMouse, GuiMouseEventCtrl));
}

void GuiMouseEventCtrl::registerGlobals() {
    // Writes plain script variables, so running it again merely restores the table's values.
    for (const ModifierGlobal& global : ModifierGlobals) {
        Con::setVariableInt(global.name, global.bits);
    }
}

void GuiMouseEventCtrl::onMouseDown(const GuiEvent& event) {
    if (mLockMouse) {
        // From here the capture lasts until the matching up handler releases it.
        captureMouse();
    }
    fireMouseCallback("onMouseDown", event);
}

void GuiMouseEventCtrl::onMouseUp(const GuiEvent& event) {
    if (mLockMouse) {
        releaseMouse();
    }
    fireMouseCallback("onMouseUp", event);
}

void GuiMouseEventCtrl::onRightMouseDown(const GuiEvent& event) {
    if (mLockMouse) {
        captureMouse();
    }
    fireMouseCallback("onRightMouseDown", event);
}

void GuiMouseEventCtrl::onRightMouseUp(const GuiEvent& event) {
    if (mLockMouse) {
        releaseMouse();
    }
    fireMouseCallback("onRightMouseUp", event);
}

void GuiMouseEventCtrl::onMouseMove(const GuiEvent& event) {
    fireMouseCallback("onMouseMove", event);
}

void GuiMouseEventCtrl::onMouseDragged(const GuiEvent& event) {
    fireMouseCallback("onMouseDragged", event);
}

void GuiMouseEventCtrl::onMouseEnter(const GuiEvent& event) {
    fireMouseCallback("onMouseEnter", event);
}

void GuiMouseEventCtrl::onMouseLeave(const GuiEvent& event) {
    fireMouseCallback("onMouseLeave", event);
}

void GuiMouseEventCtrl::onMouseEnterBounds(const GuiEvent& event) {
    fireMouseCallback("onMouseEnterBounds", event);
}

void GuiMouseEventCtrl::onMouseLeaveBounds(const GuiEvent& event) {
    fireMouseCallback("onMouseLeaveBounds", event);
}

void GuiMouseEventCtrl::onRightMouseDragged(const GuiEvent& event) {
    fireMouseCallback("onRightMouseDragged", event);
}

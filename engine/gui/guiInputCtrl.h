// GuiInputCtrl: while awake it holds the mouse and the keyboard focus and reports every key,
// button and hat press, and the release of a modifier key, to script with the device and
// the bindable name of the input, as a key-binding dialog needs.
#pragma once

#include "gui/guiControl.h"

class GuiInputCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiInputCtrl, GuiControl);

    bool onWake() override;
    void onSleep() override;
    bool onInputEvent(const InputEvent& event) override;
};

// GuiMouseEventCtrl: hands every mouse event over it to script as a callback, optionally
// holding the mouse while a button is down, and publishes the modifier bit values as the
// "$EventModifier::" globals.
#pragma once

#include "gui/guiControl.h"

class GuiMouseEventCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiMouseEventCtrl, GuiControl);
    static void registerFields();
    static void registerGlobals();

    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    void onMouseEnterBounds(const GuiEvent& event) override;
    void onMouseLeaveBounds(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;

private:
    U8 mLockMouse = 0;
};

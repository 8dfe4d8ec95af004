// GuiButtonBaseCtrl: the input state machine every button shares (pressed, hovered, on/off,
// push, toggle, radio and menu behaviour, radio groups among siblings, keys and
// accelerators). The derived buttons differ only in how they draw.
#pragma once

#include "gui/guiControl.h"

class GuiButtonBaseCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiButtonBaseCtrl, GuiControl);
    static void registerFields();

    enum ButtonType : S32 {
        PushButton = 0,
        ToggleButton = 1,
        RadioButton = 2,
        MenuButton = 3,
    };

    GuiButtonBaseCtrl();

    bool onWake() override;
    void setActive(bool active) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseEnter(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;
    bool onKeyUp(const GuiEvent& event) override;
    void onAcceleratorDown(U32 index) override;
    void onAcceleratorUp(U32 index) override;
    // The click: switches the state by button type, tells the radio group, then runs the
    // command (or "onAction").
    void onAction() override;
    void onRadioGroupMessage(GuiControl* sender, S32 message) override;
    const char* getValue() override { return mStateOn ? "1" : "0"; }
    void setValue(const char* value) override;

    void setText(const char* text);
    const char* getText() const { return mButtonText; }
    void setStateOn(bool on);
    bool isStateOn() const { return mStateOn; }
    bool isDepressed() const { return mDepressed; }
    bool isMouseOver() const { return mMouseOver; }
    S32 getButtonType() const { return mButtonType; }

protected:
    // Whether the canvas cursor lies on the button.
    void refreshMouseOver();
    static bool isClickKey(const GuiEvent& event);

    StringTableEntry mButtonText;
    S32 mGroupNum = -1;
    S32 mButtonType = PushButton;
    U8 mDepressed = 0;
    U8 mMouseOver = 0;
    bool mStateOn = false;
};

// GuiPopUp2MenuCtrl: the drop-down chooser on a skinned button. It shows the chosen text as
// the button's, wears the three-slice skin when its profile has a bitmap, and opens its list
// inside a window frame; with allowOffscreen the list always opens downwards, past the
// screen's bottom if need be.
#pragma once

#include "console/simObjectPtr.h"
#include "gui/guiPopUpMenuCtrl.h"
#include "gui/guiVariableWidthButtonCtrl.h"

class GuiWindowCtrl;

class GuiPopUp2TextListCtrl : public GuiPopUpTextListCtrl {
public:
    DECLARE_CONOBJECT(GuiPopUp2TextListCtrl, GuiPopUpTextListCtrl);

    // A right-button press on a row picks it too.
    void onRightMouseDown(const GuiEvent& event) override { onMouseDown(event); }
};

class GuiPopUp2BackgroundCtrl : public GuiPopUpBackgroundCtrl {
public:
    DECLARE_CONOBJECT(GuiPopUp2BackgroundCtrl, GuiPopUpBackgroundCtrl);
};

class GuiPopUp2MenuCtrl : public GuiVariableWidthButtonCtrl, public PopUpMenuCore {
public:
    DECLARE_CONOBJECT(GuiPopUp2MenuCtrl, GuiVariableWidthButtonCtrl);
    static void registerFields();

    using PopUpMenuCore::clear;
    using PopUpMenuCore::setSelected;

    GuiPopUp2MenuCtrl();

    const char* popUpText() const override { return getText(); }
    void setPopUpText(const char* text) override { setText(text); }

    bool onAdd() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onSleep() override;
    const char* getValue() override { return getText(); }
    void onMouseUp(const GuiEvent& event) override {}
    void onMouseDown(const GuiEvent& event) override { onAction(); }
    bool onKeyDown(const GuiEvent& event) override;
    // Opens the list while the control is active.
    void onAction() override;

    void buildDropDown() override;

private:
    SimObjectPtr<GuiControlProfile> mScrollProfile;
    SimObjectPtr<GuiControlProfile> mWinProfile;
};

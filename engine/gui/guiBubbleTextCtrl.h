// GuiBubbleTextCtrl: a static text that, when clicked, opens a small pop-up at the mouse
// showing its text as mark-up text; the pop-up holds the mouse, so the next click anywhere
// closes it.
#pragma once

#include "console/simObjectPtr.h"
#include "gui/guiTextCtrl.h"

class GuiMLTextCtrl;

class GuiBubbleTextCtrl : public GuiTextCtrl {
public:
    DECLARE_CONOBJECT(GuiBubbleTextCtrl, GuiTextCtrl);

    static constexpr S32 PopupWidth = 300;
    static constexpr S32 PopupHeight = 55;

    void onRemove() override;
    void onMouseDown(const GuiEvent& event) override;

    bool isPopupShown() const { return mShown; }
    GuiControl* getPopupDialog() const { return mDialog.getObject(); }
    GuiControl* getPopupFrame() const { return mFrame.getObject(); }
    GuiMLTextCtrl* getPopupText() const { return mPopupText.getObject(); }

protected:
    void openPopup(const Point2I& at);
    void closePopup();

    bool mShown = false;
    SimObjectPtr<GuiControl> mDialog;
    SimObjectPtr<GuiControl> mFrame;
    SimObjectPtr<GuiMLTextCtrl> mPopupText;
};

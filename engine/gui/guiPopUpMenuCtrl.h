// GuiPopUpMenuCtrl: a drop-down chooser. The closed control shows the chosen entry's text in
// a bevelled box; opening builds, over the dialog, a full-screen catcher
// (GuiPopUpBackgroundCtrl) holding a scroll control with the entries in a
// GuiPopUpTextListCtrl, placed below the control, or above it (optionally last-first) when
// there is more room there; closing reads the pick, deletes the three and tells script.
#pragma once

#include "gui/guiPopUpMenuCore.h"
#include "gui/guiTextCtrl.h"
#include "gui/guiTextListCtrl.h"

class GuiPopUpTextListCtrl : public GuiTextListCtrl {
public:
    DECLARE_CONOBJECT(GuiPopUpTextListCtrl, GuiTextListCtrl);

    void setPopUp(PopUpMenuCore* popUp) { mPopUp = popUp; }
    bool onKeyDown(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;

protected:
    PopUpMenuCore* mPopUp = nullptr;
};

class GuiPopUpBackgroundCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiPopUpBackgroundCtrl, GuiControl);

    void setPopUp(PopUpMenuCore* popUp, GuiPopUpTextListCtrl* list) {
        mPopUp = popUp;
        mTextList = list;
    }
    // A press beside the list is a cancel.
    void onMouseDown(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void cancel();

private:
    PopUpMenuCore* mPopUp = nullptr;
    GuiPopUpTextListCtrl* mTextList = nullptr;
};

class GuiPopUpMenuCtrl : public GuiTextCtrl, public PopUpMenuCore {
public:
    DECLARE_CONOBJECT(GuiPopUpMenuCtrl, GuiTextCtrl);
    static void registerFields();

    using PopUpMenuCore::clear;
    using PopUpMenuCore::setSelected;

    GuiPopUpMenuCtrl();

    const char* popUpText() const override { return getText(); }
    void setPopUpText(const char* text) override { setText(text); }

    bool onAdd() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onSleep() override;
    void onMouseUp(const GuiEvent& event) override {}
    void onMouseDown(const GuiEvent& event) override { onAction(); }
    bool onKeyDown(const GuiEvent& event) override;
    // Opens the list.
    void onAction() override { openDropDown(); }

    // Return, Space, Up and Down without modifiers open the list.
    static bool isOpenKey(const GuiEvent& event);
    // The closed chooser: a bevelled box, sunken while open, with the text justified.
    static void renderClosed(GuiControl& control, const Point2I& offset, const char* text,
                             bool open);
};

// GuiPopUpMenuCtrl: a drop-down chooser. The closed control shows the chosen entry's text in
// a bevelled box; opening builds, over the dialog, a full-screen catcher
// (GuiPopUpBackgroundCtrl) holding a scroll control with the entries in a
// GuiPopUpTextListCtrl, placed below the control, or above it (optionally last-first) when
// there is more room there; closing reads the pick, deletes the three and tells script.
#pragma once

#include "core/vector.h"
#include "gui/guiTextCtrl.h"
#include "gui/guiTextListCtrl.h"

#include <string>

class GuiPopUpMenuCtrl;
class GuiScrollCtrl;

class GuiPopUpTextListCtrl : public GuiTextListCtrl {
public:
    DECLARE_CONOBJECT(GuiPopUpTextListCtrl, GuiTextListCtrl);

    void setPopUp(GuiPopUpMenuCtrl* popUp) { mPopUp = popUp; }
    bool onKeyDown(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;

private:
    GuiPopUpMenuCtrl* mPopUp = nullptr;
};

class GuiPopUpBackgroundCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiPopUpBackgroundCtrl, GuiControl);

    void setPopUp(GuiPopUpMenuCtrl* popUp, GuiPopUpTextListCtrl* list) {
        mPopUp = popUp;
        mTextList = list;
    }
    // A press beside the list is a cancel.
    void onMouseDown(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void cancel();

private:
    GuiPopUpMenuCtrl* mPopUp = nullptr;
    GuiPopUpTextListCtrl* mTextList = nullptr;
};

class GuiPopUpMenuCtrl : public GuiTextCtrl {
public:
    DECLARE_CONOBJECT(GuiPopUpMenuCtrl, GuiTextCtrl);
    static void registerFields();

    static constexpr U32 MaxEntryText = 255;

    struct PopUpEntry {
        std::string text;
        S32 id = 0;
        U16 scheme = 0;
    };
    struct PopUpScheme {
        S32 id = 0;
        ColorI fontColor;
        ColorI fontColorHL;
        ColorI fontColorSEL;
    };

    GuiPopUpMenuCtrl();

    bool onAdd() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onSleep() override;
    void onMouseUp(const GuiEvent& event) override {}
    void onMouseDown(const GuiEvent& event) override { onAction(); }
    bool onKeyDown(const GuiEvent& event) override;
    // Opens the list.
    void onAction() override;

    // ---- Operations added here, in their fixed order ----
    virtual void buildDropDown();
    // Called after a row joins an open list.
    virtual void onRowAdded() {}
    // Reads the pick, deletes the drop-down and tells script.
    virtual void closeDropDown();

    void addEntry(const char* text, S32 id, U16 scheme);
    // Colours "r g b [a]"; a scheme of id 0 is ignored, one of the same id replaced.
    void addScheme(S32 id, const char* fontColor, const char* fontColorHL,
                   const char* fontColorSEL);
    void clear();
    void sort();
    void setSelected(S32 id);
    S32 getSelected() const;
    S32 findText(const char* text) const;
    const char* getTextById(S32 id) const;
    void setEnumContent(const char* className, const char* fieldName);
    void setReplaceText(bool on) { mReplaceText = on; }
    bool isOpen() const { return mIsOpen; }
    U32 entryCount() const { return mEntries.size(); }
    GuiPopUpTextListCtrl* getTextList() const { return mTextList; }
    // The colour a row of that id is drawn in.
    ColorI rowColor(U32 id, bool selected, bool mouseOver) const;

private:
    void reverseList();
    // onSelect with the entry, or onCancel; then the command.
    void reportPick(S32 index, bool runCommand);

    Vector<PopUpEntry> mEntries;
    Vector<PopUpScheme> mSchemes;
    S32 mSelectedIndex = -1;
    bool mIsOpen = false;
    bool mReplaceText = true;
    S32 mReverseBase = 0;
    GuiPopUpTextListCtrl* mTextList = nullptr;
    GuiScrollCtrl* mScroll = nullptr;
    GuiPopUpBackgroundCtrl* mBackground = nullptr;
    S32 mMaxPopupHeight = 200;
    U8 mAllowReverse = 0;
};

// PopUpMenuCore: what the drop-down choosers share: entries and schemes, opening and placing
// the drop-down over the dialog, closing it and telling script. The chooser control mixes
// it in and supplies the shown text; the drop-down is a text list in a scroll control,
// optionally framed by another control, on a full-screen catcher.
#pragma once

#include "math/mColor.h"
#include "core/vector.h"

#include <string>

class GuiControl;
class GuiControlProfile;
class GuiPopUpTextListCtrl;
class GuiPopUpBackgroundCtrl;
class GuiScrollCtrl;

class PopUpMenuCore {
public:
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

    explicit PopUpMenuCore(GuiControl& host) : mHost(host) {}
    virtual ~PopUpMenuCore() = default;

    // The shown text.
    virtual const char* popUpText() const = 0;
    virtual void setPopUpText(const char* text) = 0;

    // Makes the list, the scroll control, the placed frame and the background.
    virtual void buildDropDown();
    // Called after a row joins an open list.
    virtual void onRowAdded() {}
    // Reads the pick, deletes the drop-down and tells script.
    virtual void closeDropDown();
    // Builds, places and shows the drop-down.
    void openDropDown();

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
    const PopUpEntry& entryAt(U32 index) const { return mEntries[index]; }
    GuiPopUpTextListCtrl* getTextList() const { return mTextList; }
    GuiControlProfile* popUpProfile() const;
    // The colour a row of that id is drawn in.
    ColorI rowColor(U32 id, bool selected, bool mouseOver) const;

protected:
    // Makes the drop-down from the given list and background, the scroll control wearing
    // scrollProfile; the scroll control is the placed frame until the caller sets another.
    void buildDropDownWith(GuiPopUpTextListCtrl* list, GuiPopUpBackgroundCtrl* background,
                           GuiControlProfile* scrollProfile);
    void resetSelection() {
        mSelectedIndex = -1;
        mReplaceText = true;
    }

    GuiControl& mHost;
    GuiPopUpTextListCtrl* mTextList = nullptr;
    GuiScrollCtrl* mScroll = nullptr;
    // The control placed and sized beside the host: the scroll control itself, or a frame
    // that holds it with a 2-pixel margin.
    GuiControl* mFrame = nullptr;
    GuiPopUpBackgroundCtrl* mBackground = nullptr;
    S32 mMaxPopupHeight = 200;
    U8 mAllowReverse = 0;
    // Below the host is always taken as the canvas less the host's height; never upwards.
    U8 mAllowOffscreen = 0;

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
};

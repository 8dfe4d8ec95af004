// GuiConsoleEditCtrl: the console's input line: a text edit with tab completion of the word
// at the cursor and Page Up / Page Down handed to the log's scroll container.
#pragma once

#include "console/simObjectPtr.h"
#include "gui/guiTextEditCtrl.h"

class GuiScrollCtrl;

class GuiConsoleEditCtrl : public GuiTextEditCtrl {
public:
    DECLARE_CONOBJECT(GuiConsoleEditCtrl, GuiTextEditCtrl);
    static void registerFields();

    GuiConsoleEditCtrl();

    bool onKeyDown(const GuiEvent& event) override;

    bool usesSiblingScroller() const { return mUseSiblingScroller != 0; }

private:
    // The first scroll container among the parent's members, nested ones included.
    GuiScrollCtrl* findSiblingScroller();

    U8 mUseSiblingScroller = 1;
    SimObjectPtr<GuiScrollCtrl> mSiblingScroller;
};

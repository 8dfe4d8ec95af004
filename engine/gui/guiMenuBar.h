// GuiMenuBar: a strip of menu titles; a press on a title drops down the menu's items in a
// GuiMenuTextListCtrl framed over a full-screen GuiMenuBackgroundCtrl, built on demand and
// deleted on closing. Picking an item, or its accelerator anywhere in the dialog, calls
// script. Menus and items are found by reference: a number (first character a digit) by id,
// anything else by text in any letter case.
#pragma once

#include "core/vector.h"
#include "gui/guiTextListCtrl.h"

#include <memory>
#include <string>

class GuiMenuBar;

class GuiMenuTextListCtrl : public GuiTextListCtrl {
public:
    DECLARE_CONOBJECT(GuiMenuTextListCtrl, GuiTextListCtrl);

    void setMenuBar(GuiMenuBar* bar) { mMenuBar = bar; }
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;

private:
    GuiMenuBar* mMenuBar = nullptr;
};

class GuiMenuBackgroundCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiMenuBackgroundCtrl, GuiControl);

    void setMenuBar(GuiMenuBar* bar, GuiMenuTextListCtrl* list) {
        mMenuBar = bar;
        mTextList = list;
    }
    void onMouseDown(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override { onMouseMove(event); }

private:
    GuiMenuBar* mMenuBar = nullptr;
    GuiMenuTextListCtrl* mTextList = nullptr;
};

class GuiMenuBar : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiMenuBar, GuiControl);

    struct MenuItem {
        std::string text;
        S32 id = 0;
        std::string accelerator; // empty: none
        U32 acceleratorIndex = 0;
        bool enabled = true;
        bool visible = true;
        S32 bitmapIndex = -1; // 0 is the check mark
        S32 checkGroup = -1;
    };
    struct Menu {
        std::string text;
        S32 id = 0;
        RectI bounds;
        bool visible = true;
        Vector<std::unique_ptr<MenuItem>> items;
    };

    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void prepareFrame() override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseLeave(const GuiEvent& event) override;
    void registerAccelerators() override;
    void onAcceleratorDown(U32 index) override;
    // Opens the drop-down of the open menu.
    void onAction() override;

    Menu* findMenu(const char* reference) const;
    static MenuItem* findItem(const Menu& menu, const char* reference);
    // False, logging, for a text that begins with a digit.
    bool addMenu(const char* text, S32 id);
    void addMenuItem(Menu& menu, const char* text, S32 id, const char* accelerator,
                     S32 checkGroup);
    void setItemChecked(Menu& menu, MenuItem& item, bool checked);
    void removeMenu(Menu* menu);
    void clearMenus();
    void markMenusDirty() { mMenusDirty = true; }
    // The visible menu whose title holds the canvas point, or null.
    Menu* menuAt(const Point2I& canvasPoint) const;
    // Reads the pick, deletes the drop-down and calls script for an enabled item.
    void closeMenu();
    // Closes the current drop-down and opens that menu's.
    void slideTo(Menu* menu);

    Menu* getOpenMenu() const { return mOpenMenu; }
    Menu* getHoverMenu() const { return mHoverMenu; }
    GuiMenuTextListCtrl* getTextList() const { return mTextList; }
    S32 maxBitmapWidth() const { return mMaxBitmapWidth; }
    S32 maxBitmapHeight() const { return mMaxBitmapHeight; }
    // The visible item at that visible position.
    static MenuItem* visibleItem(const Menu& menu, S32 position);

private:
    void layOutTitles();
    bool hasBitmap(S32 bitmapIndex) const;

    Vector<std::unique_ptr<Menu>> mMenus;
    Menu* mOpenMenu = nullptr;
    Menu* mHoverMenu = nullptr;
    GuiMenuBackgroundCtrl* mBackground = nullptr;
    GuiMenuTextListCtrl* mTextList = nullptr;
    bool mMenusDirty = true;
    U32 mNextAcceleratorIndex = 1;
    S32 mMaxBitmapWidth = 0;
    S32 mMaxBitmapHeight = 0;
};

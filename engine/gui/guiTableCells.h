// The cells of a GuiTableCtrl: a header cell (a button over the whole cell and a mark-up text
// label) with its button, and a body cell, which shows its column's value either as mark-up
// text or as a picture, possibly one fetched by script from a web address.
#pragma once

#include "gui/guiBitmapButtonCtrl.h"

class GuiBitmapCtrl;
class GuiMLTextCtrl;
class GuiTableHeaderCellCtrl;

class GuiTableHeaderCellButtonCtrl : public GuiBitmapButtonCtrl {
public:
    DECLARE_CONOBJECT(GuiTableHeaderCellButtonCtrl, GuiBitmapButtonCtrl);

    // A release that completes a click tells the header cell, after the button's own
    // handling.
    void onMouseUp(const GuiEvent& event) override;

    void setHeaderCell(GuiTableHeaderCellCtrl* cell);

private:
    SimObjectPtr<GuiControl> mHeaderCell;
};

class GuiTableHeaderCellCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiTableHeaderCellCtrl, GuiControl);
    static void registerFields();

    GuiTableHeaderCellCtrl();
    // Builds the button and the text control.
    bool onAdd() override;

    // Passes the click to the row holding this cell, naming the column.
    void onButtonClicked(const GuiEvent& event);
    // Places the text control below the margin, over the rest of the cell.
    void setMLTextBoxTopMargin(S32 margin);
    S32 getMLTextBoxTopMargin() const { return mMLTextBoxTopMargin; }
    void setColumnName(StringTableEntry name) { mColumnName = name; }
    StringTableEntry getColumnName() const { return mColumnName; }
    GuiTableHeaderCellButtonCtrl* getButton() const { return mButton.getObject(); }
    GuiMLTextCtrl* getText() const;

private:
    void placeText();

    StringTableEntry mColumnName = nullptr;
    SimObjectPtr<GuiTableHeaderCellButtonCtrl> mButton;
    SimObjectPtr<GuiControl> mText;
    S32 mMLTextBoxTopMargin = 0;
};

class GuiTableBodyCellCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiTableBodyCellCtrl, GuiControl);

    GuiTableBodyCellCtrl();

    // "image" for the table model's image columns, "text" for every other.
    void setCellTypeForColumn(S32 columnType);
    // Whether the cell is set up as a cell of that column type.
    bool showsColumnType(S32 columnType) const;
    // Stores the type when one is given, then shows (creating when missing) the control
    // for the stored type.
    void initialize(const char* type);
    // The column's formatted text: mark-up for a text cell, a bitmap name or a web address
    // for an image cell.
    void setValue(const char* value) override;

    StringTableEntry getCellType() const { return mCellType; }
    bool needsInitialization() const { return mNeedsInitialization; }
    S32 getLastChangeCounter() const { return mLastChangeCounter; }
    void setLastChangeCounter(S32 counter) { mLastChangeCounter = counter; }
    GuiBitmapCtrl* getBitmapCtrl() const;
    GuiMLTextCtrl* getMLTextCtrl() const;

private:
    void initializeForTextCell();
    void initializeForImageCell();
    void setImageValue(const char* value);

    StringTableEntry mCellType;
    SimObjectPtr<GuiControl> mBitmap;
    SimObjectPtr<GuiControl> mText;
    S32 mLastChangeCounter = 0;
    bool mNeedsInitialization = true;
};

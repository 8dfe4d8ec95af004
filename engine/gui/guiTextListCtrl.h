// GuiTextListCtrl: a one-column list of text rows, each with a script-chosen id and an active
// flag, on the cell grid of GuiArrayCtrl. A row's text is split at tabs into columns drawn at
// the offsets of "columns"; rows sort by a column as text or as numbers. The list grows its
// extent to its rows and, inside a scroll control, takes the scroll's content width.
#pragma once

#include "core/vector.h"
#include "gui/guiArrayCtrl.h"

#include <string>

class GuiTextListCtrl : public GuiArrayCtrl {
public:
    DECLARE_CONOBJECT(GuiTextListCtrl, GuiArrayCtrl);
    static void registerFields();

    struct Entry {
        std::string text;
        U32 id = 0;
        bool active = true;
    };

    GuiTextListCtrl();

    void onRemove() override;
    bool onWake() override;
    const char* getValue() override { return getSelectedText(); }
    void setValue(const char* text) override;
    bool onKeyDown(const GuiEvent& event) override;
    void onCellPicked(const Point2I& cell) override;
    void setSize(const Point2I& size) override;
    void renderCell(const Point2I& offset, const Point2I& cell, bool selected,
                    bool mouseOver) override;
    const char* getCellText(const Point2I& cell) override;

    // ---- Operations added here, in their fixed order ----
    virtual void setCellSize(const Point2I& size) { mCellSize = size; }
    virtual Point2I getCellSize() const { return mCellSize; }
    virtual void addEntry(U32 id, const char* text);
    // The index is clamped to 0..count.
    virtual void insertEntry(U32 id, const char* text, S32 index);
    virtual void removeEntryByIndex(S32 index);
    virtual void sort(U32 column, bool increasing);
    virtual void sortNumerical(U32 column, bool increasing);

    S32 findEntryById(U32 id) const;
    // The whole row text compared in any letter case.
    S32 findEntryByText(const char* text) const;
    void setEntry(U32 id, const char* text);
    void removeEntry(U32 id) { removeEntryByIndex(findEntryById(id)); }
    void setEntryActive(U32 id, bool active);
    bool isEntryActive(U32 id) const;
    void clear();
    // Null when no row is selected.
    const char* getSelectedText() const;
    S32 getRowWidth(const Entry& entry) const;

    U32 rowCount() const { return mList.size(); }
    const Entry& entryAt(U32 index) const { return mList[index]; }
    // The selected row's index when it is a row, else -1.
    S32 selectedRow() const;

private:
    void sortBy(U32 column, bool increasing, bool numerical);

    Vector<Entry> mList;
    U8 mEnumerate = 0;
    U8 mResizeCell = 1;
    Vector<S32> mColumnOffsets;
    U8 mFitParentWidth = 1;
    U8 mClipColumnText = 0;
};

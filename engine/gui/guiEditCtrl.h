// GuiEditCtrl: the layout editor laid over a tree of controls. While editing is on (its own
// active flag) it takes the mouse and keys the edited controls would get, selects controls
// of one container (the add set), moves them, sizes the single selected one by its eight
// knobs, selects by rubber band, aligns and spaces, deletes, and copies and pastes through a
// selection file and the clipboard; script hears of it through callbacks on the editor.
// GuiEditorRuler draws a pixel ruler shifted by a scroll container's position.
//
// Files: guiEditCtrl.cpp (selection, add set, justify, copy and paste, script methods),
// guiEditCtrlMouse.cpp (knobs, mouse, keys, cursor) and guiEditCtrlRender.cpp (drawing,
// the ruler).
#pragma once

#include "gui/guiControl.h"
#include "gui/guiCursor.h"

class GuiEditCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiEditCtrl, GuiControl);

    enum MouseMode : S32 {
        Idle = 0,
        Moving = 1,
        Sizing = 2,
        DragSelecting = 3,
    };
    // Edge bits of the sizing knobs; a knob's code is the union of its edges.
    enum Edge : S32 {
        EdgeLeft = 1,
        EdgeRight = 2,
        EdgeTop = 4,
        EdgeBottom = 8,
    };
    enum JustifyMode : S32 {
        JustifyLeft = 0,
        JustifyCenter = 1,
        JustifyRight = 2,
        JustifyTop = 3,
        JustifyBottom = 4,
        SpaceVertical = 5,
        SpaceHorizontal = 6,
    };
    // A pointer this close on both axes to a knob's point is on the knob.
    static constexpr S32 KnobReach = 3;
    // A Shift drag within this many pixels of its start stays on that axis.
    static constexpr S32 AxisLockPixels = 9;

    GuiEditCtrl();

    void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onSleep() override;
    void frameUpdate() override { markDirty(); }
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;

    // The knob of the rectangle under the point (both in the same coordinates), 0 for none;
    // when two knobs are in reach the first in the order 5 4 6 9 8 10 1 2 wins.
    static S32 knobAt(const Point2I& point, const RectI& rect);

    // ---- Editing (guiEditCtrl.cpp) ----
    // Editing on or off; either way the selection is emptied ("onClearSelected").
    void setEditMode(bool on);
    void setRoot(GuiControl* root);
    void addNewControl(GuiControl* control);
    void addSelection(GuiControl* control);
    void removeSelection(GuiControl* control);
    void clearSelection() { mSelection.clear(); }
    void select(GuiControl* control);
    // A different control becomes the add set, emptying the selection ("onClearSelected").
    void setCurrentAddSet(GuiControl* control);
    // The content control becomes the add set; the selection stays.
    void useContentAsAddSet() { mCurrentAddSet = mContentControl.getObject(); }
    GuiControl* getCurrentAddSet() const { return mCurrentAddSet.getObject(); }
    GuiControl* getContentControl() const { return mContentControl.getObject(); }
    void justifySelection(S32 mode);
    void bringToFront();
    void pushToBack();
    void deleteSelection();
    void moveSelection(const Point2I& delta);
    void sizeSelection(const Point2I& delta);
    void saveSelection(const char* fileName);
    void loadSelection(const char* fileName);
    void selectAll();
    // The selected controls still alive, in the order they were selected.
    const Vector<SimObjectPtr<GuiControl>>& selection();

    S32 getMouseMode() const { return mMouseMode; }
    S32 getSizingKnobs() const { return mSizingKnobs; }
    const Point2I& getLastMousePoint() const { return mLastMousePoint; }

private:
    struct DragOrigin {
        SimObjectPtr<GuiControl> control;
        Point2I position;
    };

    // Callbacks on the editor; ids go as "%d" texts.
    void notify(const char* callback);
    void notify(const char* callback, GuiControl* control);
    void clearAndNotify();
    // Appends unless locked, with "onAddSelected".
    void appendAndNotify(GuiControl* control);
    // With exactly one control selected, "onSelect" of it.
    void notifySingleSelected();
    bool isSelected(GuiControl* control);
    // The add set, first set to the content control when there is none.
    GuiControl* addSetOrContent();
    // A control's bounds in this editor's coordinates.
    RectI localBoundsOf(GuiControl* control) const;
    // The content control's hit at a point of this editor, on the add set's layer.
    GuiControl* hitAt(const Point2I& localPoint);
    // The rubber band spanning the anchor and the last mouse point, both included.
    RectI dragBand() const;

    // Mouse steps (guiEditCtrlMouse.cpp)
    void pressOnHit(const GuiEvent& event, GuiControl* hit);
    void sizeByDrag(const GuiEvent& event);
    void moveByDrag(const GuiEvent& event, const Point2I& point);
    void returnToDragStart(S32 Point2I::*axis);
    void selectInBand();

    // Drawing (guiEditCtrlRender.cpp)
    void renderAddSetFrame();
    void renderSelected(GuiControl* control, const Point2I& farCorner, bool single);

    Vector<SimObjectPtr<GuiControl>> mSelection;
    SimObjectPtr<GuiControl> mContentControl;
    SimObjectPtr<GuiControl> mCurrentAddSet;
    Point2I mLastMousePoint;
    Point2I mSelectionAnchor;
    Point2I mDragStart = Point2I(-1, -1);
    Vector<DragOrigin> mDragOrigins;
    S32 mMouseMode = Idle;
    S32 mSizingKnobs = 0;

    GuiSizingCursors mCursors;
};

class GuiEditorRuler : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiEditorRuler, GuiControl);
    static void registerFields();

    void frameUpdate() override { markDirty(); }
    void render(const Point2I& offset, const RectI& updateRect) override;

private:
    StringTableEntry mRefCtrl = nullptr;
};

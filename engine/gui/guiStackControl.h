// GuiStackControl: lays its visible children out in a column or a row, each taking the
// stack's full width (column) or height (row), separated by a fixed gap, and grows or
// shrinks itself to fit them.
#pragma once

#include "gui/guiControl.h"

class GuiStackControl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiStackControl, GuiControl);
    static void registerFields();

    enum StackingType : S32 {
        Vertical = 4,
        Horizontal = 5,
        Dynamic = 6,
    };
    enum HorizStacking : S32 {
        LeftToRight = 0,
        RightToLeft = 1,
    };
    enum VertStacking : S32 {
        TopToBottom = 2,
        BottomToTop = 3,
    };

    GuiStackControl();

    void addObject(SimObject* object) override;
    void dropObject(SimObject* object) override;
    using GuiControl::addObject;
    void resize(const Point2I& position, const Point2I& extent) override;
    void onChildResized(GuiControl* child) override;
    bool onWake() override;

    void updateStack();

protected:
    void stackColumn(bool fromLast);
    void stackRow();

    S32 mStackingType = Vertical;
    S32 mHorizStacking = LeftToRight;
    S32 mVertStacking = TopToBottom;
    S32 mPadding = 0;
    // Set while a layout runs: the resizes it causes come back here and must not re-enter.
    bool mUpdating = false;
};

// GuiFilterCtrl: edits a FilterCurve, a row of control points dragged up and down, drawn with
// the identity diagonal and the smooth curve through the points.
#pragma once

#include "gui/guiControl.h"
#include "math/mFilterCurve.h"

class GuiFilterCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiFilterCtrl, GuiControl);
    static void registerFields();

    GuiFilterCtrl();

    bool onWake() override;
    void frameUpdate() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;

    // The points as "%1.5f " each, as far as 511 characters take them.
    const char* getPointsText() const;
    // Replaces the curve by the values and the wanted count by theirs.
    void setPoints(S32 argc, const char* const* argv);
    void identity() { mFilter.setIdentity(); markDirty(); }
    const FilterCurve& getFilter() const { return mFilter; }

private:
    // Resizes the curve to the wanted count and resets it to the ramp; true when it did.
    bool matchPointCount();
    void dragTo(const GuiEvent& event);

    S32 mControlPoints = 7;
    FilterCurve mFilter;
    S32 mDragIndex = 0;
};

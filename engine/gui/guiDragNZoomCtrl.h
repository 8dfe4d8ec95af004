// GuiDragNZoomCtrl: a control larger than its parent, which acts as its viewport. A left drag
// or the arrow keys pan it; the wheel, Page Up and Page Down or a vertical right drag zoom it.
// It can keep covering its whole parent and keep one of its descendants centred there.
#pragma once

#include "console/simObjectPtr.h"
#include "gui/guiControl.h"

class GuiDragNZoomCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiDragNZoomCtrl, GuiControl);
    static void registerFields();

    GuiDragNZoomCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;
    bool onWheelUp(const GuiEvent& event) override;
    bool onWheelDown(const GuiEvent& event) override;
    bool onKeyDown(const GuiEvent& event) override;
    bool onKeyUp(const GuiEvent& event) override;

    // Zooms about an anchor in this control's own coordinates.
    void zoomAbout(F32 scale, const Point2I& anchor);
    // Shifts the control so that it covers its parent (only with "noSmallerThanParent").
    void coverParent();
    // Moves the control so that the descendant's centre lies on the parent's centre.
    void centerOn(GuiControl* control);

    void setCenterOnCtrl(GuiControl* control) { mCenterOn = control; }
    GuiControl* getCenterOnCtrl() const { return mCenterOn.getObject(); }
    // The centre of the centre-on control, or else of this control, in local coordinates.
    Point2I defaultZoomAnchor() const;

private:
    // The parent's centre in this control's coordinates; false without a parent.
    bool parentCenterLocal(Point2I& center) const;
    // "zoomFactor", a stored 0 replaced by 1.
    F32 zoomStep();
    void beginDrag(const GuiEvent& event);

    Point2I mMaxExtent;
    U8 mNoSmallerThanParent = 1;
    F32 mZoomFactor = 1.05f;
    U8 mCanDrag = 1;
    U8 mCanZoom = 1;
    U8 mRmbZoom = 0;

    Point2I mLastMousePoint;
    S32 mLeftStep = 0;
    S32 mRightStep = 0;
    S32 mUpStep = 0;
    S32 mDownStep = 0;
    SimObjectPtr<GuiControl> mCenterOn;
};

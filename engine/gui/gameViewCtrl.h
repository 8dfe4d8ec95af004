// GameViewCtrl: what the two game views (GameTSCtrl, the world; GameTSViewCtrl, the self
// view) share: the pick callbacks to script on hover, click, release and right click, and
// mouse-look, which starts when a drag passes the threshold (or a right press hits nothing)
// and makes the view the focus and the canvas's consumer of raw input until the button is
// released. A C++ base only: script sees both views as children of GuiTSCtrl.
#pragma once

#include "gui/guiTSControl.h"
#include "sim/rayHitInfo.h"

class WaterBlock;

class GameViewCtrl : public GuiTSCtrl {
public:
    // Ten pixels, squared.
    static constexpr S32 DefaultDragThreshSq = 100;

    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseMove(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;

    // The ray from the camera through a canvas point into the client's world; its result is
    // in rayInfo. The direction starts as 0 0 0 and stays so when no ray could be formed.
    virtual bool pickObject(const Point2I& point, Point3F* direction) = 0;

    const Point2I& lastMousePoint() const { return mLastMousePoint; }
    bool isMouseLookActive() const { return mMouseLookActive; }
    const RayHitInfo& rayInfo() const { return mRayInfo; }
    // The square of n, held to the largest S32.
    void setRMBDragThresh(S32 pixels);
    // The square root of the threshold, truncated.
    S32 getRMBDragThresh() const;

    // "snapToggle" flips it; while set no game view picks.
    static bool smPickingSuppressed;

protected:
    // The client scene's first water block while dynamic reflections are active, else none.
    static WaterBlock* findReflectingWater();
    // One pass: the world and the children unless a flash, white-out or blackout covers
    // them, the viewport back on the region, afterWorld, then the screen filters.
    void renderGamePass(const Point2I& offset, const RectI& updateRect);
    virtual void afterWorld(const RectI& updateRect) {}
    // Whether mouse-look hides and shows the operating-system cursor.
    virtual bool ownsSystemCursor() const { return true; }

    RayHitInfo mRayInfo;
    bool mLastPickHit = false;

private:
    // Picks at the point and sends the callback: the last hovered object's id, the hit in
    // that object's space and the ray direction, or "0" and "0 0 0" without a hit.
    void reportClick(const char* callback, const Point2I& point);
    // The last pick's hit point in the hit object's space.
    Point3F objectSpaceHit() const;
    // The view takes the mouse; the callback gets "0" and "0 0 0".
    void startMouseLook(bool hideSystemCursor, bool markActive, const char* callback);
    bool pastThreshold(const Point2I& point) const;

    Point2I mLastMousePoint;
    Point2I mPressPoint;
    bool mMouseLookActive = false;
    bool mRightPressSeen = false;
    S32 mRmbDragThreshSq = DefaultDragThreshSq;
};

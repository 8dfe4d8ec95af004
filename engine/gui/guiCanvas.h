// GuiCanvas: the root of the control tree and the only control that talks to the platform;
// the one script object "Canvas" that "createCanvas" makes. Its children are the dialog
// layers: child 0 is the content (layer 0), the dialogs above it are sorted by layer. It
// turns the platform's input into control events (keys to the focus, mouse events to the
// control under the cursor or to the one holding the mouse, drags, drops from outside),
// keeps the cursor, focus, capture, drag control and accelerators, and draws each frame.
//
// Files: guiCanvas.cpp (life, platform hooks, regions, capture, focus, cursor),
// guiCanvasInput.cpp (dispatch and mouse routing, drag and drop), guiCanvasLayers.cpp
// (content, dialogs, tab navigation), guiCanvasFrame.cpp, guiCanvasMethods.cpp.
#pragma once

#include "gui/guiControl.h"
#include "gui/guiCursor.h"
#include "math/mPoint.h"
#include "platform/inputEvent.h"

class PlatformEvent;
struct DropEvent;

class GuiCanvas : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiCanvas, GuiControl);
    // Binds "$Canvas::frameCount".
    static void registerGlobals();

    // The click windows of the left and right buttons.
    static constexpr U32 LeftDoubleClickMs = 500;
    static constexpr U32 RightDoubleClickMs = 50;

    GuiCanvas();
    ~GuiCanvas() override;

    bool onAdd() override;
    void onRemove() override;
    bool isClassGuiCanvas() const override { return true; }
    void onMouseUp(const GuiEvent& event) override;
    void setFirstResponder(GuiControl* child, bool automatic) override;

    // ---- Called by the platform ----
    // True when the event was consumed.
    bool dispatchInputEvent(const InputEvent& event);
    // An absolute cursor position, turned into relative axis events.
    void dispatchMousePosition(S32 x, S32 y, U8 modifier, S32 data);
    // Moves the cursor to the drop point and hands the drag on; true while script has
    // named a target control.
    bool dispatchDrop(const DropEvent& drop);
    // Draws one frame and presents it; with preRenderOnly only the pre-render pass runs.
    virtual void renderScreen(bool preRenderOnly);
    // While on, frames are drawn but not presented, so the back buffer can be read.
    void setSwapSuppressed(bool on) { mSwapSuppressed = on; }
    void repaint();
    void resetUpdateRegions();

    // ---- Called by controls ----
    void addUpdateRegion(const Point2I& point, const Point2I& extent);
    void mouseLock(GuiControl* control);
    void mouseUnlock(GuiControl* control);
    GuiControl* getMouseCapturedControl() const { return mMouseCapturedControl.getObject(); }
    GuiControl* getMouseOverControl() const { return mMouseOverControl.getObject(); }
    void setDragControl(GuiControl* control);
    GuiControl* getDragControl() const { return mDragControl.getObject(); }
    void addAcceleratorKey(GuiControl* control, U32 index, U32 keyCode, U32 modifier);
    void setCursorEnabled(bool on);
    bool isCursorOn() const { return mCursorOn; }
    bool isSelectNonModal() const { return mSelectNonModal; }
    void setSelectNonModal(bool on) { mSelectNonModal = on; }
    // The cursor truncated to whole pixels.
    Point2I getCursorPoint() const;
    void setCursorPoint(const Point2I& point) {
        mCursorPoint = Point2F(F32(point.x), F32(point.y));
    }
    void setDefaultCursor(GuiCursor* cursor) { mDefaultCursor = cursor; }
    GuiCursor* getDefaultCursor() const { return mDefaultCursor.getObject(); }
    void setSystemDragTargetControl(GuiControl* control) { mSystemDragTargetControl = control; }
    GuiControl* getSystemDragTargetControl() const { return mSystemDragTargetControl.getObject(); }
    // The control a game view registers while it takes the raw input; none by default.
    void setInputConsumer(GuiControl* control) { mInputConsumer = control; }
    bool isMouseButtonDown() const { return mMouseButtonDown; }
    bool isRightMouseButtonDown() const { return mMouseRightButtonDown; }
    void setRenderFront(bool on) { mRenderFront = on; }
    void setShowCursor(bool on) { mShowCursor = on; }
    RectI getUpdateRegion() const;

    // ---- Layers (guiCanvasLayers.cpp) ----
    void setContent(GuiControl* control);
    void pushDialog(GuiControl* control, S32 layer);
    // Null pops the top child.
    void popDialog(GuiControl* control);
    void popLayer(S32 layer);
    GuiControl* getContent() const { return empty() ? nullptr : childAt(0); }
    void tabNext();
    void tabPrevious();

    // ---- Mouse routing (guiCanvasInput.cpp) ----
    void updateMouseOver(const GuiEvent& event, HitKind kind);
    void updateMouseOverAtCursor();
    void rootMouseDown(const GuiEvent& event);
    void rootMouseUp(const GuiEvent& event);
    void rootMouseMove(const GuiEvent& event);
    void rootMouseDragged(const GuiEvent& event);
    void rootRightMouseDown(const GuiEvent& event);
    void rootRightMouseUp(const GuiEvent& event);
    void rootRightMouseDragged(const GuiEvent& event);
    bool rootMouseWheelUp(const GuiEvent& event);
    bool rootMouseWheelDown(const GuiEvent& event);
    void systemDragDrop(U8 kind, U8 modifier, const Point2I& point, const char* text);
    void updateCursor();

    GuiEvent& getLastEvent() { return mLastEvent; }

private:
    struct AcceleratorKey {
        SimObjectPtr<GuiControl> control;
        U32 index;
        U32 keyCode;
        U32 modifier;
    };

    static bool routeInputEvent(const PlatformEvent& event);
    static bool routeMousePosition(const PlatformEvent& event);
    static void resetRegionsHook();
    static bool dropHook(const DropEvent& event);

    bool dispatchKey(const InputEvent& event);
    bool dispatchMouse(const InputEvent& event);
    bool moveCursorAxis(const InputEvent& event);
    void countClick(bool left);
    void trackCaptureHover(const GuiEvent& event);
    AcceleratorKey* findAccelerator(U32 keyCode, U32 modifier);
    // The focus becomes the control; the one before it is told it lost the focus.
    void changeFocus(GuiControl* focus);
    void rebuildAccelerators(bool allModalLayers);
    void onLayersChanged();
    GuiEvent eventAtCursor();

    RectI mUpdateTrackers[3];
    F32 mMouseSensitivity = 1.0f;
    bool mCursorOn = true;
    bool mShowCursor = true;
    bool mRenderFront = false;
    bool mSwapSuppressed = false;
    Point2F mCursorPoint;
    SimObjectPtr<GuiCursor> mDefaultCursor;
    SimObjectPtr<GuiControl> mMouseCapturedControl;
    SimObjectPtr<GuiControl> mMouseOverControl;
    SimObjectPtr<GuiControl> mDragControl;
    SimObjectPtr<GuiControl> mSystemDragTargetControl;
    SimObjectPtr<GuiControl> mInputConsumer;
    bool mMouseButtonDown = false;
    bool mMouseRightButtonDown = false;
    GuiEvent mLastEvent;
    U8 mClickCount = 0;
    U32 mLastClickTime = 0;
    bool mLastButtonWasLeft = false;
    bool mSelectNonModal = false;
    // The data word of the position being dispatched (input records carry none).
    S32 mEventData = 0;
    // The text of the drop being dispatched.
    const char* mDropText = "";
    Vector<AcceleratorKey> mAccelerators;

    static S32 smFrameCount;
};

// The canvas "createCanvas" made; null while there is none.
extern GuiCanvas* Canvas;

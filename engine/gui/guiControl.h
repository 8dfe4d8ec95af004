// GuiControl: the base of every on-screen element. A rectangle in its parent's coordinates
// that owns its child controls (a SimGroup: list order is drawing order), holds a profile
// while it is awake, lays itself out when its parent is resized, takes the input the canvas
// routes to it and draws itself and its children every frame.
//
// Life: registered asleep and parked in "GuiGroup"; woken, children first, when it joins the
// awake canvas tree (a control that finds no profile is then deleted); put to sleep, children
// first, when it leaves it. The files: guiControl.cpp (fields, life, helpers),
// guiControlLayout.cpp (resizing, sizing rules, fitting, animated bounds),
// guiControlInput.cpp (hit tests, default input, focus, tab walks, accelerators),
// guiControlRender.cpp (drawing, text, borders, boxes), guiKeyNames.cpp, and
// guiControlMethods.cpp (script methods).
#pragma once

#include "console/scriptClassLinks.h"
#include "console/simGroup.h"
#include "console/simObjectPtr.h"
#include "gui/guiControlProfile.h"
#include "gui/guiTypes.h"
#include "math/mRect.h"

#include <functional>

class GuiCanvas;
class GuiCursor;
struct InputEvent;

class GuiControl : public SimGroup {
public:
    DECLARE_CONOBJECT(GuiControl, SimGroup);
    static void registerFields();

    // horizSizing values; vertSizing uses the same numbers with Top, Bottom and Height.
    enum HorizSizing : S32 {
        HorizResizeRight = 0,
        HorizResizeWidth = 1,
        HorizResizeLeft = 2,
        HorizResizeCenter = 3,
        HorizResizeRelative = 4,
        HorizResizeRightRelative = 5,
        HorizResizeLeftRelative = 6,
        HorizResizeFloating = 7,
        HorizResizeFit = 8,
    };
    enum VertSizing : S32 {
        VertResizeBottom = 0,
        VertResizeHeight = 1,
        VertResizeTop = 2,
        VertResizeCenter = 3,
        VertResizeRelative = 4,
        VertResizeBottomRelative = 5,
        VertResizeTopRelative = 6,
        VertResizeFloating = 7,
    };
    // The "unset" value of the animation's target.
    static constexpr S32 UnsetTarget = -1000;

    GuiControl();
    ~GuiControl() override;

    // ---- Inherited operations ----
    bool onAdd() override;
    void onRemove() override;
    void onGroupAdd() override;
    void onGroupRemove(SimGroup* group) override;
    void inspectPreApply() override;
    void inspectPostApply() override;
    bool isClassGuiControl() const override { return true; }
    void addObject(SimObject* object) override;
    void dropObject(SimObject* object) override;
    using SimGroup::addObject;

    // ---- Operations added by controls, in their fixed order ----
    virtual void setVisible(bool visible);
    virtual void setActive(bool active);
    virtual void scrollLineSteps(S32& rowHeight, S32& columnWidth);
    virtual void queryCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event);
    virtual void resize(const Point2I& position, const Point2I& extent);
    virtual void movePositionQuiet(const Point2I& position);
    virtual void changeExtent(const Point2I& extent);
    virtual void changeBounds(const RectI& bounds);
    virtual void changeLeft(S32 x);
    virtual void changeTop(S32 y);
    virtual void changeWidth(S32 width);
    virtual void changeHeight(S32 height);
    virtual void fitInParent(S32 align);
    virtual void fitAroundParent(S32 align);
    virtual void resizeKeepAspect(F32 scale, const Point2I& anchor, const Point2I* maxExtent);
    virtual void snapMotionToBounds();
    virtual void onChildResized(GuiControl* child) {}
    virtual void onParentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent);
    virtual void render(const Point2I& offset, const RectI& updateRect);
    virtual void beforeChildRender() {}
    virtual void renderChildren(const Point2I& offset, const RectI& updateRect);
    virtual bool onWake();
    virtual void onSleep();
    virtual void frameUpdate() {}
    virtual void prepareFrame();
    virtual bool stepSluggishMotion();
    virtual const char* getValue() { return nullptr; }
    virtual void setValue(const char* value) {}
    virtual bool pointInControl(const Point2I& parentPoint);
    virtual GuiControl* hitTest(const Point2I& point, S32 layer, HitKind kind);
    virtual bool onInputEvent(const InputEvent& event);
    virtual void onMouseUp(const GuiEvent& event);
    virtual void onMouseDown(const GuiEvent& event);
    virtual void onMouseMove(const GuiEvent& event);
    virtual void onMouseDragged(const GuiEvent& event);
    virtual void onMouseEnter(const GuiEvent& event);
    virtual void onMouseLeave(const GuiEvent& event);
    virtual void onMouseEnterBounds(const GuiEvent& event);
    virtual void onMouseLeaveBounds(const GuiEvent& event);
    virtual void cascadeEnterBounds(const GuiEvent& event);
    virtual void cascadeLeaveBounds(const GuiEvent& event);
    virtual bool onWheelUp(const GuiEvent& event);
    virtual bool onWheelDown(const GuiEvent& event);
    virtual void onRightMouseDown(const GuiEvent& event);
    virtual void onRightMouseUp(const GuiEvent& event);
    virtual void onRightMouseDragged(const GuiEvent& event) {}
    virtual void onSystemDragDropEvent(const SystemDragDropEvent& event);
    virtual bool onEditorMouseDown(const GuiEvent& event, S32 x, S32 y) { return false; }
    virtual bool onEditorMouseUp(const GuiEvent& event, S32 x, S32 y) { return false; }
    virtual bool onEditorRightMouseDown(const GuiEvent& event, S32 x, S32 y) { return false; }
    virtual bool onEditorMouseDragged(const GuiEvent& event, S32 x, S32 y) { return false; }
    virtual void onDragReleased();
    virtual void onDragSet();
    virtual bool onDragAndDropEnter(const GuiEvent& event, GuiControl* dragged);
    virtual bool onDragAndDropLeave(const GuiEvent& event, GuiControl* dragged);
    virtual bool onDragAndDropMove(const GuiEvent& event, GuiControl* dragged);
    virtual bool onDragAndDropDrop(const GuiEvent& event, GuiControl* dragged);
    virtual bool isTabStop();
    virtual GuiControl* firstTabStop();
    virtual GuiControl* lastTabStop(bool first);
    virtual GuiControl* previousTabStop(GuiControl* current, bool first);
    virtual GuiControl* nextTabStop(GuiControl* current, bool first);
    virtual bool isDescendant(GuiControl* control);
    virtual void becomeFirstResponder(bool automatic);
    virtual void setFirstResponder(GuiControl* child, bool automatic);
    virtual void makeFirstResponder(bool on);
    virtual void onFocusLost() { markDirty(); }
    virtual void onFocusGained() {}
    virtual void registerAccelerators();
    virtual void onAcceleratorDown(U32 index) { onAction(); }
    virtual void onAcceleratorUp(U32 index) {}
    virtual bool onKeyDown(const GuiEvent& event);
    virtual bool onKeyUp(const GuiEvent& event);
    virtual bool onKeyHeld(const GuiEvent& event) { return onKeyDown(event); }
    virtual void onAction();
    virtual void onRadioGroupMessage(GuiControl* sender, S32 message) {}
    virtual void onDialogPush();
    virtual void onDialogPop();

    // ---- Tree and coordinates ----
    // Children asleep are woken depth first, then this control; a control that fails to
    // wake is reported and deleted.
    void awaken();
    void sleep();
    void preRender();
    GuiControl* getParent() const;
    GuiCanvas* getRoot() const;
    Point2I toCanvasPoint(const Point2I& local) const;
    Point2I toLocalPoint(const Point2I& canvasPoint) const;
    void markDirty();
    void markRegionDirty(const Point2I& point, const Point2I& extent);
    GuiControl* childAt(U32 index) const { return static_cast<GuiControl*>(at(index)); }
    // The first control, this one and then each child's subtree in order, that matches.
    GuiControl* findFirstMatching(const std::function<bool(GuiControl*)>& predicate);
    void messageSiblings(S32 message);

    // ---- Profile ----
    void setProfile(GuiControlProfile* profile);
    GuiControlProfile* getProfile() const { return mProfile.getObject(); }
    void setSizing(S32 horizontal, S32 vertical);

    // ---- Input helpers ----
    void captureMouse();
    void releaseMouse();
    bool isMouseCaptured();
    bool isFirstResponder();
    void releaseFirstResponder(bool respectAuto);
    GuiControl* getFirstResponder() const { return mFirstResponder.getObject(); }
    bool isModalTarget();
    bool acceptsHit(HitKind kind);
    bool cursorInControl();
    void addAcceleratorKey();
    // Callback name with the modifier, the point and the click count.
    void fireMouseCallback(const char* name, const GuiEvent& event);

    // ---- Bound script global ----
    void setVariable(const char* value);
    void setIntVariable(S32 value);
    void setFloatVariable(F32 value);
    const char* getVariable();

    // ---- Drawing helpers (guiControlRender.cpp) ----
    void renderJustifiedText(const Point2I& offset, const Point2I& extent, const char* text);
    void renderJustifiedTextRotated(const Point2I& offset, const Point2I& extent,
                                    const char* text, S32 angle);

    // ---- Names of keys and modifiers (guiKeyNames.cpp) ----
    // The empty text for a code without a name.
    static const char* keyCodeName(U32 keyCode);
    // The words with their trailing blanks, in the buffer given.
    static const char* modifierNames(U32 modifiers, char* buffer, U32 bufferSize);
    static const char* modifierNamesSideSpecific(U32 modifiers, char* buffer, U32 bufferSize);

    // ---- State ----
    const Point2I& getPosition() const { return mBounds.point; }
    const Point2I& getExtent() const { return mBounds.extent; }
    const RectI& getBounds() const { return mBounds; }
    const Point2I& getMinExtent() const { return mMinExtent; }
    void setMinExtent(const Point2I& extent) { mMinExtent = extent; }
    bool isVisible() const { return mVisible; }
    bool isActive() const { return mActive; }
    bool isAwake() const { return mAwake; }
    S32 getLayer() const { return mLayer; }
    void setLayer(S32 layer) { mLayer = layer; }
    F32 getAspectRatio() const { return mAspectRatio; }
    const Point2I& getTrgPosition() const { return mTrgPosition; }
    const Point2I& getTrgExtent() const { return mTrgExtent; }
    void setTrgPosition(const Point2I& position);
    void setTrgExtent(const Point2I& extent);
    F32 getSluggishness() const { return mSluggishness; }
    void setSluggishness(F32 sluggishness);
    bool isAtRest() const { return mAtRest; }
    bool isMouseInBounds() const { return mMouseInBounds; }
    bool allowsAutoFirstResponderUpdates() const { return mAllowAutoFirstResponderUpdates; }
    StringTableEntry getCommand() const { return mConsoleCommand; }

protected:
    // The profile a control of this class uses when none is set.
    GuiControlProfile* findDefaultProfile() const;
    // A callback the control's namespaces define, with its texts; "" when undefined.
    const char* callIfDefined(const char* method, S32 count, const char* a = nullptr,
                              const char* b = nullptr, const char* c = nullptr);
    // Runs a script text with "$ThisControl" set to this control.
    void evaluateWithThisControl(const char* text);

    StringTableEntry mClassName;
    StringTableEntry mSuperClassName;
    SimObjectPtr<GuiControlProfile> mProfile;
    S32 mHorizSizing = HorizResizeRight;
    S32 mVertSizing = VertResizeBottom;
    RectI mBounds;
    Point2I mMinExtent;
    F32 mSluggishness = -1.0f;
    U8 mVisible = 1;
    U8 mModal = 1;
    U8 mSystemDragDrop = 0;
    StringTableEntry mConsoleVariable;
    StringTableEntry mConsoleCommand;
    StringTableEntry mAltConsoleCommand;
    StringTableEntry mAcceleratorKey;
    StringTableEntry mTrgReachedCommand;
    StringTableEntry mFirstRenderCommand;
    StringTableEntry mTooltip;
    U8 mCanHilite = 1;
    U8 mAllowAutoFirstResponderUpdates = 1;

    bool mActive = false;
    bool mAwake = false;
    S32 mLayer = 0;
    Point2I mTrgPosition;
    Point2I mTrgExtent;
    F32 mMotionBounds[4];
    F32 mMotionFactor = 0.0f;
    U32 mMotionStamp = 0;
    bool mAtRest = true;
    F32 mAspectRatio = 1.0f;
    SimObjectPtr<GuiControl> mFirstResponder;
    bool mMouseInBounds = false;
    bool mFirstRenderPending = true;

private:
    void computeAspectRatio();
    ScriptClassLinks mLinks;
};

// GuiObjectView: a 3-D preview of one shape, or of one live world object, on an orbit camera
// the user turns and zooms with the mouse. Scripts load a main shape with a skin, mount more
// shapes at nodes, add sequence files and start sequences, dress a previewed avatar with
// catalogue items and chain views so that they turn together.
#pragma once

#include "core/vector.h"
#include "gui/guiTSControl.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "sceneGraph/lightManager.h"

#include <memory>
#include <string>

class ShapeBase;
class TSAnimThread;
class TSShapeInstance;

class GuiObjectView : public GuiTSCtrl {
public:
    DECLARE_CONOBJECT(GuiObjectView, GuiTSCtrl);
    static void registerFields();

    static constexpr U32 SlotCount = 33;
    static constexpr U32 MaxNameLength = 31;
    static constexpr F32 NearPlane = 0.1f;
    static constexpr F32 FarPlane = 2100.0f;
    // What a drag with a button does; the numbers are the field's values.
    enum MouseFunction : S32 {
        MouseNoop = 0,
        MouseZoom = 1,
        MouseRotate = 2,
    };

    // One loaded shape: the main one in slot 0, or one mounted at a node of another slot.
    struct Slot {
        std::unique_ptr<TSShapeInstance> instance; // null: a free slot
        std::string name;
        bool started = false;
        S32 mountNode = -1;  // its own node "mountPoint"
        S32 parentNode = -1; // -1: not mounted
        S32 parentSlot = 0;
        S32 detail = -1;
        TSAnimThread* thread = nullptr; // owned by the instance
        U32 startTimeMs = 0;
        F32 timeScale = 1.0f;
    };

    GuiObjectView();
    ~GuiObjectView() override;

    void onGroupAdd() override;
    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;
    bool onWheelUp(const GuiEvent& event) override;
    bool onWheelDown(const GuiEvent& event) override;
    void onRightMouseDown(const GuiEvent& event) override;
    void onRightMouseUp(const GuiEvent& event) override;
    void onRightMouseDragged(const GuiEvent& event) override;
    bool queryCamera(CameraQuery* query) override;
    void drawWorld(const RectI& updateRect) override;

    // ---- Shapes ----
    // Empties the view and loads the main shape; the camera centres on it.
    void setObject(const char* name, const char* shapeFile, const char* skin, S32 detail);
    // With an empty node name, setObject without re-centring.
    void mountObject(const char* name, const char* shapeFile, const char* skin,
                     const char* parentName, const char* nodeName, S32 detail);
    void unMountObject(const char* name, const char* nodeName);
    void setEmpty();
    void loadDSQ(const char* objectName, const char* dsqFile);
    void setSequence(const char* objectName, const char* sequenceName, F32 timeScale);
    // Attaches a world object (0 detaches).
    void setSimObject(S32 id);
    S32 changeDetailLevel(S32 delta);

    // ---- Camera ----
    void setOrbitDistMin(F32 factor);
    void setOrbitDistMax(F32 factor);
    // Target (and, when given, current) distance as multiples of the radius.
    void setOrbitDist(F32 target, const F32* current);
    F32 getOrbitDist() const { return mOrbitDistTarget; }
    void setFOV(F32 fov, const F32* current);
    void setLookAtNudge(const Point3F& nudge) { mNudgeTarget = nudge; }
    void rotateBy(const Point3F& delta);
    void setRotation(const Point3F& rotation);
    void zoomBy(F32 delta);
    void setLightDirection(const Point3F& direction);
    void setLightColor(const ColorF& color) { mLightColor = color; }
    void setMouse(bool zoomAllowed, bool rotateAllowed);

    // ---- Views turning together ----
    // Leaves the current master, then follows the view of the id (0: none).
    void makeSlaveOf(S32 masterId);
    void setSkus(const char* list);
    std::string getSkus() const;

    // ---- State ----
    const Slot& slot(U32 index) const { return mSlots[index]; }
    TSShapeInstance* mainInstance() const { return mMainInstance; }
    // The attached world object's instance when it has one, else the main instance.
    TSShapeInstance* drawnInstance() const;
    const Point3F& rotation() const { return mRotation; }
    F32 currentOrbitDist() const { return mOrbitDist; }
    F32 minOrbitDist() const { return mMinOrbitDist; }
    F32 maxOrbitDist() const { return mMaxOrbitDist; }
    const Point3F& orbitCentre() const { return mOrbitCentre; }
    F32 targetFov() const { return mFov; }
    const Point3F& lightDirection() const { return mLightDirection; }
    const ColorF& lightColor() const { return mLightColor; }
    S32 drawDetail() const { return mDrawDetail; }
    S32 masterId() const { return mMasterId; }
    const Vector<S32>& slaveIds() const { return mSlaves; }
    const Vector<S32>& skus() const { return mSkus; }
    // The object transform of the drawing: the attached object's box point moved to the
    // origin and scaled, or the nudge undone.
    Matrix44F objectTransform() const;

private:
    void freeSlot(Slot& slot);
    void loadIntoSlot(U32 index, const char* name, const char* shapeFile, const char* skin,
                      S32 parentSlot, S32 parentNode, S32 detail);
    // The slot of that name, or -1.
    S32 slotNamed(const char* name) const;
    void updateDistanceLimits();
    void clampDistances();
    void clampRotations();
    // Every slave that is still a view takes this view's rotations.
    void updateSlaves();
    ShapeBase* attachedShape() const;
    bool pressMouse(const GuiEvent& event, S32 function);
    void releaseMode(bool left);
    void drawLit(TSShapeInstance* instance);

    // Fields.
    F32 mCameraXRotMin = -0.38f;
    F32 mCameraXRotMax = 0.8f;
    F32 mCameraXRotDef = 0.0f;
    F32 mCameraZRotMin = -10000.0f;
    F32 mCameraZRotMax = 10000.0f;
    F32 mCameraZRotDef = 0.2f;
    F32 mOrbitDistMinFactor = 1.0f;
    F32 mOrbitDistDefFactor = 0.8f;
    F32 mOrbitDistMaxFactor = 3.0f;
    F32 mMouseWheelSpeed = 0.1f;
    S32 mMouseDragThresh = 14;
    bool mConsumeMouseWheel = true;
    F32 mFov = 51.4f;
    F32 mCamSluggishness = 0.005f;
    S32 mLeftMouseFunc = MouseRotate;
    S32 mRightMouseFunc = MouseZoom;
    bool mToonShading = true;
    S32 mTodiDadoWidth = 5;

    // Camera.
    Point3F mRotation;
    Point3F mOrbitCentre;
    F32 mOrbitDist = 10.0f;
    F32 mOrbitDistTarget = 1.0f;
    F32 mMinOrbitDist = 0.0f;
    F32 mMaxOrbitDist = 0.0f;
    F32 mCurrentFov = 51.4f;
    Point3F mNudge;
    Point3F mNudgeTarget;
    Matrix44F mCameraMatrix;
    Point3F mCameraPos;

    // Mouse.
    S32 mMouseMode = MouseNoop;
    bool mZoomAllowed = true;
    bool mRotateAllowed = true;
    Point2I mPressPoint;
    Point2I mLastPoint;

    // Light.
    Point3F mLightDirection;
    ColorF mLightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    LightDescription mLights[2];

    // Objects.
    Slot mSlots[SlotCount];
    TSShapeInstance* mMainInstance = nullptr;
    S32 mMainDetail = -1;
    S32 mDrawDetail = 0;
    S32 mSimObjectId = 0;
    Vector<S32> mSkus;
    S32 mMasterId = 0;
    Vector<S32> mSlaves;
};

// GuiTSCtrl: the base of every control that shows the 3-D world. Each frame it asks its
// subclass for a camera, sets up the projection of the visible part of the control, lets the
// subclass draw, keeps that frame's matrices for projecting points between world and screen,
// and then draws its children over the picture. Nothing is drawn while the scene is lit.
#pragma once

#include "gui/guiControl.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "sceneGraph/cameraQuery.h"

class GuiTSCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiTSCtrl, GuiControl);
    static void registerFields();
    // Binds the "$TSControl::" selection settings the game views read.
    static void registerGlobals();

    // The view record of the advertising engine: while it runs it installs this, and every
    // 3-D view hands it its world-to-camera and projection matrices each frame.
    typedef void (*AdvertViewFunction)(const Matrix44F& worldToCamera, const F64* projection);
    static void setAdvertViewFunction(AdvertViewFunction function);

    GuiTSCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    void frameUpdate() override { markDirty(); }

    // ---- Operations added by 3-D views, in their fixed order ----
    // False: nothing is drawn this frame.
    virtual bool queryCamera(CameraQuery* query) { return false; }
    virtual void drawWorld(const RectI& updateRect) {}

    // A world point in canvas pixels (y down) with its depth, through the last frame's
    // matrices; false when it cannot be projected or its depth lies outside 0 .. 1.
    bool projectToScreen(const Point3F& world, Point3F* screen) const;
    // A canvas point at a depth (0 the near plane, 1 the far one) back into the world.
    bool unproject(const Point3F& screen, Point3F* world) const;

    // Camera to world of the last drawn frame, and its inverse.
    const Matrix44F& lastCameraTransform() const { return mLastCameraTransform; }
    const Matrix44F& lastWorldToCamera() const { return mLastCameraQuery.cameraMatrix; }
    F32 forceFOV() const { return mForceFOV; }

    // "$TSControl::objSelRange", "objSelTypeMasks", "objSelLastMouseOver",
    // "objSelContinuous".
    static F32 smObjSelRange;
    static S32 smObjSelTypeMasks;
    static S32 smObjSelLastMouseOver;
    static S32 smObjSelContinuous;

protected:
    // Orthographic views set these: the frustum is then half width by half height.
    bool mOrtho = false;
    F32 mOrthoWidth = 0.0f;
    F32 mOrthoHeight = 0.0f;

private:
    // The frustum of the clipped part of the control: left, right, bottom, top.
    void frustumBounds(const Point2I& offset, const RectI& updateRect, F64* bounds) const;

    F32 mCameraZRot = 0.0f;
    F32 mForceFOV = 0.0f;
    CameraQuery mLastCameraQuery;
    Matrix44F mLastCameraTransform;
    F64 mModelview[16];
    F64 mProjection[16];
    S32 mViewport[4] = {0, 0, 2, 2};
};

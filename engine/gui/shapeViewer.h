// The shape viewer tool: its process-wide camera, the movement inputs bound to script
// variables, the per-frame step, and ShowTSCtrl, the 3-D view that looks through it. The
// shapes it shows are ShowTSShapes (gui/showTSShape.h).
#pragma once

#include "gui/guiTSControl.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

// The viewer's camera: free flight from a position with pitch and yaw, or an orbit about a
// target point.
struct ShapeViewerCamera {
    Point3F position{10.0f, 10.0f, 10.0f};
    F32 pitch = 0.0f;
    F32 yaw = 0.0f;
    Matrix44F transform; // rotation only; built from pitch and yaw
    bool orbiting = false;
    bool hasOrbitTarget = false; // set while a shape is there to orbit
    Point3F orbitTarget{0.0f, 0.0f, 0.0f};
    F32 orbitDistance = 10.0f;
    F32 minOrbitDistance = 1.0f;
    F32 maxAngleStep = 0.2f; // radians per frame
    bool keyboardMovesShape = false;
    F32 turnLeft = 0.0f;
    F32 turnRight = 0.0f;
    Point3F lightDirection{0.57f, 0.57f, -0.57f};

    // Yaw about z times pitch about x.
    void rebuildTransform();
    Point3F axis(U32 column) const;
};

// The movement inputs, 0 or 1 from key bindings.
struct ShapeViewerMoves {
    F32 forward = 0.0f;
    F32 backward = 0.0f;
    F32 up = 0.0f;
    F32 down = 0.0f;
    F32 left = 0.0f;
    F32 right = 0.0f;
};

ShapeViewerCamera& shapeViewerCamera();
// One frame of camera movement, t being the movement speed times the frame's scaled time.
void stepShapeViewerCamera(ShapeViewerCamera& camera, const ShapeViewerMoves& moves, F32 t);
// The frame's advance: the viewer's shapes play their threads, the dialog's read-outs and
// lighting sliders are brought up to date, and the bound inputs turn and move the current
// shape or move the camera.
void advanceShapeViewer(U32 elapsedMs);

// Binds "showForwardAction" and the other shape-viewer variables (game start).
void registerShapeViewerVariables();

class ShowTSCtrl : public GuiTSCtrl {
public:
    DECLARE_CONOBJECT(ShowTSCtrl, GuiTSCtrl);

    static constexpr F32 NearPlane = 0.1f;
    static constexpr F32 FarPlane = 2100.0f;
    static constexpr F32 FieldOfView = 1.57075f;

    void render(const Point2I& offset, const RectI& updateRect) override;
    bool queryCamera(CameraQuery* query) override;
    void drawWorld(const RectI& updateRect) override;

private:
    U32 mLastFrameMs = 0;
    bool mFirstFrame = true;
};

// PathCamera: a camera that runs along a window of at most 20 spline knots, forward,
// backward or not at all, telling its datablock's script each time it passes a knot; and
// its datablock.
#pragma once

#include "game/cameraSpline.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"

class PathCameraData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(PathCameraData, ShapeBaseData);
};

class PathCamera : public ShapeBase {
public:
    DECLARE_CONOBJECT(PathCamera, ShapeBase);

    // States as the update numbers them.
    enum State : S32 { Forward = 0, Backward = 1, Stop = 2 };
    enum PathCameraMask : U32 {
        WindowMask = ShapeBase::NextFreeMask,
        NextFreeMask = WindowMask << 1,
    };
    static constexpr S32 MaxKnots = 20;
    static constexpr U32 StateBits = 3;
    static constexpr F32 TickMs = 32.0f;

    PathCamera();

    U32 nextFreeMask() const override { return NextFreeMask; }
    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void getCameraTransform(F32* zoomPosition, Matrix44F* transform) override;
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Both take ownership of the knot.
    void pushBack(CameraSpline::Knot* knot);
    void pushFront(CameraSpline::Knot* knot);
    void popFront();
    void setPosition(F32 position);
    void setTarget(F32 target);
    void setState(S32 state);
    void reset(F32 speed);

    F32 position() const { return mPosition; }
    F32 target() const { return mTarget; }
    bool isTargetSet() const { return mTargetSet; }
    S32 state() const { return mState; }
    S32 knotBase() const { return mKnotBase; }
    S32 knotCount() const { return mKnotCount; }
    CameraSpline& spline() { return mSpline; }

private:
    // The transform at an absolute index.
    Matrix44F transformAt(F32 index);
    void stepAlongPath();
    void stopAtTarget();
    bool unpackWindow(BitStream* stream);

    PathCameraData* mPathData = nullptr;
    F32 mTickPosition = 0.0f;
    F32 mPositionStep = 0.0f;
    CameraSpline mSpline;
    S32 mKnotBase = 0;
    S32 mKnotCount = 0;
    F32 mPosition = 0.0f;
    S32 mState = Forward;
    F32 mTarget = 0.0f;
    bool mTargetSet = false;
};

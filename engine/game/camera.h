// Camera: the observer camera a client flies with its moves, or that orbits an object or a
// fixed point from a distance that steps back from solid geometry; and its datablock.
#pragma once

#include "console/simObjectPtr.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "math/mQuat.h"

class CameraData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(CameraData, ShapeBaseData);
};

class Camera : public ShapeBase {
public:
    DECLARE_CONOBJECT(Camera, ShapeBase);

    // Modes as script and the control state number them; other values fly.
    enum Mode : S32 { FlyMode = 2, OrbitObjectMode = 3, OrbitPointMode = 4 };
    enum CameraMask : U32 {
        MoveMask = ShapeBase::NextFreeMask,
        NextFreeMask = MoveMask << 1,
    };
    static constexpr F32 MaxPitch = 1.3962f; // 80 degrees
    static constexpr U32 ModeBits = 3;
    // What the pull-back ray stops at: terrain, interiors, static shapes, items, vehicles.
    static constexpr U32 PullBackMask = 4 | 8 | 8192 | 0x8000 | 0x10000;

    Camera();

    bool isClassCamera() const override { return true; }
    U32 nextFreeMask() const override { return NextFreeMask; }
    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const Matrix44F& transform) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;
    void writeControlState(GameConnection* connection, BitStream* stream) override;
    void readControlState(GameConnection* connection, BitStream* stream) override;
    void getCameraTransform(F32* zoomPosition, Matrix44F* transform) override;
    F32 getDamageFlash() const override;
    F32 getWhiteOut() const override;
    F32 getCameraFov() override;
    F32 getDefaultCameraFov() override;
    void setCameraFov(F32 degrees) override;
    bool isValidCameraFov(F32 degrees) override;

    // Places the camera at position turned by rotation (x pitch, z yaw).
    void setPosition(const Point3F& position, const Point3F& rotation);
    void setOrbitMode(GameBase* object, const Point3F& position, const AngleAxis4F& rotation,
                      F32 minDistance, F32 maxDistance, F32 curDistance, bool locked);
    void setFlyMode();
    // Steps the camera back from the orbit point along its view, short of what it hits.
    void pullBack(F32 factor, Matrix44F& transform);

    S32 mode() const { return mMode; }
    const Point3F& rotation() const { return mRotation; }
    const Point3F& orbitPoint() const { return mOrbitPoint; }
    GameBase* orbitObject() const { return mOrbitObject.getObject(); }
    F32 minOrbitDistance() const { return mMinOrbitDist; }
    F32 maxOrbitDistance() const { return mMaxOrbitDist; }
    F32 curOrbitDistance() const { return mCurOrbitDist; }
    bool isLocked() const { return mLocked != 0; }

    static void registerGlobals();
    // "Camera::movementSpeed": flying speed in units per second.
    static F32 smMovementSpeed;

private:
    void linkOrbitObject(GameBase* object);
    // The orbited object when it is a shape whose datablock lets the view look through it.
    ShapeBase* observedShape() const;
    void updateOrbitPointFromObject();
    void faceZoomOrbitPoint(ShapeBase* avatar);
    void readOrbitControl(GameConnection* connection, BitStream* stream, S32 mode,
                          GameBase*& orbit);

    Point3F mRotation;
    Point3F mTickPosition;
    Point3F mTickRotation;
    Point3F mPositionStep;
    Point3F mRotationStep;
    SimObjectPtr<GameBase> mOrbitObject;
    F32 mMinOrbitDist = 0.0f;
    F32 mMaxOrbitDist = 0.0f;
    F32 mCurOrbitDist = 0.0f;
    Point3F mOrbitPoint;
    Point3F mSmoothedEye;
    Point3F mEyeTarget;
    U8 mLocked = 0;
    S32 mMode = FlyMode;
};

// ShapeBase: the base of the world objects that show a shape of their own (avatars, items,
// vehicles): a game object with its instance of the datablock's shape.
#pragma once

#include "game/gameBase.h"
#include "sceneGraph/lightManager.h"

class GameConnection;
class TSShapeInstance;

class ShapeBase : public GameBase {
public:
    DECLARE_CONOBJECT(ShapeBase, GameBase);

    // The object's view of its shape; null while it has none.
    TSShapeInstance* getShapeInstance() const { return mShapeInstance; }

    // The world transform of a mount point: the object's transform while the shape has no
    // mount nodes.
    virtual void getMountTransform(U32 mountPoint, Matrix44F* out);

    // The connection whose client drives this object; null for none. The connection sets
    // and clears it as its control object changes.
    GameConnection* getControllingClient() const { return mControllingClient; }
    void setControllingClient(GameConnection* connection) { mControllingClient = connection; }

    // ---- Camera ----
    // The view from this object, pulled back by zoomPosition (0 first person .. 1); here
    // the render transform.
    virtual void getCameraTransform(F32* zoomPosition, Matrix44F* out) {
        *out = getRenderTransform();
    }
    // Field of view in degrees, kept within MinCameraFov .. MaxCameraFov.
    static constexpr F32 DefaultCameraFov = 90.0f;
    static constexpr F32 MinCameraFov = 1.0f;
    static constexpr F32 MaxCameraFov = 179.0f;
    virtual F32 getCameraFov() const { return mCameraFov; }
    virtual F32 getDefaultCameraFov() const { return DefaultCameraFov; }
    virtual void setCameraFov(F32 degrees) {
        mCameraFov = degrees < MinCameraFov ? MinCameraFov
                                            : (degrees > MaxCameraFov ? MaxCameraFov : degrees);
    }
    virtual bool isValidCameraFov(F32 degrees) const {
        return degrees >= MinCameraFov && degrees <= MaxCameraFov;
    }

    // ---- Screen effects of the controlling client: flash 0..1, white-out 0..1.5 ----
    virtual F32 getDamageFlash() const { return mDamageFlash; }
    virtual void setDamageFlash(F32 value) {
        mDamageFlash = value < 0 ? 0 : (value > 1 ? 1 : value);
    }
    virtual F32 getWhiteOut() const { return mWhiteOut; }
    virtual void setWhiteOut(F32 value) {
        mWhiteOut = value < 0 ? 0 : (value > 1.5f ? 1.5f : value);
    }
    virtual F32 getInvincibleEffect() const { return 0.0f; }

    // The direction the shape's shadow falls in, smoothed between samples.
    ShapeShadowState& shadowState() { return mShadowState; }

protected:
    TSShapeInstance* mShapeInstance = nullptr;
    ShapeShadowState mShadowState;
    GameConnection* mControllingClient = nullptr;
    F32 mCameraFov = DefaultCameraFov;
    F32 mDamageFlash = 0.0f;
    F32 mWhiteOut = 0.0f;
};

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

    // The direction the shape's shadow falls in, smoothed between samples.
    ShapeShadowState& shadowState() { return mShadowState; }

protected:
    TSShapeInstance* mShapeInstance = nullptr;
    ShapeShadowState mShadowState;
    GameConnection* mControllingClient = nullptr;
};

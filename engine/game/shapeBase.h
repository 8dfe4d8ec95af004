// ShapeBase: the base of the world objects that show a shape of their own (avatars, items,
// vehicles): a game object with its instance of the datablock's shape.
#pragma once

#include "game/gameBase.h"

class TSShapeInstance;

class ShapeBase : public GameBase {
public:
    DECLARE_CONOBJECT(ShapeBase, GameBase);

    // The object's view of its shape; null while it has none.
    TSShapeInstance* getShapeInstance() const { return mShapeInstance; }

protected:
    TSShapeInstance* mShapeInstance = nullptr;
};

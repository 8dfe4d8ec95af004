// Player: the avatar of a member of the world, a shape-based object that wears catalogue
// items.
#pragma once

#include "core/vector.h"
#include "game/shapeBase.h"

class Player : public ShapeBase {
public:
    DECLARE_CONOBJECT(Player, ShapeBase);

    bool isClassPlayer() const override { return true; }

    // Whether the sku number is among the worn catalogue items.
    bool hasActiveSKU(S32 sku) const;

protected:
    // The worn catalogue items' sku numbers.
    Vector<S32> mActiveSKUs;
};

// Player: the avatar of a member of the world, a shape-based object that wears catalogue
// items.
#pragma once

#include "core/vector.h"
#include "game/shapeBase.h"

class Player : public ShapeBase {
public:
    DECLARE_CONOBJECT(Player, ShapeBase);

    // The update bit of the lagging flag.
    static constexpr U32 LaggingMask = 1u << 28;

    bool isClassPlayer() const override { return true; }

    // Sets the flag its connection raises while its client seems to be timing out; a
    // change marks the lagging bit. False when the flag was already so.
    bool setLagging(bool lagging);
    bool isLagging() const { return mLagging; }
    // The member's name as a tagged-string id; 0 for none.
    U32 getNameTag() const { return mNameTag; }
    void setNameTag(U32 tag) { mNameTag = tag; }

    // The head's pitch in radians, positive looking down.
    F32 getHeadPitch() const { return mHeadPitch; }

    // Whether the sku number is among the worn catalogue items.
    bool hasActiveSKU(S32 sku) const;

protected:
    // The worn catalogue items' sku numbers.
    Vector<S32> mActiveSKUs;
    bool mLagging = false;
    U32 mNameTag = 0;
    F32 mHeadPitch = 0.0f;
};

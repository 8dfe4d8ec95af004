// Item: a shape lying in the world to be picked up or used. It ignores one object (the one
// that threw or dropped it) while it leaves that object.
#pragma once

#include "collision/convex.h"
#include "game/shapeBase.h"

class Item : public ShapeBase {
public:
    DECLARE_CONOBJECT(Item, ShapeBase);

    Item();
    ~Item() override;

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    // The object box, kept axis-aligned, as one convex for each querier.
    void collectConvexes(const Box3F& query, Convex* querier) override;

    // The object the item ignores, watched for deletion, for timeoutTicks ticks.
    void setCollisionTimeout(ShapeBase* object, U32 timeoutTicks);
    ShapeBase* collisionObject() const { return mCollisionObject; }

private:
    ShapeBase* mCollisionObject = nullptr;
    U32 mCollisionTimeout = 0;
    Convex mConvexRing;
};

// Item: its collision exception and the convex movers meet it by.
#include "game/item.h"

#include "collision/boxConvex.h"

IMPLEMENT_CO_NETOBJECT(Item);

Item::Item() {
    addTypeMask(ItemObjectType);
}

Item::~Item() {
    mConvexRing.destroyChain();
}

bool Item::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    return true;
}

void Item::onRemove() {
    removeFromWorld();
    mConvexRing.destroyChain();
    Parent::onRemove();
}

void Item::setCollisionTimeout(ShapeBase* object, U32 timeoutTicks) {
    if (mCollisionObject) {
        removeDeleteWatch(mCollisionObject);
    }
    mCollisionObject = object;
    mCollisionTimeout = object ? timeoutTicks : 0;
    if (object) {
        addDeleteWatch(object);
    }
}

void Item::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    if (object == mCollisionObject) {
        mCollisionObject = nullptr;
        mCollisionTimeout = 0;
    }
}

void Item::collectConvexes(const Box3F& query, Convex* querier) {
    mConvexRing.purgeOrphans();
    if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new OrthoBoxConvex;
    convex->setOwner(this);
    convex->setFromBox(getObjBox());
    mConvexRing.enlist(convex);
    querier->pairWith(convex);
}

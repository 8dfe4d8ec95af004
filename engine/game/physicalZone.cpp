// PhysicalZone: its box in the world and the convexes and polygons movers meet it by.
#include "game/physicalZone.h"

#include "collision/abstractPolyList.h"
#include "collision/boxConvex.h"

IMPLEMENT_CO_NETOBJECT(PhysicalZone);

PhysicalZone::PhysicalZone() {
    setTypeMask(PhysicalZoneObjectType);
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
}

PhysicalZone::~PhysicalZone() {
    mConvexRing.destroyChain();
}

bool PhysicalZone::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    return true;
}

void PhysicalZone::onRemove() {
    removeFromWorld();
    mConvexRing.destroyChain();
    Parent::onRemove();
}

void PhysicalZone::setBox(const Box3F& box) {
    setObjBox(box);
    recomputeWorldBox();
}

void PhysicalZone::collectConvexes(const Box3F& query, Convex* querier) {
    mConvexRing.purgeOrphans();
    if (!query.overlapsBox(getWorldBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new BoxConvex;
    convex->setOwner(this);
    convex->setFromBox(getObjBox());
    mConvexRing.enlist(convex);
    querier->pairWith(convex);
}

bool PhysicalZone::emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) {
    list->setCurrentObject(this);
    list->applyObjectTransform(getTransform(), getScale());
    list->emitBox(getObjBox());
    return true;
}

// Trigger: its hull, the test of an object against it, and the occupants it announces on
// entering, at each periodic check and on leaving.
#include "game/trigger.h"

#include "collision/boxConvex.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "game/simSpace.h"
#include "platform/platformString.h"

IMPLEMENT_CO_NETOBJECT(Trigger);

namespace {

struct IdText {
    explicit IdText(SimObject* object) { formatBuffer(text, sizeof(text), "%d", S32(object->getId())); }
    char text[16];
};

} // namespace

Trigger::Trigger() {
    clearNetFlags(Ghostable);
    addTypeMask(TriggerObjectType);
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
}

Trigger::~Trigger() {
    mConvexRing.destroyChain();
}

void Trigger::registerFields() {
    Parent::registerFields();
    declareScalarField("polyhedron", TypeTriggerPolyhedron, Offset(mHull, Trigger));
    declareScalarField("aggregate", TypeBool, Offset(mAggregate, Trigger));
}

bool Trigger::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    const PlaneHull hull = mHull;
    applyHull(hull);
    addToWorld();
    if (!isGhost()) {
        scriptOnAdd();
    }
    return true;
}

void Trigger::onRemove() {
    if (!isGhost()) {
        scriptOnRemove();
    }
    mOccupants.clear();
    mConvexRing.destroyChain();
    removeFromWorld();
    Parent::onRemove();
}

bool Trigger::onNewDataBlock(GameBaseData* dataBlock) {
    TriggerData* data = dynamic_cast<TriggerData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mTriggerData = data;
    scriptOnNewDataBlock();
    return true;
}

void Trigger::applyHull(const PlaneHull& hull) {
    mHull = hull;
    Box3F box(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
    if (!mHull.points.empty()) {
        box = Box3F(Point3F(1e10f, 1e10f, 1e10f), Point3F(-1e10f, -1e10f, -1e10f));
        for (const Point3F& point : mHull.points) {
            box.growToIncludePoint(point);
        }
    }
    setObjBox(box);
    setTransform(getTransform());
    mContainment.clearClipPlanes();
    for (const Plane3F& plane : mHull.planes) {
        mContainment.addClipPlane(plane);
    }
    refreshContainmentTransform();
}

void Trigger::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    if (!isGhost()) {
        refreshContainmentTransform();
        markDirty(StateMask);
    }
}

// World space into the hull's unscaled object space.
void Trigger::refreshContainmentTransform() {
    const Point3F& scale = getScale();
    Matrix44F unscale;
    unscale(0, 0) = 1.0f / scale.x;
    unscale(1, 1) = 1.0f / scale.y;
    unscale(2, 2) = 1.0f / scale.z;
    unscale.postMultiply(getWorldTransform());
    mContainment.setBaseTransform(unscale);
}

bool Trigger::containsObject(SceneObject* object) {
    if (mHull.points.empty()) {
        return false;
    }
    mContainment.reset();
    mContainment.resetTransforms();
    refreshContainmentTransform();
    const Box3F& box = object->getWorldBox();
    const Point3F center = box.center();
    const F32 radius = (box.max - center).length();
    object->emitPolygons(&mContainment, box, center, radius);
    return !mContainment.holdsNoPolygons();
}

void Trigger::offerObject(GameBase* object) {
    for (GameBase* occupant : mOccupants) {
        if (occupant == object) {
            return;
        }
    }
    if (!containsObject(object)) {
        return;
    }
    mOccupants.pushBack(object);
    addDeleteWatch(object);
    if (SimSpace* space = mAggregate ? dynamic_cast<SimSpace*>(findEnclosingSpace()) : nullptr) {
        space->onObjectEnterChild(object);
    }
    const IdText trigger(this);
    const IdText entering(object);
    if (getDataBlock()) {
        Con::executeObjectMethod(getDataBlock(), 3, "onEnterTrigger", trigger.text, entering.text);
    }
    Con::executeObjectMethod(this, 2, "onEnter", entering.text);
}

void Trigger::reportLeaving(GameBase* object) {
    const IdText trigger(this);
    const IdText leaving(object);
    if (getDataBlock()) {
        Con::executeObjectMethod(getDataBlock(), 3, "onLeaveTrigger", trigger.text, leaving.text);
    }
    Con::executeObjectMethod(this, 2, "onLeave", leaving.text);
    if (SimSpace* space = mAggregate ? dynamic_cast<SimSpace*>(findEnclosingSpace()) : nullptr) {
        space->onObjectLeaveChild(object);
    }
}

// Occupants are checked every tickPeriodMS: those no longer inside leave, newest first.
void Trigger::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (isGhost() || mOccupants.empty()) {
        return;
    }
    const U32 period = U32(mTriggerData ? mTriggerData->tickPeriodMS : DefaultTickPeriodMs);
    if (period >= mSinceCheckMs) {
        mSinceCheckMs += TickMs;
        return;
    }
    mSinceCheckMs = 0;
    for (U32 i = mOccupants.size(); i-- > 0;) {
        GameBase* occupant = mOccupants[i];
        if (containsObject(occupant)) {
            continue;
        }
        mOccupants.eraseAt(i);
        removeDeleteWatch(occupant);
        reportLeaving(occupant);
    }
    if (!mOccupants.empty() && getDataBlock()) {
        const IdText trigger(this);
        Con::executeObjectMethod(getDataBlock(), 2, "onTickTrigger", trigger.text);
    }
}

// A deleted occupant leaves as one that moved out would.
void Trigger::onDeleteNotify(SimObject* object) {
    for (U32 i = 0; i < mOccupants.size(); ++i) {
        if (mOccupants[i] == object) {
            GameBase* occupant = mOccupants[i];
            mOccupants.eraseAt(i);
            reportLeaving(occupant);
            break;
        }
    }
    Parent::onDeleteNotify(object);
}

void Trigger::collectConvexes(const Box3F& query, Convex* querier) {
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

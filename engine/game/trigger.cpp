// Trigger: its hull, the test of an object against it, and the occupants it announces on
// entering, at each periodic check and on leaving.
#include "game/trigger.h"

#include "collision/boxConvex.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "game/simSpace.h"
#include "platform/platformString.h"

// Keeps a list of the objects inside a hull and tells scripts when it changes. offerObject adds an
// object that passes containsObject, tick runs checkOccupants at intervals, and reportLeaving
// announces those that have gone. applyHull derives the object box and the clip planes from mHull,
// while refreshContainmentTransform keeps the clipper in line with the trigger's transform and
// scale. Since callbacks can delete things part-way, mLeaving remembers departures that are still
// being announced.
IMPLEMENT_CO_NETOBJECT(Trigger);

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
    // The polyhedron field is registered directly on mHull, so the box and clip planes that depend
    // on it are built here. A copy is passed because applyHull assigns its argument to mHull.
    const PlaneHull hull = mHull;
    applyHull(hull);
    addToWorld();
    if (!isGhost()) {
        // One made in the editors (dropped or pasted) is seen there at once.
        if (isEditorActive()) {
            onEditorEnable();
        }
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
        // The box starts inside out, so the first point sets both corners: points (1, 0, 0) and
        // (4, 2, 1) become exactly its minimum and maximum. A hull without points keeps the unit
        // cube.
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
    // setTransform refreshes the containment transform for non-ghosts alone, so this call is what
    // covers ghosts.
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
    // No scale component may be zero, as each is divided by. With an x scale of 2, a point 3 units
    // along the trigger's own x axis becomes 1.5, ready to compare with hull planes that were
    // never scaled.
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
    // The object's polygons are clipped by the hull's planes, and whatever remains counts as
    // inside, so a partial overlap is enough. An object that emits no polygons is not contained.
    object->emitPolygons(&mContainment, box, center, radius);
    return !mContainment.holdsNoPolygons();
}

S32 Trigger::occupantIndex(const SimObject* object) const {
    for (U32 i = 0; i < mOccupants.size(); ++i) {
        if (mOccupants[i] == object) {
            return S32(i);
        }
    }
    return -1;
}

// Scripts run by the announcements may delete the trigger or the object.
void Trigger::offerObject(GameBase* object) {
    if (occupantIndex(object) >= 0 || !containsObject(object)) {
        return;
    }
    // The object joins the list before any script runs, so a repeated offer from a callback is
    // turned away by occupantIndex.
    mOccupants.pushBack(object);
    addDeleteWatch(object);
    SimObjectPtr<Trigger> self(this);
    SimObjectPtr<GameBase> entering(object);
    if (SimSpace* space = mAggregate ? dynamic_cast<SimSpace*>(findEnclosingSpace()) : nullptr) {
        space->onObjectEnterChild(object);
    }
    const Con::IdText trigger(this);
    const Con::IdText enteringId(object);
    if (self && entering && getDataBlock()) {
        Con::executeObjectMethod(getDataBlock(), 3, "onEnterTrigger", trigger.text,
                                 enteringId.text);
    }
    if (self && entering) {
        Con::executeObjectMethod(this, 2, "onEnter", enteringId.text);
    }
}

void Trigger::reportLeaving(GameBase* object) {
    SimObjectPtr<Trigger> self(this);
    // The caller must already have taken the object out of mOccupants. Otherwise a deletion during
    // the callbacks would find it there and announce its leaving a second time; from mLeaving,
    // onDeleteNotify just ends its stay in the space.
    mLeaving.pushBack(object);
    const Con::IdText trigger(this);
    const Con::IdText leaving(object);
    if (getDataBlock()) {
        Con::executeObjectMethod(getDataBlock(), 3, "onLeaveTrigger", trigger.text, leaving.text);
    }
    if (!self) {
        return;
    }
    Con::executeObjectMethod(this, 2, "onLeave", leaving.text);
    if (!self) {
        return;
    }
    // If a callback deleted the object, onDeleteNotify has removed its entry and the loop finds
    // nothing. Until a match is found the pointer is compared but not followed.
    for (U32 i = mLeaving.size(); i-- > 0;) {
        if (mLeaving[i] != object) {
            continue;
        }
        // Still alive: the scripts left it.
        mLeaving.eraseAt(i);
        removeDeleteWatch(object);
        leaveSpace(object);
        return;
    }
}

void Trigger::leaveSpace(GameBase* object) {
    // Nothing happens for a trigger that is not an aggregate, or whose enclosing space is missing
    // or not a SimSpace.
    if (SimSpace* space = mAggregate ? dynamic_cast<SimSpace*>(findEnclosingSpace()) : nullptr) {
        space->onObjectLeaveChild(object);
    }
}

// Occupants are checked every tickPeriodMS (a negative period counts as 0): those no longer
// inside leave, newest first.
void Trigger::tick(const MoveCommand* move) {
    Parent::tick(move);
    if (isGhost() || mOccupants.empty()) {
        return;
    }
    const S32 periodMs = mTriggerData ? mTriggerData->tickPeriodMS : DefaultTickPeriodMs;
    // With a period of 100 and a TickMs of 32, the counter goes 0, 32, 64, 96, 128 and the fifth
    // tick makes the check. A negative period is raised to 0 first, as the cast alone would turn
    // it into a huge one.
    if (U32(periodMs < 0 ? 0 : periodMs) >= mSinceCheckMs) {
        mSinceCheckMs += TickMs;
        return;
    }
    mSinceCheckMs = 0;
    checkOccupants();
}

void Trigger::checkOccupants() {
    SimObjectPtr<Trigger> self(this);
    // Callbacks may add, remove or delete occupants, so the loop walks a copy made of guarded
    // pointers and looks up each index afresh.
    Vector<SimObjectPtr<GameBase>> newestFirst;
    for (U32 i = mOccupants.size(); i-- > 0;) {
        newestFirst.pushBack(mOccupants[i]);
    }
    for (const SimObjectPtr<GameBase>& occupant : newestFirst) {
        if (!self) {
            return;
        }
        const S32 index = occupant ? occupantIndex(occupant) : -1;
        if (index < 0 || containsObject(occupant)) {
            continue;
        }
        mOccupants.eraseAt(U32(index));
        reportLeaving(occupant);
    }
    // The datablock gets one call per check, not one per occupant, and none when the last occupant
    // has just left.
    if (self && !mOccupants.empty() && getDataBlock()) {
        const Con::IdText trigger(this);
        Con::executeObjectMethod(getDataBlock(), 2, "onTickTrigger", trigger.text);
    }
}

// A deleted occupant leaves as one that moved out would; one deleted while its leaving is
// announced ends its stay in the space now, while it still exists.
void Trigger::onDeleteNotify(SimObject* object) {
    SimObjectPtr<Trigger> self(this);
    const S32 index = occupantIndex(object);
    if (index >= 0) {
        GameBase* occupant = mOccupants[U32(index)];
        mOccupants.eraseAt(U32(index));
        reportLeaving(occupant);
    } else {
        for (U32 i = 0; i < mLeaving.size(); ++i) {
            if (mLeaving[i] == object) {
                GameBase* leaving = mLeaving[i];
                mLeaving.eraseAt(i);
                leaveSpace(leaving);
                break;
            }
        }
    }
    if (self) {
        Parent::onDeleteNotify(object);
    }
}

void Trigger::collectConvexes(const Box3F& query, Convex* querier) {
    mConvexRing.purgeOrphans();
    // The query is brought into object space because the convex is made from the object box, not
    // from the hull. A querier that already holds a box convex for this trigger gets no second
    // one.
    if (!worldBoxInObjectSpace(query).overlapsBox(getObjBox()) ||
        querier->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new BoxConvex;
    convex->setOwner(this);
    convex->setFromBox(getObjBox());
    // The ring holds the convex from here on, so destroyChain can free it when the trigger is
    // removed or destroyed.
    mConvexRing.enlist(convex);
    querier->pairWith(convex);
}

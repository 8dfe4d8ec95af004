// Item physics, one tick: gravity, the speed limit, buoyancy and drag on the velocity, the
// working set around the item, and the move: a ray down the item's box first, then up to
// three sweeps of the box, bouncing (friction, elasticity) or sticking at each surface.
//
// The polygon lists and the hull are single process-wide instances reused by every item.
#include "game/item.h"

#include "collision/convexSweepHelpers.h"
#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/planeHull.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"

namespace {
// Advances an item by one tick. tick() first runs down the collision timeout, then either applies
// one step of a network warp, stays put, or simulates. A simulated tick sets the velocity,
// refreshes the working set and then moves; the order matters, because the set's reach is taken
// from the new velocity and the sweeps test only what the set holds. Sticking and coming to rest
// both set mAtRest, which ends the motion on following ticks. Script callbacks come last, on the
// server only, after the new transform and water coverage are in place.
const F32 ItemPhysicsTickSeconds = 0.032f;
const F32 Gravity = -20.0f;
const S32 RestCheckTicks = 64;
const U32 SweepPasses = 3;
const F32 RestSpeed = 0.15f;
const F32 BounceLift = 0.002f;

struct SharedLists {
    EarlyOutPolyList earlyOut;
    ExtrudedPolyList extruded;
    PlaneHull hull;
};

// Made on the first call and not deleted afterwards, so the references stay valid. The contents
// belong to the move in progress and must be reset before each use.
SharedLists& sharedLists() {
    static SharedLists* lists = new SharedLists;
    return *lists;
}

// A null object counts as a surface that does not hold the item.
bool sticksTo(const SceneObject* object) {
    return object && (object->getTypeMask() & (TerrainObjectType | InteriorObjectType));
}

// Suspends collision of the object for the scope.
class CollisionOff {
public:
    // Null is accepted and does nothing, so callers can pass mCollisionObject without a check.
    explicit CollisionOff(SceneObject* object) : mObject(object) {
        if (mObject) {
            mObject->suspendCollision();
        }
    }
    ~CollisionOff() {
        if (mObject) {
            mObject->resumeCollision();
        }
    }
    // A copy would resume collision a second time for a single suspension.
    CollisionOff(const CollisionOff&) = delete;
    CollisionOff& operator=(const CollisionOff&) = delete;

private:
    SceneObject* mObject;
};
} // namespace

void Item::tick(const MoveCommand* move) {
    // Scripts called from the tick may delete the item; it stops at once then.
    SimObjectPtr<Item> self(this);
    Parent::tick(move);
    if (self.isNull()) {
        return;
    }
    // The object is ignored until the count runs from 1 to 0; then the delete watch and the
    // pointer are dropped together.
    if (mCollisionObject && mCollisionTimeout > 0 && --mCollisionTimeout == 0) {
        removeDeleteWatch(mCollisionObject);
        mCollisionObject = nullptr;
    }
    // During a warp the item only follows the correction: physics is skipped, and the negated
    // offset points back to where this tick began, for the blend.
    if (mDelta.warpTicks > 0) {
        --mDelta.warpTicks;
        mDelta.position = getPosition() + mDelta.warpOffset;
        Matrix44F moved = getTransform();
        moved.setColumn(3, mDelta.position);
        Parent::setTransform(moved);
        mDelta.positionVector = -mDelta.warpOffset;
        return;
    }
    if (!isGhost() && mAtRest) {
        if (mStatic) {
            mDelta.positionVector.set(0.0f, 0.0f, 0.0f);
            return;
        }
        // A resting item looks again at what holds it up now and then.
        if (!(mItemData && mItemData->sticky) && ++mAtRestCounter > RestCheckTicks) {
            leaveRest();
        }
    }
    if (mStatic || mAtRest || isHidden()) {
        // A cleared vector keeps an unmoving item from being blended toward an earlier position.
        mDelta.positionVector.set(0.0f, 0.0f, 0.0f);
        return;
    }
    updateVelocity(ItemPhysicsTickSeconds);
    updateWorkingCollisionSet(ItemPhysicsTickSeconds);
    updatePosition(ItemPhysicsTickSeconds);
}

void Item::updateVelocity(F32 seconds) {
    const F32 gravityMod = mItemData ? mItemData->gravityMod : 1.0f;
    // With a gravityMod of 1 each tick adds -0.64 to the vertical speed.
    mVelocity.z += gravityMod * Gravity * seconds;
    const F32 limit = mItemData ? mItemData->maxVelocity : -1.0f;
    const F32 speed = mVelocity.length();
    // A soft limit: above 105% of it, each tick takes off a tenth of the excess and keeps the
    // direction. With a limit of 10, a speed of 12 drops to 11.8. A limit of zero or less means
    // none.
    if (limit > 0.0f && speed > limit * 1.05f) {
        mVelocity = mVelocity - mVelocity * ((1.0f - limit / speed) * 0.1f);
    }
    // Gravity is negative, so subtracting this term lifts the item when the factors are positive.
    mVelocity.z -= seconds * mGravityMod * gravityMod * Gravity * mBuoyancy;
    mVelocity = mVelocity - mVelocity * (mDrag * seconds);
}

void Item::updateWorkingCollisionSet(F32 seconds) {
    // Covers this tick's travel plus a margin; an item standing still gets 0.32 x 1.1 + 0.1 =
    // 0.452.
    const F32 reach = ((mVelocity * seconds).length() + 10.0f * seconds) * 1.1f + 0.1f;
    const Box3F box = grown(mConvex.objectBounds(), reach);
    if (mWorkingQueryBoxSet && mWorkingQueryBox.containsBox(box)) {
        return;
    }
    // Stored larger than needed, so that later ticks can keep the same working set until the
    // needed box leaves it.
    mWorkingQueryBox = grown(box, 2.0f * reach);
    mWorkingQueryBoxSet = true;
    CollisionOff self(this);
    CollisionOff thrower(mCollisionObject);
    mConvex.refreshWorkingSet(mWorkingQueryBox, ItemCollisionMask);
}

void Item::stick(const Point3F& point, const Point3F& normal) {
    mVelocity.set(0.0f, 0.0f, 0.0f);
    mLastStickyPos = point;
    mLastStickyNormal = normal;
    mAtRest = true;
    mAtRestCounter = 0;
}

// Removes the speed into the surface (returning elasticity of it) and at most
// friction x that speed of the sliding speed.
bool Item::bounce(const Point3F& normal, F32 speedInto, SceneObject* object) {
    const F32 friction = mItemData ? mItemData->friction : 0.0f;
    const F32 elasticity = mItemData ? mItemData->elasticity : 0.0f;
    // speedInto is minus the velocity along the normal, so adding it back leaves just the part
    // along the surface.
    Point3F sliding = mVelocity + normal * speedInto;
    const F32 slidingSpeed = sliding.length();
    if (slidingSpeed > speedInto * friction && slidingSpeed > 0.0f) {
        // From here sliding is the speed to remove. With velocity (3, 0, -4), an upward normal,
        // friction 0.5 and elasticity 0.25, at most 2 is removed, leaving 1 along x and 1.002
        // upward. Slower sliding is removed whole.
        sliding = sliding * (speedInto * friction / slidingSpeed);
    }
    mVelocity = mVelocity + normal * (speedInto * (elasticity + 1.0f) + BounceLift);
    mVelocity = mVelocity - sliding;
    const bool moving = object && !(object->getTypeMask() & StaticObjectType);
    if (!isGhost() && object && (object->getTypeMask() & ShapeBaseObjectType)) {
        ShapeBase* shape = static_cast<ShapeBase*>(object);
        // Uses the velocity after the bounce, relative to the other shape; the remembered hit is
        // for the callbacks that follow the move.
        rememberCollision(shape, mVelocity - shape->getVelocity());
    }
    return moving;
}

void Item::updatePosition(F32 seconds) {
    const Point3F start = getPosition();
    Point3F position = start;
    const Box3F& box = getObjBox();
    const Point3F centre = box.center();
    bool stuck = false;
    bool bounced = false;
    bool moving = false;
    CollisionOff thrower(mCollisionObject);

    if (Container* container = getContainer()) {
        RayHitInfo hit;
        hit.clearForCast();
        CollisionOff self(this);
        // Runs from the top of the box at the start to its bottom at the end of the tick. A hit
        // changes the velocity or sticks the item but does not move it.
        const Point3F from = start + Point3F(centre.x, centre.y, box.max.z);
        const Point3F to = start + mVelocity * seconds + Point3F(centre.x, centre.y, box.min.z);
        if (container->rayCast(from, to, ItemCollisionMask, &hit)) {
            const F32 into = -mDot(mVelocity, hit.normal);
            // A surface the item is already leaving is ignored, otherwise the bounce would act on
            // it a second time.
            if (into >= 0.0f) {
                if (mItemData && mItemData->sticky && sticksTo(hit.object)) {
                    stick(hit.point, hit.normal);
                    stuck = true;
                } else {
                    moving = bounce(hit.normal, into, hit.object) || moving;
                    bounced = true;
                }
            }
        }
    }

    SharedLists& lists = sharedLists();
    F32 timeLeft = seconds;
    U32 passes = 0;
    // Each pass uses up the time to its first contact and hands the rest to the next, with the
    // velocity the bounce left. Sticking ends the loop, also when the ray above caused it.
    while (!stuck && passes < SweepPasses) {
        const Point3F sweep = mVelocity * timeLeft;
        const Box3F here = boxAt(box, position);
        Box3F swept = here;
        swept.growToIncludePoint(here.min + sweep);
        swept.growToIncludePoint(here.max + sweep);
        EarlyOutPolyList& early = lists.earlyOut;
        early.reset();
        early.resetTransforms();
        addBoxPlanes(early, here);
        Vector<Convex*> near;
        forEachWorkingConvex(mConvex, [&](Convex* convex) {
            SceneObject* object = convex->owner();
            if (object && (object->getTypeMask() & ItemCollisionMask) &&
                convex->objectBounds().overlapsBox(swept)) {
                near.pushBack(convex);
                if (early.holdsNoPolygons()) {
                    convex->emitPolygons(&early);
                }
            }
        });
        if (early.holdsNoPolygons()) {
            position = position + sweep;
            break;
        }
        // Only the position enters the placement, so the item's heading plays no part in the
        // sweep.
        Matrix44F placement;
        placement.setColumn(3, position);
        lists.hull.buildFromTransformedBox(placement, box);
        ContactList contacts;
        lists.extruded.resetTransforms();
        lists.extruded.sweepPolyhedron(lists.hull, sweep);
        lists.extruded.setSweepVelocity(mVelocity);
        lists.extruded.attachContactList(&contacts);
        for (Convex* convex : near) {
            convex->emitPolygons(&lists.extruded);
        }
        // The contact time is a fraction of this sweep, so 1 or more means the whole sweep is
        // free.
        if (contacts.count == 0 || contacts.time >= 1.0f) {
            position = position + sweep;
            break;
        }
        position = position + sweep * contacts.time;
        // Contact at 0.25 of a 0.032 s sweep moves the item a quarter of the way and leaves 0.024
        // s.
        timeLeft -= contacts.time * timeLeft;
        // Among contacts at this time, the one met with the greatest speed decides. Those the item
        // slides along or leaves never exceed 0, so best can stay -1 and the pass ends without a
        // bounce.
        S32 best = -1;
        F32 bestInto = 0.0f;
        for (S32 i = 0; i < contacts.count; ++i) {
            const F32 into = -mDot(mVelocity, contacts.records[i].normal);
            if (into > bestInto) {
                best = i;
                bestInto = into;
            }
        }
        if (best >= 0) {
            const Collision& contact = contacts.records[best];
            if (mItemData && mItemData->sticky && sticksTo(contact.object)) {
                stick(contact.point, contact.normal);
                stuck = true;
                break;
            }
            moving = bounce(contact.normal, bestInto, contact.object) || moving;
            bounced = true;
        }
        ++passes;
    }
    // Still hitting something after the last pass, the item is wedged; it is stopped, and the time
    // left over is dropped.
    if (passes == SweepPasses) {
        mVelocity.set(0.0f, 0.0f, 0.0f);
    }

    if (isGhost()) {
        mDelta.position = position;
        // With blend 1 the position plus this vector is the start, so drawing begins there and
        // closes in on the new position.
        mDelta.positionVector = start - position;
        mDelta.blend = 1.0f;
    }
    Matrix44F moved = getTransform();
    moved.setColumn(3, position);
    Parent::setTransform(moved);
    // Follows the transform so that coverage is measured at the new place, and precedes
    // reportLiquid(), which reads it.
    updateWaterCoverage();

    if (bounced) {
        // After touching something that can move the item does not settle, even when slow; its
        // position is sent instead.
        if (moving) {
            markDirty(PositionMask);
        } else if (mVelocity.length() < RestSpeed) {
            mVelocity.set(0.0f, 0.0f, 0.0f);
            mAtRest = true;
            mAtRestCounter = 0;
        }
    }
    if (mAtRest) {
        markDirty(PositionMask);
    }
    if (!isGhost()) {
        reportAfterMove(stuck);
    }
}

// Scripts may delete the item from any of these callbacks.
void Item::reportAfterMove(bool stuck) {
    // Turns null when the item is deleted, so it is tested again before each further callback.
    SimObjectPtr<Item> self(this);
    fireCollisionCallbacks();
    if (self && stuck && mItemData) {
        const Con::IdText id(this);
        Con::executeObjectMethod(mItemData, 2, "onStickyCollision", id.text);
    }
    if (self) {
        reportLiquid();
    }
}

void Item::reportLiquid() {
    if (!mItemData) {
        return;
    }
    const Con::IdText id(this);
    const Con::NumberText type{S32(mLiquidType)};
    // mInLiquid limits the calls to the crossings: coverage of 0, 0.3, 0.6 and 0 over four ticks
    // enters at 0.3 and leaves at the last 0.
    if (!mInLiquid && mWaterCoverage != 0.0f) {
        const Con::NumberText coverage{mWaterCoverage, "%f"};
        Con::executeObjectMethod(mItemData, 4, "onEnterLiquid", id.text, coverage.text, type.text);
        mInLiquid = true;
    } else if (mInLiquid && mWaterCoverage == 0.0f) {
        Con::executeObjectMethod(mItemData, 3, "onLeaveLiquid", id.text, type.text);
        mInLiquid = false;
    }
}

// Player collision primitives and placement: its box convex, polygons and ray test, the
// transform, velocity and impulse setters, displacement and the move-change tracker that
// tells ghosts when the avatar moves.
#include "game/player.h"

#include "collision/abstractPolyList.h"
#include "game/playerData.h"
#include "math/mRandom.h"
#include "math/mathBackend.h"

#include <cmath>

namespace {
// A turn or shift is reported when it, or its difference from the previous one, goes over these
// limits; otherwise the countdown reports at the latest on the twentieth call.
const F32 TrackedAngle = 0.0017453292f; // 0.1 degree
const F32 TrackedDistance = 0.00001f;
const S32 TrackerTicks = 20;
// Counted over the avatars together, because a displacement can start another through the
// collision callbacks of updatePosition.
const S32 MaxDisplacementNesting = 16;

S32 gDisplacementNesting = 0;

bool exceeds(F32 change, F32 previous, F32 limit) {
    // The second test catches a change of pace: after moving 0.5 per call, a stop gives a change
    // of 0 but a difference of 0.5, so the stop is reported too.
    return std::fabs(change) > limit || std::fabs(change - previous) > limit;
}
} // namespace

// ---- Placement ----------------------------------------------------------------------------

void Player::setTransform(const Matrix44F& transform) {
    Point3F position;
    transform.getColumn(3, position);
    // Only the yaw is taken from the rotation; pitch and roll are dropped. Entries of 1 at (0, 1)
    // and 0 at (1, 1) give a quarter turn, about 1.571.
    const F32 yaw = -std::atan2(-transform(0, 1), transform(1, 1));
    setPosition(position, Point3F(0.0f, 0.0f, yaw));
    trackMoveChanges();
    markDirty(NoWarpMask);
}

void Player::setVelocity(const Point3F& velocity) {
    mVelocity = velocity;
    markDirty(MoveMask);
}

void Player::applyImpulse(const Point3F&, const Point3F& impulse) {
    // The point of application is ignored, so an impulse does not turn the avatar.
    setVelocity(mVelocity + impulse * mOneOverMass);
}

// A zero displacement moves nothing: its step of 0 seconds would push neighbours at an
// infinite speed.
bool Player::displaceBy(const Point3F& displacement) {
    // Only the length of the displacement is used; the way goes along the current velocity, which
    // the caller must have pointed there. A distance of 2 at a speed of 4 becomes a step of 0.5
    // seconds.
    const F32 speed = mVelocity.length();
    const F32 distance = displacement.length();
    if (speed < 0.001f || distance == 0.0f || gDisplacementNesting >= MaxDisplacementNesting) {
        mVelocity.set(0.0f, 0.0f, 0.0f);
        return false;
    }
    ++gDisplacementNesting;
    SimObjectPtr<Player> self(this);
    const bool moved = updatePosition(distance / speed, 0);
    // Lowered before the test for deletion, so the count stays balanced when a callback removes
    // the avatar.
    --gDisplacementNesting;
    if (self.isNull()) {
        return false;
    }
    mDelta.position = getPosition();
    // Without a vector there is nothing to blend from, so the avatar appears at the new place at
    // once.
    mDelta.positionVector.set(0.0f, 0.0f, 0.0f);
    return moved;
}

// ---- Collision primitives -----------------------------------------------------------------

void Player::collectConvexes(const Box3F& query, Convex* querier) {
    mConvexRing.purgeOrphans();
    Box3F local = query;
    Matrix44F inverse = getWorldTransform();
    MathBackend::transformBox(inverse, local.min, local.max);
    const Point3F& scale = getScale();
    for (U32 axis = 0; axis < 3; ++axis) {
        // Dividing by the scale brings the query to the size of the unscaled mObjBox; at a scale
        // of 2, a span of 0 to 2 becomes 0 to 1. No axis of the scale may be zero.
        local.min[axis] /= scale[axis];
        local.max[axis] /= scale[axis];
    }
    // A querier that already holds this avatar's box gets no second one.
    if (!local.overlapsBox(mObjBox) || querier->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new OrthoBoxConvex;
    convex->setOwner(this);
    convex->setFromBox(mObjBox);
    mConvexRing.enlist(convex);
    querier->pairWith(convex);
}

bool Player::emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) {
    list->setCurrentObject(this);
    list->applyObjectTransform(getTransform(), Point3F(1.0f, 1.0f, 1.0f));
    list->emitBox(mObjBox);
    return true;
}

bool Player::testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) {
    return !isDead() && testRayBox(start, end, info);
}

// ---- Move-change tracker ------------------------------------------------------------------

void Player::trackMoveChanges() {
    const Point3F position = getPosition();
    const Point3F positionChange = position - mTracker.position;
    const Point3F rotationChange = mRotation - mTracker.rotation;
    --mTracker.countdown;
    if (mTracker.countdown > 0) {
        bool changed = exceeds(rotationChange.z, mTracker.rotationChange.z, TrackedAngle) ||
                       exceeds(rotationChange.x, mTracker.rotationChange.x, TrackedAngle);
        for (U32 axis = 0; axis < 3 && !changed; ++axis) {
            changed = exceeds(positionChange[axis], mTracker.positionChange[axis],
                              TrackedDistance);
        }
        if (changed) {
            markMoved();
            mTracker.countdown = TrackerTicks;
        }
    } else {
        markMoved();
        // A countdown that was far below zero gets a random start from 1 to 20, which spreads the
        // regular reports of different avatars over the ticks.
        mTracker.countdown =
            mTracker.countdown < -2 ? ProcessRandom.randomIntInRange(1, TrackerTicks) : TrackerTicks;
    }
    // Stored on each call, reported or not, so changes are measured from call to call. A drift
    // below the limits is therefore reported only by the countdown.
    mTracker.position = position;
    mTracker.rotation = mRotation;
    mTracker.positionChange = positionChange;
    mTracker.rotationChange = rotationChange;
}

void Player::markMoved() {
    if (!isGhost()) {
        markDirty(MoveMask);
    }
}

// RigidShape: the tick (warp, prediction, integration sub-steps), forces, the hit flag of
// its contacts, the rest rule and impact sounds.
#include "game/rigidShape.h"

#include "audio/audio.h"
#include "console/simObjectPtr.h"

namespace {

// Advances the body through one tick in equal sub-steps, each of which sums the forces, answers
// the contacts, judges rest and then integrates. mRigid holds the running state, while the
// object's own transform follows only after the last sub-step. mDelta keeps the tick's start and
// end.
const F32 RigidShapePhysicsGravity = RigidBodySteps::Gravity;
const F32 RigidShapePhysicsTickSeconds = RigidBodySteps::TickSeconds;

} // namespace

// ---- The tick ---------------------------------------------------------------------------

void RigidShape::tick(const MoveCommand* move) {
    // Scripts called from the tick may delete this object; it stops at once then.
    SimObjectPtr<RigidShape> self(this);
    Parent::tick(move);
    // The null test comes first, because runWarpTick must not be called on a deleted object. A
    // tick spent on a warp does no physics.
    if (self.isNull() || runWarpTick()) {
        return;
    }
    MoveCommand nullMove;
    if (!move) {
        if (isGhost()) {
            // With a count of 2, two ticks are predicted from the last move and the third returns
            // here.
            if (mPredictionCount-- <= 0) {
                return;
            }
            move = &mDelta.move;
        } else {
            move = &nullMove;
        }
    }
    mDelta.move = *move;
    // posVec holds the start position for now; after the sub-steps it becomes start minus end.
    // From x = 10 to x = 12, pos is 12 and posVec is -2.
    mDelta.posVec = mRigid.linPosition;
    mDelta.rot[0] = mRigid.angPosition;

    updateWorkingCollisionSet(CollisionMask);
    // Without a datablock there are no sub-steps, so the body stays put and the division below is
    // never reached. An integration of 4 gives sub-steps of 0.008 s.
    const S32 steps = mRigidData ? mRigidData->integration : 0;
    for (S32 i = 0; i < steps; ++i) {
        if (!updatePos(RigidShapePhysicsTickSeconds / F32(steps))) {
            return;
        }
    }

    mDelta.pos = mRigid.linPosition;
    mDelta.posVec = mDelta.posVec - mRigid.linPosition;
    mDelta.rot[1] = mRigid.angPosition;
    setPositionRotation(mRigid.linPosition, mRigid.angPosition);
    markDirty(PositionMask);
    updateWaterCoverage();
}

bool RigidShape::updatePos(F32 dt) {
    const Point3F before = mRigid.linVelocity;
    mRigid.clearForces();
    updateForces();

    bool collided = false;
    if (!mRigid.atRest) {
        collided = updateCollision(dt);
        if (mCollisionList.count > 0) {
            const F32 g =
                (mRigidData ? mRigidData->gravityScale : 1.0f) * dt * RigidShapePhysicsGravity;
            // The limit is half the energy gravity gives a still body in one sub-step. At 0.008 s
            // and scale 1, g is -0.16, so a mass of 1 must be below 0.0064. The count restarts
            // only when the contacts are gone.
            if (mRigid.getKineticEnergy() < 0.5f * g * g * mRigid.mass * 0.5f) {
                if (++mRestCount > RestSubSteps) {
                    mRigid.setAtRest();
                    mHasBeenHit = false;
                }
            }
        } else {
            mRestCount = 0;
        }
    }
    // A body waiting for a hit still gathers contacts above, so a touch in this sub-step already
    // lets it move.
    if ((mHasBeenHit || !mEnableOnlyMoveOnHit) && !mRigid.atRest) {
        mRigid.integrate(dt);
    }

    const F32 impact = (mRigid.linVelocity - before).length();
    if (isGhost()) {
        if (collided) {
            playImpactSound(impact);
        }
        mInLiquid = mWaterCoverage >= InWaterCoverage;
        return true;
    }
    return reportStep(collided, mRigid.linVelocity - before);
}

void RigidShape::playImpactSound(F32 speed) {
    if (!mRigidData) {
        return;
    }
    AudioProfile* sound = nullptr;
    // With limits of 5 and 10, a speed change of 7 plays the soft sound and 12 the hard one. A
    // hard hit without a hard sound stays silent.
    if (speed >= mRigidData->hardImpactSpeed) {
        sound = mRigidData->hardImpactSound;
    } else if (speed >= mRigidData->softImpactSpeed) {
        sound = mRigidData->softImpactSound;
    }
    if (sound) {
        alxPlay(sound, &getTransform());
    }
}

// ---- Forces and contacts ------------------------------------------------------------------

void RigidShape::updateForces() {
    const F32 scale = mRigidData ? mRigidData->gravityScale : 1.0f;
    const F32 dragForce = mRigidData ? mRigidData->dragForce : 0.0f;
    const F32 g = scale * mRigid.mass * mGravityMod * RigidShapePhysicsGravity;
    // Rest is judged afresh in each sub-step: updatePos sets the flag again after the contacts are
    // known.
    mRigid.atRest = false;
    Point3F force = mAppliedForce - mRigid.linVelocity * dragForce - mRigid.linVelocity * mDrag;
    // Buoyancy is a share of the weight, upwards: 1 cancels gravity and 0.5 halves it.
    force.z += g + scale * mBuoyancy * mRigid.mass * mGravityMod * -RigidShapePhysicsGravity;
    mRigid.force = force;
    mRigid.moment = mRigid.angMomentum * -mDrag;
}

bool RigidShape::updateCollision(F32 dt) {
    if (!mRigidData) {
        // Cleared so that updatePos does not judge rest by old contacts.
        mCollisionList.clear();
        return false;
    }
    gatherContacts();
    for (S32 i = 0; i < mCollisionList.count; ++i) {
        if (mCollisionList.records[i].distance < mRigidData->collisionTol) {
            mHasBeenHit = true;
        }
    }
    return resolveContacts(dt);
}

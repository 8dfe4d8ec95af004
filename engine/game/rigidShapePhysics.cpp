// RigidShape: the tick (warp, prediction, integration sub-steps), forces, colliding and
// resting contacts, the rest rule, impact sounds and callbacks, touched objects, water and
// the client's blend between ticks.
#include "game/rigidShape.h"

#include "audio/audio.h"
#include "console/consoleCall.h"
#include "collision/collisionState.h"
#include "collision/convexSweepHelpers.h"
#include "platform/platformString.h"
#include "sim/container.h"

#include <cmath>

namespace {

const F32 RigidShapePhysicsGravity = RigidBodySteps::Gravity;
const F32 RigidShapePhysicsTickSeconds = RigidBodySteps::TickSeconds;

} // namespace

// ---- The tick ---------------------------------------------------------------------------

void RigidShape::tick(const MoveCommand* move) {
    // Scripts called from the tick may delete this object; it stops at once then.
    SimObjectPtr<RigidShape> self(this);
    Parent::tick(move);
    if (self.isNull() || runWarpTick()) {
        return;
    }
    MoveCommand nullMove;
    if (!move) {
        if (isGhost()) {
            if (mPredictionCount-- <= 0) {
                return;
            }
            move = &mDelta.move;
        } else {
            move = &nullMove;
        }
    }
    mDelta.move = *move;
    mDelta.posVec = mRigid.linPosition;
    mDelta.rot[0] = mRigid.angPosition;

    updateWorkingCollisionSet();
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

// A tick of a spread correction: no physics.
bool RigidShape::runWarpTick() {
    if (!mDelta.warpStep(getPosition())) {
        return false;
    }
    setPositionRotation(mDelta.pos, mDelta.rot[1]);
    return true;
}

void RigidShape::updateWorkingCollisionSet() {
    const Box3F box = grown(mConvex.boundsUnder(getTransform(), getScale()),
                            RigidBodySteps::workingSetReach(mRigid));
    suspendCollision();
    mConvex.refreshWorkingSet(box, CollisionMask);
    resumeCollision();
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
    if ((mHasBeenHit || !mEnableOnlyMoveOnHit) && !mRigid.atRest) {
        mRigid.integrate(dt);
    }

    const F32 impact = (mRigid.linVelocity - before).length();
    if (isGhost()) {
        if (collided) {
            playImpactSound(impact);
        }
        mInWater = mWaterCoverage >= InWaterCoverage;
        return true;
    }
    SimObjectPtr<RigidShape> self(this);
    reportTouchedObjects();
    if (self.isNull()) {
        return false;
    }
    fireCollisionCallbacks();
    if (self.isNull()) {
        return false;
    }
    if (collided && mRigidData && impact > mRigidData->minImpactSpeed) {
        onImpact(mRigid.linVelocity - before);
        if (self.isNull()) {
            return false;
        }
    }
    reportLiquid();
    return !self.isNull();
}

void RigidShape::playImpactSound(F32 speed) {
    if (!mRigidData) {
        return;
    }
    AudioProfile* sound = nullptr;
    if (speed >= mRigidData->hardImpactSpeed) {
        sound = mRigidData->hardImpactSound;
    } else if (speed >= mRigidData->softImpactSpeed) {
        sound = mRigidData->softImpactSound;
    }
    if (sound) {
        alxPlay(sound, &getTransform());
    }
}

void RigidShape::reportLiquid() {
    if (!mRigidData) {
        return;
    }
    char id[16];
    formatBuffer(id, sizeof(id), "%d", S32(getId()));
    char type[16];
    formatBuffer(type, sizeof(type), "%d", S32(mLiquidType));
    if (!mInWater && mWaterCoverage != 0.0f) {
        char coverage[32];
        formatBuffer(coverage, sizeof(coverage), "%g", mWaterCoverage);
        mInWater = true;
        Con::executeObjectMethod(mRigidData, 4, "onEnterLiquid", id, coverage, type);
    } else if (mInWater && mWaterCoverage == 0.0f) {
        mInWater = false;
        Con::executeObjectMethod(mRigidData, 3, "onLeaveLiquid", id, type);
    }
}

// ---- Forces and contacts ------------------------------------------------------------------

void RigidShape::updateForces() {
    const F32 scale = mRigidData ? mRigidData->gravityScale : 1.0f;
    const F32 dragForce = mRigidData ? mRigidData->dragForce : 0.0f;
    const F32 g = scale * mRigid.mass * mGravityMod * RigidShapePhysicsGravity;
    mRigid.atRest = false;
    Point3F force = mAppliedForce - mRigid.linVelocity * dragForce - mRigid.linVelocity * mDrag;
    force.z += g + scale * mBuoyancy * mRigid.mass * mGravityMod * -RigidShapePhysicsGravity;
    mRigid.force = force;
    mRigid.moment = mRigid.angMomentum * -mDrag;
}

namespace {
// A collision with another shape is remembered for its callback, on the server.
void rememberShapeCollision(const Collision& contact, const Point3F& velocity, void* user) {
    RigidShape* self = static_cast<RigidShape*>(user);
    ShapeBase* other = dynamic_cast<ShapeBase*>(contact.object);
    if (!self->isGhost() && other && (other->getTypeMask() & ShapeBaseObjectType)) {
        self->rememberCollision(other, velocity - other->getVelocity());
    }
}
} // namespace

bool RigidShape::updateCollision(F32 dt) {
    if (!mRigidData) {
        mCollisionList.clear();
        return false;
    }
    const F32 tolerance = mRigidData->collisionTol;
    RigidBodySteps::gatherContacts(mRigid, mConvex, getScale(), tolerance, mCollisionList);
    for (S32 i = 0; i < mCollisionList.count; ++i) {
        if (mCollisionList.records[i].distance < tolerance) {
            mHasBeenHit = true;
        }
    }
    const bool collided = RigidBodySteps::resolveCollisions(
        mRigid, mCollisionList, tolerance, mRigidData->contactTol, rememberShapeCollision, this);
    RigidBodySteps::resolveContacts(mRigid, mCollisionList, tolerance, mRigidData->contactTol,
                                    dt);
    return collided;
}

// ---- Touched objects ----------------------------------------------------------------------

void RigidShape::reportTouchedObjects() {
    RigidBodySteps::reportTouchedObjects(*this, mConvex.boundsUnder(getTransform(), getScale()),
                                         TouchMask, mRigid.linVelocity);
}

// ---- Client blending ----------------------------------------------------------------------

void RigidShape::blendTicks(F32 fraction) {
    Matrix44F transform;
    mDelta.blend(fraction, transform);
    applyRenderTransform(transform);
}

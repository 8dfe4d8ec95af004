// RigidBodyShape: life, placement, collision switching with the riders, the physics steps
// both kinds take alike, liquid callbacks, energy, the chase camera and the debug drawing.
#include "game/rigidBodyShape.h"

#include "collision/convexSweepHelpers.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "platform/platformString.h"

RigidBodyShape::RigidBodyShape() {
    addTypeMask(VehicleObjectType);
    // The convex starts as a box of no size, since the object's own box is not known yet;
    // placeBody gives it the real one.
    mConvex.setOwner(this);
    mConvex.setFromBox(Box3F(Point3F(), Point3F()));
}

void RigidBodyShape::takeBodyData(RigidBodyShapeData* data) {
    // The mass comes first, because the inertia set at the end is computed from it. It must not be
    // zero, as its inverse is taken here: a mass of 200 gives 0.005.
    mBodyData = data;
    mRigid.mass = data->mass;
    mRigid.oneOverMass = 1.0f / data->mass;
    mRigid.friction = data->bodyFriction;
    mRigid.restitution = data->bodyRestitution;
    mRigid.setCenterOfMass(data->massCenter);
    // The default inertia: a solid unit sphere, 0.4 of the mass on the diagonal.
    mRigid.setSphereInertia();
}

void RigidBodyShape::placeBody() {
    mRigid.setTransform(getTransform());
    // With both orientations equal and posVec zero, a blend at any fraction shows exactly the
    // placed pose.
    mDelta.rot[0] = mDelta.rot[1] = mRigid.angPosition;
    mDelta.pos = mRigid.linPosition;
    mDelta.posVec.set(0.0f, 0.0f, 0.0f);
    // The object box: every query carries the object's scale with its transform.
    mConvex.setFromBox(getObjBox());
    mConvex.transform = getTransform();
}

// ---- Placement and collision ----------------------------------------------------------------

void RigidBodyShape::setTransform(const Matrix44F& transform) {
    mRigid.setTransform(transform);
    Parent::setTransform(transform);
    // RigidBody::setTransform leaves a sleeping body asleep, so the flag is cleared here: a moved
    // body has to find its support again.
    mRigid.atRest = false;
    mContacts.clear();
}

void RigidBodyShape::applyImpulse(const Point3F& position, const Point3F& impulse) {
    Point3F r;
    // RigidBody takes impulses at an offset from the centre of mass, so the world point is
    // converted first.
    mRigid.offsetFromCenter(position, r);
    mRigid.applyImpulse(r, impulse);
}

void RigidBodyShape::suspendCollision() {
    Parent::suspendCollision();
    // The first null from getMountedObject ends the walk. A rider that is itself a RigidBodyShape
    // runs this same override, so its own riders are suspended too.
    for (S32 i = 0; ShapeBase* rider = getMountedObject(i); ++i) {
        rider->suspendCollision();
    }
}

U32 RigidBodyShape::resumeCollision() {
    // Mirrors suspendCollision, and each call there needs one here. The count returned is the
    // shape's own; what the riders return is dropped.
    const U32 count = Parent::resumeCollision();
    for (S32 i = 0; ShapeBase* rider = getMountedObject(i); ++i) {
        rider->resumeCollision();
    }
    return count;
}

void RigidBodyShape::setEnergyLevel(F32 energy) {
    Parent::setEnergyLevel(energy);
    // The mark is what lets packMoveAndBody send the new energy to a client that controls a rider.
    markDirty(EnergyMask);
}

// ---- Physics steps --------------------------------------------------------------------------

bool RigidBodyShape::runWarpTick() {
    // The step starts from the object's present position, not from the record's, and leaves the
    // new pose in pos and rot[1]. A true result tells the caller that this tick has already moved
    // the shape.
    if (!mDelta.warpStep(getPosition())) {
        return false;
    }
    setPositionRotation(mDelta.pos, mDelta.rot[1]);
    return true;
}

void RigidBodyShape::updateWorkingCollisionSet(U32 mask) {
    const Box3F box = grown(mConvex.boundsUnder(getTransform(), getScale()),
                            RigidBodySteps::workingSetReach(mRigid));
    // The shape and its riders leave collision for the query, or the box around the body would
    // find them as obstacles. The resume has to follow on every path.
    suspendCollision();
    mConvex.refreshWorkingSet(box, mask);
    resumeCollision();
}

void RigidBodyShape::gatherContacts() {
    RigidBodySteps::gatherContacts(mRigid, mConvex, getScale(), mBodyData->collisionTol,
                                   mCollisionList);
}

namespace {
// A collision with another shape is remembered for its callback, on the server.
void rememberShapeCollision(const Collision& contact, const Point3F& velocity, void* user) {
    // The cast must name the type that resolveContacts converted to before passing the pointer as
    // void, which is ShapeBase and not RigidBodyShape.
    ShapeBase* self = static_cast<ShapeBase*>(user);
    ShapeBase* other = dynamic_cast<ShapeBase*>(contact.object);
    if (!self->isGhost() && other && (other->getTypeMask() & ShapeBaseObjectType)) {
        // The velocity is that of the contact point before the impulse, so the difference is the
        // speed at which the two met.
        self->rememberCollision(other, velocity - other->getVelocity());
    }
}
} // namespace

bool RigidBodyShape::resolveContacts(F32 dt) {
    const F32 tolerance = mBodyData->collisionTol;
    const F32 contactTol = mBodyData->contactTol;
    // Impulses go first, so that the resting forces below see the velocities they leave. Only the
    // impulses count for the result; a body merely resting on a surface returns false.
    const bool collided =
        RigidBodySteps::resolveCollisions(mRigid, mCollisionList, tolerance, contactTol,
                                          rememberShapeCollision, static_cast<ShapeBase*>(this));
    RigidBodySteps::resolveContacts(mRigid, mCollisionList, tolerance, contactTol, dt);
    return collided;
}

void RigidBodyShape::reportTouchedObjects() {
    RigidBodySteps::reportTouchedObjects(*this, mConvex.boundsUnder(getTransform(), getScale()),
                                         TouchMask, mRigid.linVelocity);
}

bool RigidBodyShape::reportStep(bool collided, const Point3F& change) {
    // Each report below may run script that deletes this shape, so the guard is asked after each
    // one, before another member is read.
    SimObjectPtr<RigidBodyShape> self(this);
    reportTouchedObjects();
    if (self.isNull()) {
        return false;
    }
    fireCollisionCallbacks();
    if (self.isNull()) {
        return false;
    }
    // The comparison is strict: with the default minimum of 25, a change of exactly 25 is no
    // impact.
    if (collided && mBodyData && change.length() > mBodyData->minImpactSpeed) {
        onImpact(change);
        if (self.isNull()) {
            return false;
        }
    }
    reportLiquid();
    return !self.isNull();
}

void RigidBodyShape::reportLiquid() {
    if (!mBodyData) {
        return;
    }
    const Con::IdText id(this);
    const Con::NumberText type{S32(mLiquidType)};
    // The flag makes each callback fire once per crossing: coverage going 0, 0.3, 0.1, 0 gives one
    // enter at 0.3 and one leave at the last 0. It is changed before the call, because script may
    // delete the shape and no member is read afterwards.
    if (!mInLiquid && mWaterCoverage != 0.0f) {
        const Con::NumberText coverage{mWaterCoverage};
        mInLiquid = true;
        Con::executeObjectMethod(mBodyData, 4, "onEnterLiquid", id.text, coverage.text, type.text);
    } else if (mInLiquid && mWaterCoverage == 0.0f) {
        mInLiquid = false;
        Con::executeObjectMethod(mBodyData, 3, "onLeaveLiquid", id.text, type.text);
    }
}

// ---- Client blending ------------------------------------------------------------------------

void RigidBodyShape::blendTicks(F32 fraction) {
    Matrix44F transform;
    // The blend also records the fraction, from which a later correction works out where the body
    // is being shown.
    mDelta.blend(fraction, transform);
    applyRenderTransform(transform);
}

// ---- Chase camera -----------------------------------------------------------------------------

void RigidBodyShape::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                          Matrix44F* rotation) {
    *minDistance = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *maxDistance = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    // The offset raises the camera along the world's vertical, as chaseCameraTransform adds it
    // unrotated.
    offset->set(0.0f, 0.0f, mBodyData ? mBodyData->cameraOffset : 0.0f);
    *rotation = Matrix44F();
}

void RigidBodyShape::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    // Without a datablock the camera does not roll.
    RigidBodySteps::chaseCameraTransform(*this, mBodyData && mBodyData->cameraRoll, mCameraOffset,
                                         *zoomPosition, transform);
}

void RigidBodyShape::updateCameraLag(F32 seconds) {
    if (mBodyData) {
        // One explicit step: the velocity pushes the offset backwards and the decay draws it to
        // zero. They balance at minus velocity times lag over decay, so a speed of 10 with lag 0.1
        // and decay 1 settles 1 unit behind.
        mCameraOffset = mCameraOffset - (mRigid.linVelocity * mBodyData->cameraLag +
                                         mCameraOffset * mBodyData->cameraDecay) *
                                            seconds;
    }
}

// ---- Debug drawing ----------------------------------------------------------------------------

void RigidBodyShape::drawShape(SceneRenderPass* pass, SceneRenderImage* image) {
    Parent::drawShape(pass, image);
    if (smShowBoundingBox) {
        // The collision list holds the contacts of the last gatherContacts, so the markers show
        // what the physics used.
        RigidBodySteps::drawCollisionDebug(*this, mBodyData ? mBodyData->massCenter : Point3F(),
                                           mCollisionList);
    }
}

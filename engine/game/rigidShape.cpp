// RigidShape: life (datablock, add and remove, the trail emitter), placement, collision
// switching with the riders, energy and the chase camera.
#include "game/rigidShape.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "math/mathBackend.h"
#include "sim/container.h"
#include "ts/tsShapeInstance.h"

IMPLEMENT_CO_NETOBJECT(RigidShape);

RigidShape::RigidShape() {
    setNetFlags(Ghostable);
    addTypeMask(VehicleObjectType);
    mConvex.setOwner(this);
    mConvex.setFromBox(Box3F(Point3F(), Point3F()));
}

void RigidShape::registerFields() {
    Parent::registerFields();
    declareScalarField("disableMove", TypeBool, Offset(mDisableMove, RigidShape));
    declareScalarField("EnableOnlyMoveOnHit", TypeBool, Offset(mEnableOnlyMoveOnHit, RigidShape));
}

bool RigidShape::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mRigid.setTransform(getTransform());
    mDelta.rot[0] = mDelta.rot[1] = mRigid.angPosition;
    mDelta.pos = mRigid.linPosition;
    mDelta.posVec.set(0.0f, 0.0f, 0.0f);
    // The object box: every query carries the object's scale with its transform.
    mConvex.setFromBox(getObjBox());
    mConvex.transform = getTransform();
    addToWorld();
    if (isGhost()) {
        createTrailEmitter();
    } else {
        scriptOnAdd();
    }
    return true;
}

void RigidShape::createTrailEmitter() {
    if (mTrailEmitterId == 0) {
        return;
    }
    ParticleEmitterData* data =
        asParticleEmitterData(Sim::lookupObjectById(SimObjectId(mTrailEmitterId)));
    if (!data) {
        Con::logError("RigidShapeData::preload Invalid packet, bad "
                      "datablockId(particleTrailEmitter): 0x%x",
                      mTrailEmitterId);
        return;
    }
    ParticleEmitter* emitter = new ParticleEmitter;
    if (!emitter->setDataBlock(data) || !emitter->addToSim()) {
        Con::logWarning("Could not register particle emitter for class: %s",
                        data->getObjectName() ? data->getObjectName() : "");
        delete emitter;
        return;
    }
    mTrailEmitter = emitter;
}

void RigidShape::onRemove() {
    if (!isGhost()) {
        scriptOnRemove();
    }
    removeFromWorld();
    if (mTrailEmitter) {
        mTrailEmitter->deleteWhenEmpty();
        mTrailEmitter = nullptr;
    }
    Parent::onRemove();
}

void RigidShape::onGroupAdd() {
    Parent::onGroupAdd();
    if (getGroup() && mTrailEmitter) {
        getGroup()->addObject(mTrailEmitter);
    }
}

bool RigidShape::onNewDataBlock(GameBaseData* dataBlock) {
    RigidShapeData* data = dynamic_cast<RigidShapeData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mRigidData = data;
    mRigid.mass = data->mass;
    mRigid.oneOverMass = 1.0f / data->mass;
    mRigid.friction = data->bodyFriction;
    mRigid.restitution = data->bodyRestitution;
    mRigid.setCenterOfMass(data->massCenter);
    mRigid.setSphereInertia();
    if (!isGhost()) {
        scriptOnNewDataBlock();
    }
    return true;
}

// ---- Placement and collision ----------------------------------------------------------------

void RigidShape::setTransform(const Matrix44F& transform) {
    mRigid.setTransform(transform);
    Parent::setTransform(transform);
    mRigid.atRest = false;
    mContacts.clear();
}

void RigidShape::applyImpulse(const Point3F& position, const Point3F& impulse) {
    Point3F r;
    mRigid.offsetFromCenter(position, r);
    mRigid.applyImpulse(r, impulse);
}

void RigidShape::suspendCollision() {
    Parent::suspendCollision();
    for (S32 i = 0; ShapeBase* rider = getMountedObject(i); ++i) {
        rider->suspendCollision();
    }
}

U32 RigidShape::resumeCollision() {
    const U32 count = Parent::resumeCollision();
    for (S32 i = 0; ShapeBase* rider = getMountedObject(i); ++i) {
        rider->resumeCollision();
    }
    return count;
}

void RigidShape::setEnergyLevel(F32 energy) {
    Parent::setEnergyLevel(energy);
    markDirty(EnergyMask);
}

// ---- Chase camera -----------------------------------------------------------------------------

void RigidShape::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                      Matrix44F* rotation) {
    *minDistance = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *maxDistance = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    offset->set(0.0f, 0.0f, mRigidData ? mRigidData->cameraOffset : 0.0f);
    *rotation = Matrix44F();
}

void RigidShape::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    if (!isGhost() && mShapeInstance) {
        mShapeInstance->updateDirtyTransforms(false);
    }
    Matrix44F eye;
    getRenderEyeTransform(&eye);
    if (*zoomPosition == 0.0f) {
        *transform = eye;
        return;
    }
    F32 minDistance = 0.0f;
    F32 maxDistance = 0.0f;
    Point3F offset;
    Matrix44F limitRotation;
    cameraDistanceLimits(&minDistance, &maxDistance, &offset, &limitRotation);

    Point3F forward;
    eye.getColumn(1, forward);
    if (mRigidData && mRigidData->cameraRoll) {
        MathBackend::matrixMultiply(eye, limitRotation, *transform);
    } else {
        // A frame without roll about the eye's forward axis.
        Point3F x;
        mCrossProduct(forward, Point3F(0.0f, 0.0f, 1.0f), x);
        x.normalize();
        Point3F z;
        mCrossProduct(x, forward, z);
        z.normalize();
        Matrix44F frame;
        frame.setColumn(0, x);
        frame.setColumn(1, forward);
        frame.setColumn(2, z);
        MathBackend::matrixMultiply(frame, limitRotation, *transform);
    }
    const Point3F back = -forward * ((maxDistance - minDistance) * *zoomPosition);

    Point3F eyePosition;
    eye.getColumn(3, eyePosition);
    Point3F origin = eyePosition;
    const S32 cameraNode = mShapeData ? mShapeData->cameraNode : -1;
    if (cameraNode >= 0 && mShapeInstance &&
        U32(cameraNode) < mShapeInstance->nodeTransforms.size()) {
        Point3F nodePosition;
        mShapeInstance->nodeTransforms[U32(cameraNode)].getColumn(3, nodePosition);
        getRenderTransform().transformPointTo(nodePosition, origin);
    }

    suspendCollision();
    ShapeBase* mount = getObjectMount();
    if (mount) {
        mount->suspendCollision();
    }
    const Point3F lift = offset + mCameraOffset;
    Point3F end = origin + back + lift;
    RayHitInfo hit;
    Container* container = getContainer();
    if (container && container->rayCast(origin, end, CameraRayMask, &hit)) {
        const F32 length = back.length();
        const F32 w = length > 0.0f ? hit.t + 0.1f * mDot(hit.normal, back) / length : hit.t;
        end = w > 0.0f ? origin + lift + back * w : eyePosition;
    }
    transform->setColumn(3, end);
    if (mount) {
        mount->resumeCollision();
    }
    resumeCollision();
}

// ---- Frame ------------------------------------------------------------------------------------

void RigidShape::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    if (mRigidData) {
        mCameraOffset = mCameraOffset - (mRigid.linVelocity * mRigidData->cameraLag +
                                         mCameraOffset * mRigidData->cameraDecay) *
                                            seconds;
    }
    if (mTrailEmitter) {
        Point3F axis = mRigid.linVelocity;
        axis.normalize();
        mTrailEmitter->emitFromLastPosition(getPosition(), true, axis, mRigid.linVelocity,
                                            U32(seconds * 1000.0f));
    }
}

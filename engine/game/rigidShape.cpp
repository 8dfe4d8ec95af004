// RigidShape: life (datablock, add and remove, the trail emitter), placement, collision
// switching with the riders, energy and the chase camera.
#include "game/rigidShape.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "sim/container.h"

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
    RigidBodySteps::chaseCameraTransform(*this, mRigidData && mRigidData->cameraRoll,
                                         mCameraOffset, *zoomPosition, transform);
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

// RigidShape: life (datablock, add and remove, the trail emitter) and the frame.
#include "game/rigidShape.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "sim/container.h"

// Carries a rigid body shape from joining the world to leaving it, and feeds its particle trail
// each frame. Adding places the body first and then splits by side: a ghost builds its trail
// emitter, the server calls the script. The datablock taken in onNewDataBlock supplies the values
// the physics works with.
IMPLEMENT_CO_NETOBJECT(RigidShape);

RigidShape::RigidShape() {
    setNetFlags(Ghostable);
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
    placeBody();
    addToWorld();
    if (isGhost()) {
        createTrailEmitter();
    } else {
        scriptOnAdd();
    }
    return true;
}

void RigidShape::createTrailEmitter() {
    // The id comes from a ghost update, so that update must be unpacked before onAdd gets here.
    // Zero means no trail was named.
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
    // The datablock is set before the emitter joins the sim. If either call fails, the emitter is
    // deleted here and mTrailEmitter stays null, which the other methods test for.
    if (!emitter->setDataBlock(data) || !emitter->addToSim()) {
        Con::logWarning("Could not register particle emitter for class: %s",
                        data->getObjectName() ? data->getObjectName() : "");
        delete emitter;
        return;
    }
    mTrailEmitter = emitter;
}

void RigidShape::onRemove() {
    // Script hears of the removal while the shape is still in the world.
    if (!isGhost()) {
        scriptOnRemove();
    }
    removeFromWorld();
    if (mTrailEmitter) {
        // The emitter is left to delete itself once empty, so the pointer is dropped at once.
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
    // A datablock of another type, or one the parent refuses, leaves mRigidData as it was.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mRigidData = data;
    takeBodyData(data);
    if (!isGhost()) {
        scriptOnNewDataBlock();
    }
    return true;
}

// ---- Frame ------------------------------------------------------------------------------------

void RigidShape::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    updateCameraLag(seconds);
    if (mTrailEmitter) {
        Point3F axis = mRigid.linVelocity;
        axis.normalize();
        mTrailEmitter->emitFromLastPosition(getPosition(), true, axis, mRigid.linVelocity,
                                            U32(seconds * 1000.0f));
    }
}

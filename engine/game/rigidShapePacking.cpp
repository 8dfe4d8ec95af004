// RigidShape: the ghost update (hit flags, the last move, the body state, energy for a
// controlling rider and the trail emitter), the client's spread of a correction over a few
// ticks, and the control-state packet.
#include "game/rigidShape.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/particleEmitterData.h"
#include "sim/netConnection.h"

namespace {

// The first rider this connection controls.
ShapeBase* controlledRider(ShapeBase& shape, NetConnection* connection) {
    for (S32 i = 0; ShapeBase* rider = shape.getMountedObject(i); ++i) {
        if (connection && rider->getControllingClient() == connection) {
            return rider;
        }
    }
    return nullptr;
}

} // namespace

U32 RigidShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    stream->writeBool(mHasBeenHit);
    stream->writeBool(mEnableOnlyMoveOnHit);
    const bool controller = connection && connection == getControllingClient();
    if (stream->writeBool(controller && !(mask & InitialUpdateMask))) {
        return retry;
    }
    mDelta.move.writeBits(stream);
    if (stream->writeBool(mask & PositionMask)) {
        BodyState state;
        state.takeFrom(mRigid);
        state.writePacked(stream);
    }
    GameConnection* game = dynamic_cast<GameConnection*>(connection);
    const bool energy = (mask & EnergyMask) && controlledRider(*this, connection) &&
                        (!game || game->getControlObject() != this);
    if (stream->writeBool(energy)) {
        const F32 fraction = getEnergyPercent();
        stream->writeUnitFloat(fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction),
                               EnergyBits);
    }
    ParticleEmitterData* trail = mRigidData ? mRigidData->particleTrailEmitter : nullptr;
    if (stream->writeBool(trail != nullptr)) {
        stream->writeUnsigned(trail->getId() -
                                  SimDataBlock::FirstId,
                              GameBase::DataBlockIdBits);
    }
    return retry;
}

void RigidShape::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    mHasBeenHit = stream->readBool();
    mEnableOnlyMoveOnHit = stream->readBool();
    if (stream->readBool()) {
        return;
    }
    MoveCommand move;
    move.readBits(stream);
    if (stream->readBool()) {
        BodyState state;
        state.readPacked(stream);
        if (stream->hasError()) {
            return;
        }
        if (!state.isSound()) {
            NetConnection::setPacketError("RigidShape::unpackUpdate: bad body state");
            return;
        }
        mDelta.move = move;
        const Quat4F oldOrientation = mRigid.angPosition;
        const F32 oldSpeed = mRigid.linVelocity.length();
        mPredictionCount = PredictionTicks;
        state.applyTo(mRigid);
        mDelta.warpRot[0] = oldOrientation;
        if (!isProperlyAdded()) {
            mDelta.place(state.position, state.orientation);
            setPositionRotation(state.position, state.orientation);
        } else {
            mDelta.spreadCorrection(state.position, state.orientation,
                                    mRigid.linVelocity.length(), oldSpeed);
        }
    } else {
        mDelta.move = move;
    }
    if (stream->readBool()) {
        const F32 fraction = stream->readUnitFloat(EnergyBits);
        setEnergyLevel(fraction * (mShapeData ? mShapeData->maxEnergy : 0.0f));
    }
    if (stream->readBool()) {
        mTrailEmitterId =
            S32(stream->readUnsigned(GameBase::DataBlockIdBits) + SimDataBlock::FirstId);
    }
}

// ---- Control state ------------------------------------------------------------------------

void RigidShape::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    stream->writeBool(mHasBeenHit);
    stream->writeBool(mEnableOnlyMoveOnHit);
    BodyState state;
    state.takeFrom(mRigid);
    state.writeRaw(stream);
    stream->writeBool(mContacts.count == 0);
    stream->writeBool(mDisableMove);
    stream->setPackOrigin(mRigid.linPosition);
}

void RigidShape::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    const bool hit = stream->readBool();
    const bool onlyOnHit = stream->readBool();
    BodyState state;
    state.readRaw(stream);
    const bool noContacts = stream->readBool();
    const bool disableMove = stream->readBool();
    if (stream->hasError()) {
        return;
    }
    if (!state.isSound()) {
        NetConnection::setPacketError("RigidShape::readControlState: bad body state");
        return;
    }
    mHasBeenHit = hit;
    mEnableOnlyMoveOnHit = onlyOnHit;
    state.applyTo(mRigid);
    if (noContacts) {
        mContacts.clear();
    }
    mDisableMove = disableMove;
    stream->setPackOrigin(state.position);
}

// RigidShape: the ghost update (hit flags, the last move, the body state, energy for a
// controlling rider and the trail emitter), the client's spread of a correction over a few
// ticks, and the control-state packet.
#include "game/rigidShape.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/particleEmitterData.h"
#include "sim/netConnection.h"

#include <cmath>

namespace {

const F32 PositionScale = 0.01f;
// How far a body is taken to travel in half a tick per unit of speed.
const F32 HalfTickSeconds = 0.016f;
const F32 MaxWarpTicks = 3.0f;

void writePoint(BitStream* stream, const Point3F& point) {
    stream->write(point.x);
    stream->write(point.y);
    stream->write(point.z);
}

void readPoint(BitStream* stream, Point3F& point) {
    stream->read(&point.x);
    stream->read(&point.y);
    stream->read(&point.z);
}

void writeQuat(BitStream* stream, const Quat4F& q) {
    stream->write(q.x);
    stream->write(q.y);
    stream->write(q.z);
    stream->write(q.w);
}

void readQuat(BitStream* stream, Quat4F& q) {
    stream->read(&q.x);
    stream->read(&q.y);
    stream->read(&q.z);
    stream->read(&q.w);
}

bool isFinite(const Point3F& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool isFinite(const Quat4F& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The body state as both packets carry it, checked before any of it is applied.
struct BodyState {
    Point3F position;
    Quat4F orientation;
    Point3F linMomentum;
    Point3F angMomentum;
    bool atRest = false;

    bool isSound() const {
        return isFinite(position) && isFinite(orientation) && isFinite(linMomentum) &&
               isFinite(angMomentum) && orientation.dot(orientation) > 0.0f;
    }
    void applyTo(RigidBody& body) const {
        body.linPosition = position;
        body.angPosition = orientation;
        body.linMomentum = linMomentum;
        body.angMomentum = angMomentum;
        body.atRest = atRest;
    }
};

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
        stream->writePackedPoint(mRigid.linPosition, PositionScale);
        writeQuat(stream, mRigid.angPosition);
        writePoint(stream, mRigid.linMomentum);
        writePoint(stream, mRigid.angMomentum);
        stream->writeBool(mRigid.atRest);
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
        stream->readPackedPoint(state.position, PositionScale);
        readQuat(stream, state.orientation);
        readPoint(stream, state.linMomentum);
        readPoint(stream, state.angMomentum);
        state.atRest = stream->readBool();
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
        mRigid.updateInertialTensor();
        mRigid.refreshVelocities();
        mRigid.updateCenterOfMass();
        mDelta.warpRot[0] = oldOrientation;
        if (!isProperlyAdded()) {
            mDelta.dt = 0.0f;
            mDelta.pos = state.position;
            mDelta.posVec.set(0.0f, 0.0f, 0.0f);
            mDelta.rot[0] = mDelta.rot[1] = state.orientation;
            mDelta.warpTicks = mDelta.warpCount = 0;
            setPositionRotation(state.position, state.orientation);
        } else {
            spreadCorrection(state.position, state.orientation, oldSpeed);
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

// Spreads the jump from where the client shows the body to where the server has it over
// a few ticks: about as many as the body needs to cover it at its speeds, at most three
// more than the part of the tick already blended.
void RigidShape::spreadCorrection(const Point3F& position, const Quat4F& orientation,
                                  F32 oldSpeed) {
    const Point3F shown = mDelta.pos + mDelta.posVec * mDelta.dt;
    mDelta.warpOffset = position - shown;
    const F32 reach = (mRigid.linVelocity.length() + oldSpeed) * HalfTickSeconds;
    const F32 distance = mDelta.warpOffset.length();
    F32 ticks = mDelta.dt + MaxWarpTicks;
    if (reach != 0.0f && distance / reach <= MaxWarpTicks) {
        const F32 d = distance / reach;
        ticks = d <= mDelta.dt ? mDelta.dt : std::ceil(d - mDelta.dt) + mDelta.dt;
    }
    if (mDelta.dt != 0.0f) {
        // The rest of the current blend is stretched back to start from where it is shown.
        mDelta.pos = shown + mDelta.warpOffset * (mDelta.dt / ticks);
        mDelta.posVec = (shown - mDelta.pos) * (1.0f / mDelta.dt);
        Quat4F current;
        current.sphericalBlend(mDelta.rot[1], mDelta.rot[0], mDelta.dt);
        mDelta.rot[1].sphericalBlend(current, orientation, mDelta.dt / ticks);
        mDelta.rot[0].projectForward(mDelta.rot[1], current, mDelta.dt);
    }
    mDelta.warpCount = 0;
    mDelta.warpTicks = S32(std::floor(ticks));
    if (mDelta.warpTicks != 0) {
        mDelta.warpOffset = (position - mDelta.pos) * (1.0f / F32(mDelta.warpTicks));
        mDelta.warpRot[0] = mDelta.rot[1];
        mDelta.warpRot[1] = orientation;
    }
}

// ---- Control state ------------------------------------------------------------------------

void RigidShape::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    stream->writeBool(mHasBeenHit);
    stream->writeBool(mEnableOnlyMoveOnHit);
    writePoint(stream, mRigid.linPosition);
    writeQuat(stream, mRigid.angPosition);
    writePoint(stream, mRigid.linMomentum);
    writePoint(stream, mRigid.angMomentum);
    stream->writeBool(mRigid.atRest);
    stream->writeBool(mContacts.count == 0);
    stream->writeBool(mDisableMove);
    stream->setPackOrigin(mRigid.linPosition);
}

void RigidShape::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    const bool hit = stream->readBool();
    const bool onlyOnHit = stream->readBool();
    BodyState state;
    readPoint(stream, state.position);
    readQuat(stream, state.orientation);
    readPoint(stream, state.linMomentum);
    readPoint(stream, state.angMomentum);
    state.atRest = stream->readBool();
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
    mRigid.updateInertialTensor();
    mRigid.refreshVelocities();
    mRigid.updateCenterOfMass();
    mDisableMove = disableMove;
    stream->setPackOrigin(state.position);
}

// Vehicle: the ghost update (jet flag, steering, the last move, the body state, energy for
// a controlling rider), the client's catch-up after a correction, the blend between ticks
// and the control-state packet.
#include "game/vehicles/vehicle.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

#include <cmath>

namespace {

// Steering within +-limit as a unit float, and back.
F32 steeringToUnit(F32 value, F32 limit) {
    if (!(limit > 0.0f)) {
        return 0.5f;
    }
    const F32 unit = (value + limit) / (2.0f * limit);
    return unit < 0.0f ? 0.0f : (unit > 1.0f ? 1.0f : unit);
}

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

bool Vehicle::receiverControls(NetConnection* connection, U32 mask) const {
    return connection && connection == getControllingClient() && !(mask & InitialUpdateMask);
}

U32 Vehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    stream->writeBool(mJetting);
    if (stream->writeBool(receiverControls(connection, mask))) {
        return retry;
    }
    const F32 limit = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
    stream->writeUnitFloat(steeringToUnit(mSteering.x, limit), SteeringBits);
    stream->writeUnitFloat(steeringToUnit(mSteering.y, limit), SteeringBits);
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
    return retry;
}

void Vehicle::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    mJetting = stream->readBool();
    mLastUpdateForDriver = stream->readBool();
    if (mLastUpdateForDriver) {
        return;
    }
    const F32 limit = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
    const F32 steerX = stream->readUnitFloat(SteeringBits) * 2.0f * limit - limit;
    const F32 steerY = stream->readUnitFloat(SteeringBits) * 2.0f * limit - limit;
    MoveCommand move;
    move.readBits(stream);
    BodyState state;
    const bool positioned = stream->readBool();
    if (positioned) {
        state.readPacked(stream);
    }
    if (stream->hasError()) {
        return;
    }
    if (positioned && !state.isSound()) {
        NetConnection::setPacketError("Vehicle::unpackUpdate: bad body state");
        return;
    }
    mSteering.set(steerX, steerY);
    mDelta.move = move;
    if (positioned) {
        mPredictionCount = PredictionTicks;
        const F32 oldSpeed = mRigid.linVelocity.length();
        state.applyTo(mRigid);
        if (!isProperlyAdded()) {
            mDelta.place(state.position, state.orientation);
            setPositionRotation(state.position, state.orientation);
        } else {
            mDelta.spreadCorrection(state.position, state.orientation,
                                    mRigid.linVelocity.length(), oldSpeed);
        }
    }
    if (stream->readBool()) {
        const F32 fraction = stream->readUnitFloat(EnergyBits);
        setEnergyLevel(fraction * (mShapeData ? mShapeData->maxEnergy : 0.0f));
    }
}

void Vehicle::blendTicks(F32 fraction) {
    Parent::blendTicks(fraction);
    Matrix44F transform;
    mDelta.blend(fraction, transform);
    applyRenderTransform(transform);
}

// ---- Control state ------------------------------------------------------------------------

void Vehicle::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    stream->write(mSteering.x);
    stream->write(mSteering.y);
    BodyState state;
    state.takeFrom(mRigid);
    state.writeRaw(stream);
    stream->writeBool(mContacts.count == 0);
    stream->writeBool(mDisableMove);
    stream->setPackOrigin(mRigid.linPosition);
}

void Vehicle::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    Point2F steering;
    stream->read(&steering.x);
    stream->read(&steering.y);
    BodyState state;
    state.readRaw(stream);
    const bool noContacts = stream->readBool();
    const bool disableMove = stream->readBool();
    if (stream->hasError()) {
        return;
    }
    if (!state.isSound() || !std::isfinite(steering.x) || !std::isfinite(steering.y)) {
        NetConnection::setPacketError("Vehicle::readControlState: bad body state");
        return;
    }
    mSteering = steering;
    state.applyTo(mRigid);
    if (noContacts) {
        mContacts.clear();
    }
    mDisableMove = disableMove;
    stream->setPackOrigin(state.position);
}

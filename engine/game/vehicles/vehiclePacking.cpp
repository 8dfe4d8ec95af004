// Vehicle: the ghost update (jet flag, steering, the last move, the body state, energy for
// a controlling rider) and the control-state packet.
#include "game/vehicles/vehicle.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"

#include <cmath>

namespace {

// Steering within +-limit as a unit float, and back.
F32 steeringToUnit(F32 value, F32 limit) {
    // Without a positive limit there is no range to divide by. The middle value 0.5 is sent
    // instead, which a reader whose limit is 0 turns back into 0.
    if (!(limit > 0.0f)) {
        return 0.5f;
    }
    // With a limit of 0.5, a steering of 0.25 becomes 0.75 / 1.0 = 0.75, and unpackUpdate gets
    // 0.75 * 2 * 0.5 - 0.5 = 0.25 back, within the rounding of SteeringBits.
    const F32 unit = (value + limit) / (2.0f * limit);
    return unit < 0.0f ? 0.0f : (unit > 1.0f ? 1.0f : unit);
}

} // namespace

U32 Vehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    stream->writeBool(mJetting);
    // A receiver that controls the vehicle gets no steering, move or body here; writeControlState
    // carries steering and body at full precision.
    if (stream->writeBool(receiverControls(connection, mask))) {
        return retry;
    }
    const F32 limit = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
    stream->writeUnitFloat(steeringToUnit(mSteering.x, limit), SteeringBits);
    stream->writeUnitFloat(steeringToUnit(mSteering.y, limit), SteeringBits);
    packMoveAndBody(connection, mask, stream);
    return retry;
}

void Vehicle::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The parent reads from the same stream, so after its failure the bits that follow have no
    // dependable meaning.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    mJetting = stream->readBool();
    mLastUpdateForDriver = stream->readBool();
    if (mLastUpdateForDriver) {
        return;
    }
    // Both sides must take the same limit from their datablock, since only the fraction of it
    // travels.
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
    // Steering, move and body wait in locals until the reads and the body check succeed, so a
    // truncated packet leaves those members as they were.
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
        applyBodyUpdate(state);
    }
    unpackEnergy(stream);
}

// ---- Control state ------------------------------------------------------------------------

void Vehicle::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    stream->write(mSteering.x);
    stream->write(mSteering.y);
    writeBodyControl(stream);
}

void Vehicle::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    Point2F steering;
    stream->read(&steering.x);
    stream->read(&steering.y);
    BodyControl body;
    readBodyControl(stream, &body);
    if (stream->hasError()) {
        return;
    }
    // The steering arrives as raw floats, so unlike the unit floats of an update it can be NaN or
    // infinite and has to be tested before it is stored.
    if (!body.state.isSound() || !std::isfinite(steering.x) || !std::isfinite(steering.y)) {
        NetConnection::setPacketError("Vehicle::readControlState: bad body state");
        return;
    }
    mSteering = steering;
    applyBodyControl(body, stream);
}

// RigidBodyShape: what the ghost update and the control state of both kinds carry alike:
// the last move, the body state and a controlling rider's energy; the client's correction
// towards a received body; the body part of the control state.
#include "game/rigidBodyShape.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

namespace {

// The first rider this connection controls.
ShapeBase* controlledRider(ShapeBase& shape, NetConnection* connection) {
    // The walk ends at the first null mount, and a null connection matches no rider.
    for (S32 i = 0; ShapeBase* rider = shape.getMountedObject(i); ++i) {
        if (connection && rider->getControllingClient() == connection) {
            return rider;
        }
    }
    return nullptr;
}

} // namespace

bool RigidBodyShape::receiverControls(NetConnection* connection, U32 mask) const {
    // A first update is excluded even for the controlling client, which has no state of the shape
    // yet.
    return connection && connection == getControllingClient() && !(mask & InitialUpdateMask);
}

void RigidBodyShape::packMoveAndBody(NetConnection* connection, U32 mask, BitStream* stream) {
    // The move goes out in every update. Each part after it is preceded by its own flag, so the
    // reader must take them in this same order.
    mDelta.move.writeBits(stream);
    if (stream->writeBool(mask & PositionMask)) {
        BodyState state;
        state.takeFrom(mRigid);
        state.writePacked(stream);
    }
    GameConnection* game = dynamic_cast<GameConnection*>(connection);
    // A receiver driving this very shape is left out. A connection that is not a GameConnection
    // has no control object to compare and passes that test.
    const bool energy = (mask & EnergyMask) && controlledRider(*this, connection) &&
                        (!game || game->getControlObject() != this);
    if (stream->writeBool(energy)) {
        const F32 fraction = getEnergyPercent();
        // The fraction is clamped because the unit form holds 0 to 1 only.
        stream->writeUnitFloat(fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction),
                               EnergyBits);
    }
}

void RigidBodyShape::applyBodyUpdate(const BodyState& state) {
    mPredictionCount = PredictionTicks;
    // The old speed has to be read before applyTo replaces the velocities; the correction uses
    // both speeds to judge how far the body could have travelled.
    const F32 oldSpeed = mRigid.linVelocity.length();
    state.applyTo(mRigid);
    // Before the shape is added there is no shown pose to move from, so the body is placed at
    // once. Later updates leave the object where it is and let the warp ticks carry it over.
    if (!isProperlyAdded()) {
        mDelta.place(state.position, state.orientation);
        setPositionRotation(state.position, state.orientation);
    } else {
        mDelta.spreadCorrection(state.position, state.orientation, mRigid.linVelocity.length(),
                                oldSpeed);
    }
}

void RigidBodyShape::unpackEnergy(BitStream* stream) {
    if (stream->readBool()) {
        const F32 fraction = stream->readUnitFloat(EnergyBits);
        // The fraction is scaled by this side's maximum: 0.5 of 100 sets 50. Without a datablock
        // the level becomes 0.
        setEnergyLevel(fraction * (mShapeData ? mShapeData->maxEnergy : 0.0f));
    }
}

// ---- Control state ------------------------------------------------------------------------

void RigidBodyShape::writeBodyControl(BitStream* stream) {
    BodyState state;
    state.takeFrom(mRigid);
    state.writeRaw(stream);
    // Only emptiness is sent, so the receiver can clear its list but never fill it.
    stream->writeBool(mContacts.count == 0);
    stream->writeBool(mDisableMove);
    // Points packed after this are relative to the body's position. applyBodyControl sets the same
    // origin from the raw position it received, and the two must agree or later packed points
    // decode elsewhere.
    stream->setPackOrigin(mRigid.linPosition);
}

void RigidBodyShape::readBodyControl(BitStream* stream, BodyControl* control) {
    // The values go to the caller's record and not to the shape, so a bad state can be refused
    // before anything changes. The order is that of writeBodyControl.
    control->state.readRaw(stream);
    control->noContacts = stream->readBool();
    control->disableMove = stream->readBool();
}

void RigidBodyShape::applyBodyControl(const BodyControl& control, BitStream* stream) {
    // This also refreshes the velocities and inertia, which are not sent.
    control.state.applyTo(mRigid);
    if (control.noContacts) {
        mContacts.clear();
    }
    mDisableMove = control.disableMove;
    stream->setPackOrigin(control.state.position);
}

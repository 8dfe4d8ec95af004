// RigidShape: the ghost update (hit flags, the last move, the body state, energy for a
// controlling rider and the trail emitter), the client's spread of a correction over a few
// ticks, and the control-state packet.
#include "game/rigidShape.h"

#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "game/particleEmitterData.h"
#include "sim/netConnection.h"

U32 RigidShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    stream->writeBool(mHasBeenHit);
    stream->writeBool(mEnableOnlyMoveOnHit);
    if (stream->writeBool(receiverControls(connection, mask))) {
        return retry;
    }
    packMoveAndBody(connection, mask, stream);
    ParticleEmitterData* trail = mRigidData ? mRigidData->particleTrailEmitter : nullptr;
    DataBlockWire::writeReference(stream, trail, 0);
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
        // The correction starts from the orientation the body had.
        mDelta.warpRot[0] = mRigid.angPosition;
        applyBodyUpdate(state);
    } else {
        mDelta.move = move;
    }
    unpackEnergy(stream);
    // No trail sent keeps the one held.
    if (const SimObjectId trail = DataBlockWire::readReference(stream)) {
        mTrailEmitterId = S32(trail);
    }
}

// ---- Control state ------------------------------------------------------------------------

void RigidShape::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    stream->writeBool(mHasBeenHit);
    stream->writeBool(mEnableOnlyMoveOnHit);
    writeBodyControl(stream);
}

void RigidShape::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    const bool hit = stream->readBool();
    const bool onlyOnHit = stream->readBool();
    BodyControl body;
    readBodyControl(stream, &body);
    if (stream->hasError()) {
        return;
    }
    if (!body.state.isSound()) {
        NetConnection::setPacketError("RigidShape::readControlState: bad body state");
        return;
    }
    mHasBeenHit = hit;
    mEnableOnlyMoveOnHit = onlyOnHit;
    applyBodyControl(body, stream);
}

// spkMagicMissile: the ghost update of an ordinary missile (the initial state with its
// choreographer's ghost, the done block, the resent position and velocity).
#include "spk/spkMagicMissile.h"

#include "spk/spkChoreographer.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"

#include <algorithm>

// Sends an ordinary missile to clients and takes it in again, with packUpdate and unpackUpdate as
// mirror images: each section has a flag, and both sides must keep the same order and widths.
// Launch state goes through ProjectileFlight in compact form, while the done and resync blocks
// carry raw floats that overwrite it. The mask returned holds what must be sent again, which is
// how a choreographer that reaches the client late still gets linked.
U32 spkMagicMissile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        packInitial(connection, stream, retry);
    }
    if (stream->writeBool((mask & DoneMask) != 0)) {
        stream->writePoint3F(mPosition);
        stream->writePoint3F(mVelocity);
        stream->writeBool(mDone);
    }
    if (stream->writeBool((mask & ResyncMask) != 0)) {
        stream->writePoint3F(mPosition);
        stream->writePoint3F(mVelocity);
    }
    return retry;
}

// A choreographer not yet ghosted to the connection: the initial block goes again.
void spkMagicMissile::packInitial(NetConnection* connection, BitStream* stream, U32& retry) {
    ProjectileFlight::writeLaunch(stream, mPosition, mVelocity, mCurrentTick);
    if (!stream->writeBool(mChoreographer != nullptr)) {
        return;
    }
    // Without a connection, or while the choreographer has no ghost there, the index is -1. The
    // number is written all the same, as 0, because the reader expects it after a true flag.
    const S32 ghostIndex = connection ? connection->getGhostIndex(mChoreographer) : -1;
    stream->writeIntInRange(std::max(ghostIndex, 0), 0, S32(NetConnection::MaxGhostCount));
    if (ghostIndex < 0) {
        retry |= InitialUpdateMask;
    }
}

void spkMagicMissile::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After a failed read the following bits mean nothing, so the missile keeps its state.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        unpackInitial(connection, stream);
    }
    if (stream->readBool()) {
        stream->readPoint3F(&mPosition);
        stream->readPoint3F(&mVelocity);
        mDone = stream->readBool();
        mLook.stopSound();
    }
    if (stream->readBool()) {
        stream->readPoint3F(&mPosition);
        stream->readPoint3F(&mVelocity);
    }
}

void spkMagicMissile::unpackInitial(NetConnection* connection, BitStream* stream) {
    Point3F position;
    U32 tick = 0;
    ProjectileFlight::readLaunch(stream, position, mVelocity, tick);
    mInterpolationEnd = position;
    // Must precede the assignment of mPosition: it needs the old place. From x = 0 to x = 1 the
    // delta is -1, so end plus delta is where the missile was.
    mInterpolationDelta = mPosition - position;
    mPosition = position;
    Matrix44F at;
    at.setColumn(3, position);
    setTransform(at);
    mCurrentTick = tick;
    spkChoreographer* choreographer = nullptr;
    if (stream->readBool()) {
        const S32 ghostIndex = stream->readIntInRange(0, S32(NetConnection::MaxGhostCount));
        NetObject* ghost = connection ? connection->clientGhostAt(ghostIndex) : nullptr;
        choreographer = dynamic_cast<spkChoreographer*>(ghost);
    }
    setChoreographer(choreographer);
}

// spkMagicMissile: the ghost update of an ordinary missile (the initial state with its
// choreographer's ghost, the done block, the resent position and velocity).
#include "spk/spkMagicMissile.h"

#include "spk/spkChoreographer.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"

#include <algorithm>

namespace {

constexpr F32 PackedPointScale = 0.01f;
constexpr F32 MovingSpeed = 0.02f;
constexpr F32 SpeedScale = 32.0f;

void writePoint(BitStream* stream, const Point3F& p) {
    stream->write(p.x);
    stream->write(p.y);
    stream->write(p.z);
}

void readPoint(BitStream* stream, Point3F& p) {
    stream->read(&p.x);
    stream->read(&p.y);
    stream->read(&p.z);
}

} // namespace

U32 spkMagicMissile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 retry = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        packInitial(connection, stream, retry);
    }
    if (stream->writeBool((mask & DoneMask) != 0)) {
        writePoint(stream, mPosition);
        writePoint(stream, mVelocity);
        stream->writeBool(mDone);
    }
    if (stream->writeBool((mask & ResyncMask) != 0)) {
        writePoint(stream, mPosition);
        writePoint(stream, mVelocity);
    }
    return retry;
}

// A choreographer not yet ghosted to the connection: the initial block goes again.
void spkMagicMissile::packInitial(NetConnection* connection, BitStream* stream, U32& retry) {
    stream->writePackedPoint(mPosition, PackedPointScale);
    const F32 speed = mVelocity.length();
    if (stream->writeBool(speed > MovingSpeed)) {
        stream->writeDirection(mVelocity * (1.0f / speed), DirectionBits);
        const F32 scaled = speed * SpeedScale;
        stream->writeUnsigned(scaled < F32(MaxSentSpeed) ? U32(scaled) : MaxSentSpeed, SpeedBits);
    }
    stream->writeUnsigned(std::min(mCurrentTick, (1u << spkMagicMissileData::TickBits) - 1),
                          spkMagicMissileData::TickBits);
    if (!stream->writeBool(mChoreographer != nullptr)) {
        return;
    }
    const S32 ghostIndex = connection ? connection->getGhostIndex(mChoreographer) : -1;
    stream->writeIntInRange(std::max(ghostIndex, 0), 0, S32(NetConnection::MaxGhostCount));
    if (ghostIndex < 0) {
        retry |= InitialUpdateMask;
    }
}

void spkMagicMissile::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->readBool()) {
        unpackInitial(connection, stream);
    }
    if (stream->readBool()) {
        readPoint(stream, mPosition);
        readPoint(stream, mVelocity);
        mDone = stream->readBool();
        stopSound();
    }
    if (stream->readBool()) {
        readPoint(stream, mPosition);
        readPoint(stream, mVelocity);
    }
}

void spkMagicMissile::unpackInitial(NetConnection* connection, BitStream* stream) {
    Point3F position;
    stream->readPackedPoint(position, PackedPointScale);
    mVelocity.set(0.0f, 0.0f, 0.0f);
    if (stream->readBool()) {
        Point3F direction;
        stream->readDirection(direction, DirectionBits);
        mVelocity = direction * (F32(stream->readUnsigned(SpeedBits)) / SpeedScale);
    }
    mInterpolationEnd = position;
    mInterpolationDelta = mPosition - position;
    mPosition = position;
    Matrix44F at;
    at.setColumn(3, position);
    setTransform(at);
    mCurrentTick = stream->readUnsigned(spkMagicMissileData::TickBits);
    spkChoreographer* choreographer = nullptr;
    if (stream->readBool()) {
        const S32 ghostIndex = stream->readIntInRange(0, S32(NetConnection::MaxGhostCount));
        NetObject* ghost = connection ? connection->clientGhostAt(ghostIndex) : nullptr;
        choreographer = dynamic_cast<spkChoreographer*>(ghost);
    }
    setChoreographer(choreographer);
}

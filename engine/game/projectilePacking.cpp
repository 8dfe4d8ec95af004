// Projectile: its ghost update (initial state with the source's ghost, the explosion, the
// resent position and velocity).
#include "game/projectile.h"

#include "core/bitStream.h"
#include "game/shapeBase.h"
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

U32 Projectile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool(mask & InitialUpdateMask)) {
        // A source not yet ghosted to the connection: the initial state goes again.
        if (!packInitial(connection, stream)) {
            retMask |= InitialUpdateMask;
        }
    }
    if (stream->writeBool((mask & ExplosionMask) && mHidden)) {
        writePoint(stream, mExplosionPosition);
        writePoint(stream, mExplosionNormal);
        stream->write(mCollideType);
    }
    if (stream->writeBool(mask & BounceMask)) {
        writePoint(stream, mCurrPosition);
        writePoint(stream, mCurrVelocity);
    }
    return retMask;
}

bool Projectile::packInitial(NetConnection* connection, BitStream* stream) {
    stream->writePackedPoint(mCurrPosition, PackedPointScale);
    const F32 speed = mCurrVelocity.length();
    if (stream->writeBool(speed > MovingSpeed)) {
        stream->writeDirection(mCurrVelocity * (1.0f / speed), DirectionBits);
        const F32 scaled = speed * SpeedScale;
        stream->writeUnsigned(scaled < F32(MaxSentSpeed) ? U32(scaled) : MaxSentSpeed, SpeedBits);
    }
    stream->writeUnsigned(std::min(mCurrTick, (1u << ProjectileData::TickBits) - 1),
                          ProjectileData::TickBits);
    ShapeBase* source = mSourceObject.getObject();
    const S32 ghostIndex = source && connection ? connection->getGhostIndex(source) : -1;
    if (stream->writeBool(ghostIndex != -1)) {
        stream->writeIntInRange(ghostIndex, 0, S32(NetConnection::MaxGhostCount));
        stream->writeUnsigned(U32(mSourceSlot) & 1u, 1);
    }
    return !source || ghostIndex != -1;
}

void Projectile::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->readBool()) {
        unpackInitial(connection, stream);
    }
    if (stream->readBool()) {
        Point3F point;
        Point3F normal;
        U32 collideType = 0;
        readPoint(stream, point);
        readPoint(stream, normal);
        stream->read(&collideType);
        explode(point, normal, collideType);
    }
    if (stream->readBool()) {
        readPoint(stream, mCurrPosition);
        readPoint(stream, mCurrVelocity);
    }
}

void Projectile::unpackInitial(NetConnection* connection, BitStream* stream) {
    Point3F position;
    stream->readPackedPoint(position, PackedPointScale);
    mCurrVelocity.set(0.0f, 0.0f, 0.0f);
    if (stream->readBool()) {
        Point3F direction;
        stream->readDirection(direction, DirectionBits);
        mCurrVelocity = direction * (F32(stream->readUnsigned(SpeedBits)) / SpeedScale);
    }
    mDelta.pos = position;
    mDelta.posVec = mCurrPosition - position;
    mCurrPosition = position;
    Matrix44F at;
    at.setColumn(3, position);
    setTransform(at);
    mCurrTick = stream->readUnsigned(ProjectileData::TickBits);
    mSourceObject = nullptr;
    mSourceObjectId = -1;
    mSourceSlot = -1;
    if (stream->readBool()) {
        const S32 ghostIndex = stream->readIntInRange(0, S32(NetConnection::MaxGhostCount));
        mSourceSlot = S32(stream->readUnsigned(1));
        NetObject* ghost = connection ? connection->clientGhostAt(ghostIndex) : nullptr;
        // A source ghost of another kind leaves the source empty.
        if (ShapeBase* source = dynamic_cast<ShapeBase*>(ghost)) {
            mSourceObject = source;
            mSourceObjectId = S32(source->getId());
        }
    }
}

// Projectile: its ghost update (initial state with the source's ghost, the explosion, the
// resent position and velocity).
#include "game/projectile.h"

#include "core/bitStream.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"

// Writes and reads a projectile's ghost update as three optional sections, each behind a flag bit:
// initial state, explosion, and resent position and velocity. unpackUpdate must read them in the
// order packUpdate writes them, after the parent's part. Mask bits returned from packUpdate ask
// for the section to be sent again, which is how a source that has no ghost yet reaches the client
// later.
U32 Projectile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    U32 retMask = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool(mask & InitialUpdateMask)) {
        // A source not yet ghosted to the connection: the initial state goes again.
        if (!packInitial(connection, stream)) {
            retMask |= InitialUpdateMask;
        }
    }
    // An explosion goes out only while the projectile is hidden; otherwise the flag is written as
    // false and nothing follows it.
    if (stream->writeBool((mask & ExplosionMask) && mHidden)) {
        stream->writePoint3F(mExplosionPosition);
        stream->writePoint3F(mExplosionNormal);
        stream->write(mCollideType);
    }
    if (stream->writeBool(mask & BounceMask)) {
        stream->writePoint3F(mCurrPosition);
        stream->writePoint3F(mCurrVelocity);
    }
    return retMask;
}

// The launch state is written even when the source has no ghost index, so the client need not wait
// for it. False then makes packUpdate keep InitialUpdateMask; a projectile without a source
// returns true at once.
bool Projectile::packInitial(NetConnection* connection, BitStream* stream) {
    ProjectileFlight::writeLaunch(stream, mCurrPosition, mCurrVelocity, mCurrTick);
    ShapeBase* source = mSourceObject.getObject();
    const S32 ghostIndex = source && connection ? connection->getGhostIndex(source) : -1;
    if (stream->writeBool(ghostIndex != -1)) {
        stream->writeIntInRange(ghostIndex, 0, S32(NetConnection::MaxGhostCount));
        // Only the lowest bit of the slot travels: slot 1 arrives as 1, slot 2 as 0.
        stream->writeUnsigned(U32(mSourceSlot) & 1u, 1);
    }
    return !source || ghostIndex != -1;
}

void Projectile::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        unpackInitial(connection, stream);
    }
    if (stream->readBool()) {
        Point3F point;
        Point3F normal;
        U32 collideType = 0;
        stream->readPoint3F(&point);
        stream->readPoint3F(&normal);
        stream->read(&collideType);
        // Runs after the initial state of the same update has been read, so a new projectile has
        // its launch state before it explodes.
        explode(point, normal, collideType);
    }
    if (stream->readBool()) {
        stream->readPoint3F(&mCurrPosition);
        stream->readPoint3F(&mCurrVelocity);
    }
}

void Projectile::unpackInitial(NetConnection* connection, BitStream* stream) {
    // Read into a local because mCurrPosition, still the old position, is needed for the delta.
    Point3F position;
    U32 tick = 0;
    ProjectileFlight::readLaunch(stream, position, mCurrVelocity, tick);
    mDelta.pos = position;
    // Points from the new position back to the old one: from (4, 0, 0) to (10, 0, 0) it is (-6, 0,
    // 0).
    mDelta.posVec = mCurrPosition - position;
    mCurrPosition = position;
    Matrix44F at;
    at.setColumn(3, position);
    setTransform(at);
    mCurrTick = tick;
    // The initial state can arrive more than once, so the source is emptied first; an update
    // without one leaves no stale source behind.
    mSourceObject = nullptr;
    mSourceObjectId = -1;
    mSourceSlot = -1;
    if (stream->readBool()) {
        const S32 ghostIndex = stream->readIntInRange(0, S32(NetConnection::MaxGhostCount));
        // Read before the ghost is looked up, as the bit must leave the stream whether or not a
        // source is found.
        mSourceSlot = S32(stream->readUnsigned(1));
        NetObject* ghost = connection ? connection->clientGhostAt(ghostIndex) : nullptr;
        // A source ghost of another kind leaves the source empty.
        if (ShapeBase* source = dynamic_cast<ShapeBase*>(ghost)) {
            mSourceObject = source;
            mSourceObjectId = S32(source->getId());
        }
    }
}

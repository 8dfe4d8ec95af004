// Item: the ghost update (flags, collision object, heading and the position with rest state
// and velocity), and the client's spread correction of a moved item.
#include "game/item.h"

#include "core/bitStream.h"
#include "math/mathBackend.h"
#include "sim/netConnection.h"

#include <cmath>

namespace {
// Writes an item's changed state for its ghosts and reads it back in exactly the same order, each
// part behind a flag bit. packUpdate() and unpackUpdate() must therefore change together, this
// index width included. A received position either replaces the old one at once or, when warping
// is allowed, goes through spreadCorrection(), which may leave an offset in mDelta for the item's
// tick to apply step by step.
const U32 GhostIndexBits = 14;
} // namespace

// ---- Ghost update -------------------------------------------------------------------------

U32 Item::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 result = Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool(mask & InitialUpdateMask)) {
        stream->writeBool(mStatic);
        stream->writeBool(mCollideable);
        if (stream->writeBool(getScale() != Point3F(1.0f, 1.0f, 1.0f))) {
            stream->writePoint3F(getScale());
        }
    }
    if (stream->writeBool(mask & RotateFlagMask)) {
        stream->writeBool(mRotate);
    }
    // Stays -1 when there is no connection, no collision object or no such change, and then only a
    // false flag is sent.
    const S32 ghost = connection && mCollisionObject && (mask & CollisionMask)
                          ? connection->getGhostIndex(mCollisionObject)
                          : -1;
    if (stream->writeBool(ghost >= 0)) {
        stream->writeUnsigned(U32(ghost), GhostIndexBits);
    }
    // A rotating item sends no heading, since its drawing makes the turn from the clock.
    if (stream->writeBool((mask & RotationMask) && !mRotate)) {
        const F32 heading = std::atan2(getTransform()(0, 1), getTransform()(1, 1));
        // Sign and size travel apart: a heading of -0.5 is sent as true and 0.5, and the reader
        // negates it again.
        stream->writeBool(heading < 0.0f);
        stream->write(F32(std::fabs(heading)));
    }
    if (stream->writeBool(mask & PositionMask)) {
        stream->writePoint3F(getPosition());
        // The rest flag doubles as the switch for the velocity: a resting item sends none and the
        // reader sets it to zero.
        if (!stream->writeBool(mAtRest)) {
            stream->writePoint3F(mVelocity);
        }
        stream->writeBool(!(mask & NoWarpMask));
    }
    return result;
}

void Item::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        mStatic = stream->readBool();
        mCollideable = stream->readBool();
        Point3F scale(1.0f, 1.0f, 1.0f);
        if (stream->readBool()) {
            stream->readPoint3F(&scale);
        }
        setScale(scale);
    }
    if (stream->readBool()) {
        mRotate = stream->readBool();
    }
    if (stream->readBool()) {
        const U32 index = stream->readUnsigned(GhostIndexBits);
        ShapeBase* object =
            connection ? dynamic_cast<ShapeBase*>(connection->clientGhostAt(S32(index))) : nullptr;
        if (object) {
            setCollisionTimeout(object);
        }
    }
    // Works on a copy, so heading and position are gathered first and reach the object in one
    // setTransform call.
    Matrix44F transform = getTransform();
    if (stream->readBool()) {
        const bool negative = stream->readBool();
        F32 angle = 0.0f;
        stream->read(&angle);
        Point3F position;
        // eulerToMatrix is given only the angles, so the position is saved before it and put back
        // after.
        transform.getColumn(3, position);
        MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, negative ? -angle : angle), transform);
        transform.setColumn(3, position);
    }
    // Without a new position the heading still has to be applied, and a running warp goes on
    // undisturbed.
    if (!stream->readBool()) {
        Parent::setTransform(transform);
        return;
    }
    Point3F position;
    stream->readPoint3F(&position);
    // Taken before the velocity is overwritten, because spreadCorrection() needs the speeds from
    // before and after the update.
    const F32 oldSpeed = mVelocity.length();
    mAtRest = stream->readBool();
    mVelocity = Point3F(0.0f, 0.0f, 0.0f);
    if (!mAtRest) {
        stream->readPoint3F(&mVelocity);
    }
    const bool warp = stream->readBool();
    if (stream->hasError()) {
        return;
    }
    if (warp && isProperlyAdded()) {
        if (spreadCorrection(position, oldSpeed, transform)) {
            return;
        }
    } else {
        // A jump drops any warp in progress and the blend offset, or later ticks would push the
        // item off the new position.
        mDelta.warpTicks = 0;
        mDelta.positionVector.set(0.0f, 0.0f, 0.0f);
        mDelta.blend = 0.0f;
    }
    mDelta.position = position;
    transform.setColumn(3, position);
    Parent::setTransform(transform);
}

// A correction spread over a few ticks when it is long for the speed; otherwise the item
// jumps, keeping the blend's offset in proportion. True when spread.
bool Item::spreadCorrection(const Point3F& position, F32 oldSpeed, Matrix44F& transform) {
    mDelta.warpOffset = position - mDelta.position;
    // Half the sum of both speeds times a 0.032 s tick is the distance normally covered in one
    // tick. With both speeds at 10 that is 0.32, so a correction of 0.96 takes 3 ticks; an item
    // that hardly moves gets the maximum instead.
    const F32 speedSum = (mVelocity.length() + oldSpeed) * 0.016f;
    const F32 distance = mDelta.warpOffset.length();
    const F32 ticks = speedSum > 0.00001f ? distance / speedSum : F32(smMaxWarpTicks);
    if (ticks > smMinWarpTicks) {
        S32 count = S32(std::floor(ticks + 0.5f));
        count = count < 1 ? 1 : (count > smMaxWarpTicks ? smMaxWarpTicks : count);
        mDelta.warpTicks = count;
        mDelta.warpOffset = mDelta.warpOffset * (1.0f / F32(count));
        // The transform still holds the old position here, so only the heading changes now; tick()
        // adds warpOffset once per tick.
        Parent::setTransform(transform);
        return true;
    }
    mDelta.warpTicks = 0;
    const Point3F shown = mDelta.position + mDelta.positionVector * mDelta.blend;
    const F32 apart = (shown - mDelta.position).length();
    if (apart > 0.0f) {
        // The factor equals one over the blend, so the drawn point does not move at this moment.
        // On one axis, position 10, vector -2 and blend 0.5 show 9; a new position of 12 gives
        // vector -6, and 12 - 3 is 9 again.
        mDelta.positionVector = (shown - position) * (mDelta.positionVector.length() / apart);
    }
    return false;
}

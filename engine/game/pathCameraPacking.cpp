// PathCamera: the ghost update carrying the state, position, target and knot window.
#include "game/pathCamera.h"

#include "core/bitStream.h"
#include "core/vector.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

#include <memory>

namespace {

// Writes the camera's state, position, target and knots for its ghosts and reads them back. A flag
// precedes each group, and both sides must keep the same order and bit widths, since the stream
// carries no field names. The window is sent whole whenever WindowMask is set, so a receiver needs
// no earlier update to rebuild it. The reader swaps in a new window only after all its knots have
// arrived without error.
constexpr U32 TypeBits = 2;

// Copies the raw 32 bits, so the value arrives without rounding.
void pathCameraPackingWriteF32(BitStream* stream, F32 value) {
    stream->writeBits(32, &value);
}

F32 pathCameraPackingReadF32(BitStream* stream) {
    F32 value = 0.0f;
    stream->readBits(32, &value);
    return value;
}

// The order must match readKnot. A knot takes 8 x 32 + 2 + 1 = 259 bits, so a full window of 20
// needs 5180 bits, about 648 bytes.
void writeKnot(BitStream* stream, const CameraSpline::Knot& knot) {
    pathCameraPackingWriteF32(stream, knot.position.x);
    pathCameraPackingWriteF32(stream, knot.position.y);
    pathCameraPackingWriteF32(stream, knot.position.z);
    pathCameraPackingWriteF32(stream, knot.rotation.x);
    pathCameraPackingWriteF32(stream, knot.rotation.y);
    pathCameraPackingWriteF32(stream, knot.rotation.z);
    pathCameraPackingWriteF32(stream, knot.rotation.w);
    pathCameraPackingWriteF32(stream, knot.speed);
    stream->writeUnsigned(U32(knot.type), TypeBits);
    stream->writeUnsigned(U32(knot.path), 1);
}

// Returned as a unique_ptr so that knots already read are freed if the window is refused.
std::unique_ptr<CameraSpline::Knot> readKnot(BitStream* stream) {
    auto knot = std::make_unique<CameraSpline::Knot>();
    knot->position.x = pathCameraPackingReadF32(stream);
    knot->position.y = pathCameraPackingReadF32(stream);
    knot->position.z = pathCameraPackingReadF32(stream);
    knot->rotation.x = pathCameraPackingReadF32(stream);
    knot->rotation.y = pathCameraPackingReadF32(stream);
    knot->rotation.z = pathCameraPackingReadF32(stream);
    knot->rotation.w = pathCameraPackingReadF32(stream);
    knot->speed = pathCameraPackingReadF32(stream);
    knot->type = S32(stream->readUnsigned(TypeBits));
    knot->path = S32(stream->readUnsigned(1));
    return knot;
}

} // namespace

U32 PathCamera::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const bool changed = (mask & WindowMask) != 0;
    // writeBool returns the value it wrote, so the flag in the stream and the branch taken here
    // agree.
    if (stream->writeBool(changed)) {
        stream->writeUnsigned(U32(mState), StateBits);
    }
    if (stream->writeBool(changed)) {
        pathCameraPackingWriteF32(stream, mPosition);
    }
    // The second flag is written only when the first is true. A change without a target sends 1
    // then 0, and no change sends a single 0.
    if (stream->writeBool(changed) && stream->writeBool(mTargetSet)) {
        pathCameraPackingWriteF32(stream, mTarget);
    }
    if (stream->writeBool(changed)) {
        // The base may be negative after pushFront. All 32 bits are sent, so -1 survives the trip
        // through unsigned.
        stream->writeUnsigned(U32(mKnotBase), 32);
        stream->writeUnsigned(U32(mKnotCount), 32);
        for (S32 i = 0; i < mKnotCount; ++i) {
            writeKnot(stream, *mSpline.knotAt(i));
        }
    }
    const bool controlled = connection && getControllingClient() &&
                            static_cast<NetConnection*>(getControllingClient()) == connection;
    // Tells the receiver that its own client controls this camera, except in the initial update.
    stream->writeBool(controlled && !(mask & InitialUpdateMask));
    return retry;
}

// The window is read whole before anything changes; a count outside 1..20 is refused.
bool PathCamera::unpackWindow(BitStream* stream) {
    const S32 base = S32(stream->readUnsigned(32));
    const U32 count = stream->readUnsigned(32);
    // Tested before the loop, so a bad count cannot drive up to four billion reads.
    if (count < 1 || count > U32(MaxKnots)) {
        NetConnection::setPacketError("PathCamera::unpackUpdate: bad knot count %u", count);
        return false;
    }
    Vector<std::unique_ptr<CameraSpline::Knot>> knots;
    for (U32 i = 0; i < count; ++i) {
        knots.pushBack(readKnot(stream));
    }
    // Checked once after all knots; on failure the old window is still in place.
    if (stream->hasError()) {
        return false;
    }
    mSpline.clear();
    for (auto& knot : knots) {
        // release passes ownership of the knot from the vector to the spline.
        mSpline.append(knot.release());
    }
    mKnotBase = base;
    mKnotCount = S32(count);
    return true;
}

void PathCamera::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // A refused earlier part leaves the rest of the update unread.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        mState = S32(stream->readUnsigned(StateBits));
    }
    if (stream->readBool()) {
        mPosition = pathCameraPackingReadF32(stream);
        // Drawing holds at the received position until the next tick, instead of blending from a
        // stale one.
        mTickPosition = mPosition;
        mPositionStep = 0.0f;
    }
    if (stream->readBool()) {
        // Read only if the group was sent; otherwise the present target stands.
        mTargetSet = stream->readBool();
        if (mTargetSet) {
            mTarget = pathCameraPackingReadF32(stream);
        }
    }
    // A refused window ends the update here, though the state, position and target read above have
    // already been applied.
    if (stream->readBool() && !unpackWindow(stream)) {
        return;
    }
    // The control flag is not used, but it must be consumed to leave the stream at the right bit
    // for whatever follows.
    stream->readBool();
}

// Camera: the ghost update and the control state its controlling client receives.
#include "game/camera.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

namespace {

// Sends camera state to clients by two routes. Ghost updates carry the position and two rotation
// angles, while the control state adds the mode and the orbit settings for the client in control.
// The stream holds no field names, so each reader must take the fields in the order and widths its
// writer used, starting with the parent's part. Both readers clear the position and rotation steps
// once the new state is in place.
constexpr F32 OrbitPointScale = 0.01f;

// Sends the raw 32 bits, so the value arrives exactly, without the rounding of a packed point.
void cameraPackingWriteF32(BitStream* stream, F32 value) {
    stream->writeBits(32, &value);
}

F32 cameraPackingReadF32(BitStream* stream) {
    F32 value = 0.0f;
    stream->readBits(32, &value);
    return value;
}

} // namespace

// The controlling client keeps its own state from the control channel; others get the
// position and rotation whenever they change.
U32 Camera::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const bool controlled = connection && getControllingClient() &&
                            static_cast<NetConnection*>(getControllingClient()) == connection;
    // An initial update writes false here even for the controlling client, so that it can still
    // receive a starting position.
    if (stream->writeBool(controlled && !(mask & InitialUpdateMask))) {
        return retry;
    }
    if (stream->writeBool((mask & MoveMask) != 0)) {
        const Point3F position = getPosition();
        cameraPackingWriteF32(stream, position.x);
        cameraPackingWriteF32(stream, position.y);
        cameraPackingWriteF32(stream, position.z);
        cameraPackingWriteF32(stream, mRotation.x);
        cameraPackingWriteF32(stream, mRotation.z);
    }
    return retry;
}

void Camera::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // A refused earlier part leaves the rest of the update unread.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // The short circuit matters: when the first flag is true the writer stopped there, so the
    // second flag must not be read.
    if (stream->readBool() || !stream->readBool()) {
        return;
    }
    Point3F position;
    Point3F rotation;
    position.x = cameraPackingReadF32(stream);
    position.y = cameraPackingReadF32(stream);
    position.z = cameraPackingReadF32(stream);
    rotation.x = cameraPackingReadF32(stream);
    rotation.z = cameraPackingReadF32(stream);
    // The values are held in locals until all five are read, so a stream error leaves the camera
    // where it was.
    if (stream->hasError()) {
        return;
    }
    setPosition(position, rotation);
    mTickPosition = position;
    mTickRotation = rotation;
    mPositionStep = Point3F();
    mRotationStep = Point3F();
}

void Camera::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    cameraPackingWriteF32(stream, mRotation.x);
    cameraPackingWriteF32(stream, mRotation.z);
    // Mode and orbit point are copied because the fallback below changes only what is sent; this
    // camera goes on orbiting its object.
    S32 mode = mMode;
    Point3F orbitPoint = mOrbitPoint;
    S32 ghostIndex = -1;
    GameBase* orbit = mOrbitObject.getObject();
    if (mode == OrbitObjectMode) {
        // A missing object, a missing connection and an object without a ghost index all end as a
        // point orbit. With no object, the stored orbit point is sent.
        ghostIndex = orbit && connection ? connection->getGhostIndex(orbit) : -1;
        if (ghostIndex < 0) {
            // The client cannot name the object: it orbits where the object is now.
            if (orbit) {
                orbitPoint = orbit->getWorldBox().center();
            }
            mode = OrbitPointMode;
        }
    }
    // Three bits hold 0 to 7, which covers modes 2 to 4. The mask drops higher bits, so a mode of
    // 10 would arrive as 2.
    stream->writeUnsigned(U32(mode) & ((1u << ModeBits) - 1), ModeBits);
    if (mode != OrbitObjectMode && mode != OrbitPointMode) {
        const Point3F position = getPosition();
        // The reader sets the same origin at the matching place, right after it has read the
        // position, so both ends agree on it for what follows.
        stream->setPackOrigin(position);
        cameraPackingWriteF32(stream, position.x);
        cameraPackingWriteF32(stream, position.y);
        cameraPackingWriteF32(stream, position.z);
        return;
    }
    cameraPackingWriteF32(stream, mMinOrbitDist);
    cameraPackingWriteF32(stream, mMaxOrbitDist);
    cameraPackingWriteF32(stream, mCurOrbitDist);
    if (mode == OrbitObjectMode) {
        stream->writeBool(mLocked != 0);
        stream->writeUnsigned(U32(ghostIndex), NetConnection::GhostIndexBits);
    } else {
        stream->writePackedPoint(orbitPoint, OrbitPointScale);
    }
}

// A named ghost must be a game object; anything else is a packet error.
void Camera::readOrbitControl(GameConnection* connection, BitStream* stream, S32 mode,
                              GameBase*& orbit) {
    mMinOrbitDist = cameraPackingReadF32(stream);
    mMaxOrbitDist = cameraPackingReadF32(stream);
    mCurOrbitDist = cameraPackingReadF32(stream);
    // A point orbit carries no locked flag, so this branch must leave before that bit is read.
    if (mode == OrbitPointMode) {
        stream->readPackedPoint(mOrbitPoint, OrbitPointScale);
        return;
    }
    mLocked = stream->readBool() ? 1 : 0;
    const S32 index = S32(stream->readUnsigned(NetConnection::GhostIndexBits));
    NetObject* ghost = connection ? connection->clientGhostAt(index) : nullptr;
    orbit = dynamic_cast<GameBase*>(ghost);
    // An index with no ghost behind it is not an error: orbit is then null and the mode stays as
    // sent.
    if (ghost && !orbit) {
        NetConnection::setPacketError("Camera::readControlState: ghost %d is not a game object",
                                      index);
    }
}

void Camera::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    Point3F rotation;
    rotation.x = cameraPackingReadF32(stream);
    rotation.z = cameraPackingReadF32(stream);
    const S32 mode = S32(stream->readUnsigned(ModeBits));
    // Only an object orbit sends the flag, so it is cleared first for the other modes.
    mLocked = 0;
    GameBase* orbit = nullptr;
    if (mode == OrbitObjectMode || mode == OrbitPointMode) {
        readOrbitControl(connection, stream, mode, orbit);
        // Orbit modes send no position, so only the rotation is stored and mTickPosition keeps its
        // value.
        mRotation = rotation;
    } else {
        Point3F position;
        position.x = cameraPackingReadF32(stream);
        position.y = cameraPackingReadF32(stream);
        position.z = cameraPackingReadF32(stream);
        stream->setPackOrigin(position);
        setPosition(position, rotation);
        mTickPosition = position;
    }
    mMode = mode;
    // orbit is still null here for flying and for point orbits.
    linkOrbitObject(orbit);
    mTickRotation = Point3F(rotation.x, 0.0f, rotation.z);
    mPositionStep = Point3F();
    mRotationStep = Point3F();
}

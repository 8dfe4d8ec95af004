// AdvancedCamera: the ghost update and the settings its controlling client receives.
#include "game/advancedCamera.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

namespace {

void writeF32(BitStream* stream, F32 value) {
    stream->writeBits(32, &value);
}

F32 readF32(BitStream* stream) {
    F32 value = 0.0f;
    stream->readBits(32, &value);
    return value;
}

void writePoint(BitStream* stream, const Point3F& p) {
    writeF32(stream, p.x);
    writeF32(stream, p.y);
    writeF32(stream, p.z);
}

Point3F readPoint(BitStream* stream) {
    Point3F p;
    p.x = readF32(stream);
    p.y = readF32(stream);
    p.z = readF32(stream);
    return p;
}

void writeGhost(GameConnection* connection, BitStream* stream, GameBase* object) {
    const S32 index = object && connection ? connection->getGhostIndex(object) : -1;
    if (stream->writeBool(index >= 0)) {
        stream->writeUnsigned(U32(index), NetConnection::GhostIndexBits);
    }
}

// A named ghost must be a game object; anything else is a packet error.
bool readGhost(GameConnection* connection, BitStream* stream, GameBase*& out) {
    out = nullptr;
    if (!stream->readBool()) {
        return true;
    }
    const S32 index = S32(stream->readUnsigned(NetConnection::GhostIndexBits));
    NetObject* ghost = connection ? connection->clientGhostAt(index) : nullptr;
    out = dynamic_cast<GameBase*>(ghost);
    if (ghost && !out) {
        NetConnection::setPacketError(
            "AdvancedCamera::readControlState: ghost %d is not a game object", index);
        return false;
    }
    return true;
}

} // namespace

U32 AdvancedCamera::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const bool controlled = connection && getControllingClient() &&
                            static_cast<NetConnection*>(getControllingClient()) == connection;
    if (stream->writeBool(controlled && !(mask & InitialUpdateMask))) {
        return retry;
    }
    if (stream->writeBool((mask & PositionMask) != 0)) {
        writePoint(stream, SceneObject::getPosition());
    }
    return retry;
}

// The client places the camera itself every frame: the position is read and not used.
void AdvancedCamera::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // A refused earlier part leaves the rest of the update unread.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (stream->readBool()) {
        return;
    }
    if (stream->readBool()) {
        readPoint(stream);
    }
}

void AdvancedCamera::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    const Point3F position = SceneObject::getPosition();
    stream->setPackOrigin(position);
    writePoint(stream, position);
    writePoint(stream, mStaticPosition);
    writePoint(stream, mLookAtOffset);
    writePoint(stream, mThirdPersonOffset);
    writePoint(stream, mGodViewOffset);
    writePoint(stream, mOrbitOffset);
    writeF32(stream, mOrbitMinZoom);
    writeF32(stream, mOrbitMaxZoom);
    writeF32(stream, mOrbitMinDeclination);
    writeF32(stream, mOrbitMaxDeclination);
    stream->writeUnsigned(U32(mMode) & ((1u << ModeBits) - 1), ModeBits);
    stream->writeBool(mFollowTerrain != 0);
    stream->writeBool(mVerticalFreedom != 0);
    writeGhost(connection, stream, mPlayer.getObject());
    writeGhost(connection, stream, mTarget.getObject());
}

void AdvancedCamera::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    stream->setPackOrigin(readPoint(stream));
    mStaticPosition = readPoint(stream);
    mLookAtOffset = readPoint(stream);
    mThirdPersonOffset = readPoint(stream);
    mGodViewOffset = readPoint(stream);
    mOrbitOffset = readPoint(stream);
    mOrbitMinZoom = readF32(stream);
    mOrbitMaxZoom = readF32(stream);
    mOrbitMinDeclination = readF32(stream);
    mOrbitMaxDeclination = readF32(stream);
    mMode = S32(stream->readUnsigned(ModeBits));
    mFollowTerrain = stream->readBool() ? 1 : 0;
    mVerticalFreedom = stream->readBool() ? 1 : 0;
    readControlObjects(connection, stream);
}

void AdvancedCamera::readControlObjects(GameConnection* connection, BitStream* stream) {
    GameBase* player = nullptr;
    GameBase* target = nullptr;
    if (!readGhost(connection, stream, player) || !readGhost(connection, stream, target)) {
        return;
    }
    setPlayerObject(player);
    setTargetObject(target);
}

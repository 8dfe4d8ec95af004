// AdvancedCamera: the ghost update and the settings its controlling client receives.
#include "game/advancedCamera.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "sim/netConnection.h"

namespace {

// Carries the camera over the network in two forms: a small ghost update for clients in general,
// and the full settings for the client that controls the camera. The stream holds no field names,
// so each reader must take the same fields in the same order and width as its writer. Player and
// target travel as ghost indices, one presence bit and then the index, through writeGhost and
// readGhost. An object without a ghost on that connection is sent as absent.
void writeGhost(GameConnection* connection, BitStream* stream, GameBase* object) {
    const S32 index = object && connection ? connection->getGhostIndex(object) : -1;
    if (stream->writeBool(index >= 0)) {
        stream->writeUnsigned(U32(index), NetConnection::GhostIndexBits);
    }
}

// A named ghost must be a game object; anything else is a packet error.
bool readGhost(GameConnection* connection, BitStream* stream, GameBase*& out) {
    // Cleared first, so that an absent ghost and a failed read both leave null with the caller.
    out = nullptr;
    if (!stream->readBool()) {
        return true;
    }
    const S32 index = S32(stream->readUnsigned(NetConnection::GhostIndexBits));
    NetObject* ghost = connection ? connection->clientGhostAt(index) : nullptr;
    out = dynamic_cast<GameBase*>(ghost);
    // An index with no ghost behind it is no error: out stays null and the read succeeds. Only a
    // ghost of the wrong class is refused.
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
    // A set bit ends the update here, because the controlling client gets the position from
    // writeControlState. The initial update takes the longer path even for that client.
    if (stream->writeBool(controlled && !(mask & InitialUpdateMask))) {
        return retry;
    }
    if (stream->writeBool((mask & PositionMask) != 0)) {
        stream->writePoint3F(SceneObject::getPosition());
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
        Point3F unused;
        // The read still has to happen, as it moves the stream past the point to whatever was
        // written next.
        stream->readPoint3F(&unused);
    }
}

void AdvancedCamera::writeControlState(GameConnection* connection, BitStream* stream) {
    Parent::writeControlState(connection, stream);
    const Point3F position = SceneObject::getPosition();
    // readControlState sets the same origin at the same step, so data packed relative to it later
    // decodes alike on both sides.
    stream->setPackOrigin(position);
    stream->writePoint3F(position);
    stream->writePoint3F(mStaticPosition);
    stream->writePoint3F(mLookAtOffset);
    stream->writePoint3F(mThirdPersonOffset);
    stream->writePoint3F(mGodViewOffset);
    stream->writePoint3F(mOrbitOffset);
    stream->write(mOrbitMinZoom);
    stream->write(mOrbitMaxZoom);
    stream->write(mOrbitMinDeclination);
    stream->write(mOrbitMaxDeclination);
    // The mask keeps the low ModeBits bits, so the value fits the width it is written in; with 3
    // bits, for example, the mask would be 7.
    stream->writeUnsigned(U32(mMode) & ((1u << ModeBits) - 1), ModeBits);
    stream->writeBool(mFollowTerrain != 0);
    stream->writeBool(mVerticalFreedom != 0);
    writeGhost(connection, stream, mPlayer.getObject());
    writeGhost(connection, stream, mTarget.getObject());
}

void AdvancedCamera::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    Point3F origin;
    // The camera's position serves only as the pack origin here; it is not stored in the camera.
    stream->readPoint3F(&origin);
    stream->setPackOrigin(origin);
    stream->readPoint3F(&mStaticPosition);
    stream->readPoint3F(&mLookAtOffset);
    stream->readPoint3F(&mThirdPersonOffset);
    stream->readPoint3F(&mGodViewOffset);
    stream->readPoint3F(&mOrbitOffset);
    stream->read(&mOrbitMinZoom);
    stream->read(&mOrbitMaxZoom);
    stream->read(&mOrbitMinDeclination);
    stream->read(&mOrbitMaxDeclination);
    mMode = S32(stream->readUnsigned(ModeBits));
    mFollowTerrain = stream->readBool() ? 1 : 0;
    mVerticalFreedom = stream->readBool() ? 1 : 0;
    readControlObjects(connection, stream);
}

void AdvancedCamera::readControlObjects(GameConnection* connection, BitStream* stream) {
    GameBase* player = nullptr;
    GameBase* target = nullptr;
    // Both ghosts are read into locals before either is applied, so an error in the second leaves
    // player and target as they were. An absent ghost is no error and clears its setting below.
    if (!readGhost(connection, stream, player) || !readGhost(connection, stream, target)) {
        return;
    }
    setPlayerObject(player);
    setTargetObject(target);
}

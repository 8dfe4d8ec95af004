// GameConnection: the game data at the head of every packet, in both directions, and what
// a packet's verdict does to it. Both directions frame the whole packet alike: no pack
// origin and an empty string history, shared with the base sections that follow.
#include "game/gameConnection.h"

#include "console/simEvent.h"
#include "core/bitStream.h"

namespace {

constexpr U32 ChecksumBits = 32;
constexpr U32 FovBits = 8;
constexpr U32 FlashBits = 7;
constexpr S32 MinFov = 1;
constexpr S32 MaxFov = 179;
// The white-out travels divided by this, to fit a unit float.
constexpr F32 WhiteOutScale = 1.5f;

U32 clampedFov(F32 fov) {
    const S32 degrees = fov > F32(MaxFov) ? MaxFov : (fov < F32(MinFov) ? MinFov : S32(fov));
    return U32(degrees);
}

} // namespace

void GameConnection::writePacket(BitStream& stream, PacketNotify* notify) {
    char stringHistory[BitStream::StringHistorySize] = "";
    stream.clearPackOrigin();
    stream.setStringHistory(stringHistory);
    if (isConnectionToServer()) {
        writeClientPacketData(stream);
    } else {
        writeServerPacketData(stream, static_cast<GamePacketNotify*>(notify));
    }
    Parent::writePacket(stream, notify);
    stream.clearPackOrigin();
    stream.setStringHistory(nullptr);
}

void GameConnection::readPacket(BitStream& stream) {
    char stringHistory[BitStream::StringHistorySize] = "";
    stream.clearPackOrigin();
    stream.setStringHistory(stringHistory);
    if (isConnectionToServer()) {
        readServerPacketData(stream);
    } else {
        readClientPacketData(stream);
    }
    if (!getPacketError()[0] && !stream.hasError()) {
        Parent::readPacket(stream);
    }
    stream.clearPackOrigin();
    stream.setStringHistory(nullptr);
}

// ---- Client to server ---------------------------------------------------------------------

// Without a control object the checksum is 0.
void GameConnection::writeClientPacketData(BitStream& stream) {
    stream.writeBool(mCameraPos == 0.0f);
    stream.writeUnsigned(0, ChecksumBits);
    writeMoveBlock(stream);
    if (stream.writeBool(mFovDirty)) {
        stream.writeUnsigned(clampedFov(mLastFov), FovBits);
        mFovDirty = false;
    }
}

// A field of view has no object to take it while there is no control object.
void GameConnection::readClientPacketData(BitStream& stream) {
    mCameraPos = stream.readBool() ? 0.0f : 1.0f;
    mClientChecksum = stream.readUnsigned(ChecksumBits);
    readMoveBlock(stream);
    if (stream.readBool()) {
        stream.readUnsigned(FovBits);
    }
}

// ---- Server to client ---------------------------------------------------------------------

// No control object, no camera object: each section is its single clear flag.
void GameConnection::writeServerPacketData(BitStream& stream, GamePacketNotify* notify) {
    writeMoveAck(stream);
    stream.writeBool(false);
    stream.writeBool(false);
    stream.writeBool(false);
    notify->cameraFov = -1;
    if (stream.writeBool(mFovDirty)) {
        const U32 fov = clampedFov(mLastFov);
        stream.writeUnsigned(fov, FovBits);
        notify->cameraFov = S32(fov);
        mFovDirty = false;
    }
}

// A control or camera ghost names a ghost index, and no ghost exists on this side yet.
void GameConnection::readServerPacketData(BitStream& stream) {
    readMoveAck(stream);
    mDamageFlash = 0.0f;
    mWhiteOut = 0.0f;
    if (stream.readBool()) {
        if (stream.readBool()) {
            mDamageFlash = stream.readUnitFloat(FlashBits);
        }
        if (stream.readBool()) {
            mWhiteOut = stream.readUnitFloat(FlashBits) * WhiteOutScale;
        }
    }
    if (stream.readBool() || stream.readBool()) {
        setPacketError("GameConnection::readPacket: a control or camera ghost, but no ghost "
                       "exists");
        return;
    }
    if (stream.readBool()) {
        stream.readUnsigned(FovBits);
    }
}

// ---- Verdicts -----------------------------------------------------------------------------

void GameConnection::packetReceived(PacketNotify* notify) {
    mLastPacketTimeMs = Sim::currentTime();
    Parent::packetReceived(notify);
}

void GameConnection::packetDropped(PacketNotify* notify) {
    if (static_cast<GamePacketNotify*>(notify)->cameraFov != -1) {
        mFovDirty = true;
    }
    Parent::packetDropped(notify);
}

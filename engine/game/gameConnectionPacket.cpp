// GameConnection: the game data at the head of every packet, in both directions, and what
// a packet's verdict does to it. Both directions frame the whole packet alike: no pack
// origin and an empty string history, shared with the base sections that follow.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/cameraZoom.h"
#include "game/player.h"
#include "game/tickList.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

namespace {

constexpr U32 ChecksumBits = 32;
constexpr U32 FovBits = 8;
constexpr U32 FlashBits = 7;
constexpr S32 GameConnectionPacketMinFov = 1;
constexpr S32 GameConnectionPacketMaxFov = 179;
// The white-out travels divided by this, to fit a unit float.
constexpr F32 WhiteOutScale = 1.5f;

U32 clampedFov(F32 fov) {
    const S32 degrees =
        fov > F32(GameConnectionPacketMaxFov)
            ? GameConnectionPacketMaxFov
            : (fov < F32(GameConnectionPacketMinFov) ? GameConnectionPacketMinFov : S32(fov));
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

// The scripts called while the packet is read may delete the connection: the rest of the
// packet is then left unread.
void GameConnection::readPacket(BitStream& stream) {
    char stringHistory[BitStream::StringHistorySize] = "";
    stream.clearPackOrigin();
    stream.setStringHistory(stringHistory);
    SimObjectPtr<GameConnection> guard(this);
    if (isConnectionToServer()) {
        readServerPacketData(stream);
    } else {
        readClientPacketData(stream);
    }
    if (!guard.isNull() && !getPacketError()[0] && !stream.hasError()) {
        Parent::readPacket(stream);
    }
    stream.clearPackOrigin();
    stream.setStringHistory(nullptr);
}

// ---- Client to server ---------------------------------------------------------------------

// The checksum is taken at the exact tick state; the object is then shown blended again.
U32 GameConnection::controlStateChecksum() {
    ShapeBase* control = getControlObject();
    if (!control) {
        return 0;
    }
    control->blendTicks(0.0f);
    const U32 checksum = control->getControlStateChecksum(this);
    control->blendTicks(F32(TickList::client().lastDeltaMs()) / F32(TickList::TickMs));
    return checksum;
}

void GameConnection::writeClientPacketData(BitStream& stream) {
    stream.writeBool(mCameraPos == 0.0f);
    U32 checksum = controlStateChecksum();
    const U32 now = getAccumulatedTimeMs();
    if (isRecording() && now - mLastForcedChecksumTimeMs > ForcedChecksumPeriodMs) {
        checksum = 0;
        mLastForcedChecksumTimeMs = now;
    }
    stream.writeUnsigned(checksum, ChecksumBits);
    writeMoveBlock(stream);
    if (stream.writeBool(mFovDirty)) {
        stream.writeUnsigned(clampedFov(mLastFov), FovBits);
        mFovDirty = false;
    }
}

// A field of view the camera took as sent is not echoed back.
void GameConnection::readClientPacketData(BitStream& stream) {
    mCameraPos = stream.readBool() ? 0.0f : 1.0f;
    mClientChecksum = stream.readUnsigned(ChecksumBits);
    readMoveBlock(stream);
    if (stream.readBool()) {
        takePeerFov(F32(clampedFov(F32(stream.readUnsigned(FovBits)))));
    }
}

void GameConnection::takePeerFov(F32 fov) {
    F32 taken = 0.0f;
    if (setControlCameraFov(fov) && getControlCameraFov(&taken) && taken == fov) {
        mFovDirty = false;
    }
}

// ---- Server to client ---------------------------------------------------------------------

void GameConnection::writeScreenEffects(BitStream& stream, ShapeBase* control) {
    const F32 flash = control ? control->getDamageFlash() : 0.0f;
    const F32 whiteOut = control ? control->getWhiteOut() : 0.0f;
    if (!stream.writeBool(flash != 0.0f || whiteOut != 0.0f)) {
        return;
    }
    if (stream.writeBool(flash != 0.0f)) {
        stream.writeUnitFloat(flash, FlashBits);
    }
    if (stream.writeBool(whiteOut != 0.0f)) {
        stream.writeUnitFloat(whiteOut / WhiteOutScale, FlashBits);
    }
}

// A ghost-always object sent in this ghosting session exists on the client only once the
// client has loaded them all; until then it is named as having no ghost.
S32 GameConnection::loadedGhostIndex(NetObject* object) {
    const GhostInfo* record = object ? findGhostRecord(object) : nullptr;
    if (record && (record->flags & GhostInfo::GhostAlwaysPending)) {
        return -1;
    }
    return object ? getGhostIndex(object) : -1;
}

// A client whose checksum differs gets the whole control state; otherwise only the
// position, which then is the origin of the packet's packed positions. A client reports 0
// without a control object, so a newly assigned object goes whole until a packet carrying
// it is delivered, whatever its checksum.
void GameConnection::writeControlData(BitStream& stream, ShapeBase* control,
                                      GamePacketNotify* notify) {
    const S32 index = loadedGhostIndex(control);
    if (!stream.writeBool(index != -1)) {
        return;
    }
    const bool whole =
        !mControlStateDelivered || control->getControlStateChecksum(this) != mClientChecksum;
    if (stream.writeBool(whole)) {
        notify->controlState = true;
        notify->controlAssignment = mControlAssignment;
        stream.writeUnsigned(U32(index), GhostIndexBits);
        control->writeControlState(this, &stream);
        Player* player = getPlayerObject();
        const S32 playerIndex = loadedGhostIndex(player);
        if (stream.writeBool(playerIndex != -1)) {
            stream.writeUnsigned(U32(playerIndex), GhostIndexBits);
        }
        return;
    }
    const Point3F position = control->getPosition();
    stream.write(position.x);
    stream.write(position.y);
    stream.write(position.z);
    stream.setPackOrigin(position);
}

void GameConnection::writeServerPacketData(BitStream& stream, GamePacketNotify* notify) {
    writeMoveAck(stream);
    ShapeBase* control = getControlObject();
    writeScreenEffects(stream, control);
    writeControlData(stream, control, notify);
    ShapeBase* camera = getCameraObject();
    const S32 cameraIndex = camera != control ? loadedGhostIndex(camera) : -1;
    if (stream.writeBool(cameraIndex != -1)) {
        stream.writeUnsigned(U32(cameraIndex), GhostIndexBits);
    }
    notify->cameraFov = -1;
    if (stream.writeBool(mFovDirty)) {
        const U32 fov = clampedFov(mLastFov);
        stream.writeUnsigned(fov, FovBits);
        notify->cameraFov = S32(fov);
        mFovDirty = false;
    }
}

void GameConnection::readScreenEffects(BitStream& stream) {
    mDamageFlash = 0.0f;
    mWhiteOut = 0.0f;
    if (!stream.readBool()) {
        return;
    }
    if (stream.readBool()) {
        mDamageFlash = stream.readUnitFloat(FlashBits);
    }
    if (stream.readBool()) {
        mWhiteOut = stream.readUnitFloat(FlashBits) * WhiteOutScale;
    }
}

// A ghost index naming no ghost of the right class is a packet error.
template <class T> T* GameConnection::readGhostOf(BitStream& stream, const char* what) {
    const S32 index = S32(stream.readUnsigned(GhostIndexBits));
    T* ghost = dynamic_cast<T*>(clientGhostAt(index));
    if (!ghost && !stream.hasError()) {
        char text[128];
        formatBuffer(text, sizeof(text), "GameConnection::readPacket: %s ghost %d is unknown",
                     what, index);
        setPacketError(text);
    }
    return ghost;
}

// The full state restarts prediction from the acknowledged move.
bool GameConnection::readControlData(BitStream& stream) {
    if (!stream.readBool()) {
        return true;
    }
    if (!stream.readBool()) {
        Point3F position;
        stream.read(&position.x);
        stream.read(&position.y);
        stream.read(&position.z);
        stream.setPackOrigin(position);
        return !stream.hasError();
    }
    ShapeBase* control = readGhostOf<ShapeBase>(stream, "control");
    if (!control) {
        return false;
    }
    const bool firstControl = getControlObject() == nullptr;
    mLastClientMove = mLastMoveAck;
    SimObjectPtr<GameConnection> guard(this);
    setControlObject(control);
    if (guard.isNull()) {
        return false;
    }
    control->readControlState(this, &stream);
    if (stream.readBool()) {
        Player* player = readGhostOf<Player>(stream, "player");
        if (!player) {
            return false;
        }
        setPlayerObject(player);
    }
    if (firstControl && !stream.hasError()) {
        Con::executeObjectMethod(this, 1, "initialControlSet");
    }
    return !guard.isNull() && !stream.hasError();
}

void GameConnection::readServerPacketData(BitStream& stream) {
    readMoveAck(stream);
    readScreenEffects(stream);
    if (!readControlData(stream)) {
        return;
    }
    ShapeBase* camera = nullptr;
    if (stream.readBool() && !(camera = readGhostOf<ShapeBase>(stream, "camera"))) {
        return;
    }
    setCameraObject(camera);
    if (stream.readBool()) {
        const F32 fov = F32(clampedFov(F32(stream.readUnsigned(FovBits))));
        takePeerFov(fov);
        CameraZoom::jumpTo(fov);
    }
}

// ---- Verdicts -----------------------------------------------------------------------------

void GameConnection::packetReceived(PacketNotify* notify) {
    mLastPacketTimeMs = Sim::currentTime();
    const GamePacketNotify* game = static_cast<GamePacketNotify*>(notify);
    if (game->controlState && game->controlAssignment == mControlAssignment) {
        mControlStateDelivered = true;
    }
    Parent::packetReceived(notify);
}

void GameConnection::packetDropped(PacketNotify* notify) {
    if (static_cast<GamePacketNotify*>(notify)->cameraFov != -1) {
        mFovDirty = true;
    }
    Parent::packetDropped(notify);
}

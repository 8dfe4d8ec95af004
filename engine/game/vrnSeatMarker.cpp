// VRNSeatMarker: taking and freeing seats on the server, the taken flag in the ghost update,
// and the client's proximity check that shows, moves and hides the seat through script.
#include "game/vrnSeatMarker.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

// Keeps a seat's taken flag on the server and sends it to the ghosts, which use it to decide
// whether to show the seat. The console methods change the flag through takeSeat and freeSeat,
// which mark the seat dirty, and unpackUpdate calls the same two methods on the client. A ghost's
// tick then compares the avatar with the marker at intervals and calls script only when the
// display has to change, with mShown remembering what script was last told.
IMPLEMENT_CO_NETOBJECT(VRNSeatMarker);

F32 VRNSeatMarker::smVisibleDistanceSquared = 5.0f;

VRNSeatMarker::VRNSeatMarker() {
    setNetFlags(NonCacheable);
}

void VRNSeatMarker::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("listeningStation", TypeString, Offset(mListeningStation, VRNSeatMarker),
                       "ListeningStation name for this seat.");
    endFieldGroup("Misc");
}

void VRNSeatMarker::registerGlobals() {
    Parent::registerGlobals();
    Con::bindNativeVariable("$Pref::VRN::SeatMarkerVisibleDistanceSQUARED", TypeF32,
                            &smVisibleDistanceSquared);
}

void VRNSeatMarker::onRemove() {
    // Hides the display before the base class removes the object, while script can still be called
    // on it.
    if (isGhost() && mShown) {
        hideSeat();
    }
    Parent::onRemove();
}

bool VRNSeatMarker::takeSeat() {
    if (mTaken) {
        return false;
    }
    mTaken = true;
    if (isGhost()) {
        leaveWorld();
    } else {
        markDirty(SeatMask);
    }
    return true;
}

void VRNSeatMarker::freeSeat() {
    mTaken = false;
    if (isServerObject()) {
        markDirty(SeatMask);
    }
}

// Looked up only while mAvatar is empty. The result is null without a server connection or when
// the control object is not a Player, and tick then treats the seat as out of reach.
Player* VRNSeatMarker::clientAvatar() {
    if (!mAvatar) {
        GameConnection* server = GameConnection::getConnectionToServer();
        mAvatar = server ? dynamic_cast<Player*>(server->getControlObject()) : nullptr;
    }
    return mAvatar;
}

void VRNSeatMarker::hideSeat() {
    mShown = false;
    Con::executeObjectMethod(this, 1, "hideSeat");
}

void VRNSeatMarker::tick(const MoveCommand*) {
    if (isServerObject() || isEditorActive()) {
        return;
    }
    // The countdown starts at 0, so the first tick checks at once. It is then set to 15, the next
    // 14 ticks return here and the 15th checks again.
    if (--mCheckCountdown > 0) {
        return;
    }
    mCheckCountdown = CheckIntervalTicks;
    const Point3F position = getPosition();
    // A taken seat gets no avatar, which sends it down the same path as an avatar that is too far
    // away and hides it at the next check.
    Player* avatar = mTaken ? nullptr : clientAvatar();
    if (avatar && !avatar->isSitting() &&
        (avatar->getPosition() - position).lengthSquared() < smVisibleDistanceSquared) {
        if (!mShown) {
            mShownPosition = position;
            mShown = true;
            const Con::NumberText id{U32(mServerId)};
            Con::executeObjectMethod(this, 2, "showSeat", id.text);
        } else if (position != mShownPosition) {
            mShownPosition = position;
            char text[64];
            formatBuffer(text, sizeof(text), "%8.3f %8.3f %8.3f", position.x, position.y,
                         position.z);
            Con::executeObjectMethod(this, 2, "moveDisplayedSeat", text);
        }
        return;
    }
    if (mShown) {
        hideSeat();
    }
}

U32 VRNSeatMarker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Written in every update, outside the SeatMask flag, so unpackUpdate has to read it before
    // the flag. showSeat later hands this id to script.
    stream->write(U32(getId()));
    if (stream->writeBool((mask & SeatMask) != 0)) {
        stream->write(U8(mTaken ? 1 : 0));
        stream->writeSizedString(mListeningStation);
    }
    return retry;
}

void VRNSeatMarker::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    U32 id = 0;
    stream->read(&id);
    // Everything is read into locals and checked for errors first, so a short update leaves the
    // id, the taken flag and the station as they were.
    const bool hasSeat = stream->readBool();
    U8 taken = 0;
    char station[BitStream::StringHistorySize] = {};
    if (hasSeat) {
        stream->read(&taken);
        stream->readSizedString(station);
    }
    if (stream->hasError()) {
        NetConnection::setPacketError("VRNSeatMarker::unpackUpdate: short update");
        return;
    }
    mServerId = id;
    if (!hasSeat) {
        return;
    }
    if (taken) {
        takeSeat();
    } else {
        freeSeat();
    }
    mListeningStation = internString(station);
}

ConsoleMethod(VRNSeatMarker, takeSeat, bool, 2, 2, "()") {
    // A ghost's flag follows the server's updates, which call the C++ method directly and so do
    // not meet this refusal.
    if (object->isGhost()) {
        Con::logError("VRNSeatMarker: seats can only be taken on the server");
        return false;
    }
    return object->takeSeat();
}

ConsoleMethod(VRNSeatMarker, freeSeat, void, 2, 2, "()") {
    if (object->isGhost()) {
        Con::logError("VRNSeatMarker: seats can only be free'd on the server");
        return;
    }
    object->freeSeat();
}

ConsoleMethod(VRNSeatMarker, isSeatTaken, bool, 2, 2, "()") {
    return object->isSeatTaken();
}

ConsoleMethod(VRNSeatMarker, isListeningStation, bool, 2, 2, "()") {
    return object->isListeningStation();
}

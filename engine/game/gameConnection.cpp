// GameConnection: the class and its settings, the session texts, establishment, the
// connection events and their script callbacks, and removal.
#include "game/gameConnection.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/log.h"
#include "console/simEvent.h"
#include "game/player.h"
#include "game/shapeBase.h"
#include "game/skuManager.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"
#include "sim/netInterface.h"
#include "sim/taggedStringTable.h"

// Carries a game session from handshake to removal and reports each step to script through
// callbacks on the connection object. The same methods serve both ends: isInitiator or
// isConnectionToServer() picks the client's or the server's branch. On the server, the time-out,
// disconnect and error handlers store a reason in mDisconnectReason, which onRemove later sends to
// the peer and hands to "onDrop". The player object supplies the name for log texts and shows the
// lagging state, and it may be missing at any point.
IMPLEMENT_CONOBJECT(GameConnection);

U8 GameConnection::smFirstPerson = 1;
S32 GameConnection::smLagThresholdMs = 0;
U8 GameConnection::smSpecialFog = 0;

// The control object is released with the connection.
GameConnection::~GameConnection() {
    // The control object refers back to this connection, so that reference is cleared before the
    // connection's memory goes away.
    if (ShapeBase* control = getControlObject()) {
        control->setControllingClient(nullptr);
    }
    // Texts that were never set are null here, so memoryFree has to accept null.
    for (char* text : {mUser, mToken, mTeleportTarget, mAssetSet}) {
        memoryFree(text);
    }
}

void GameConnection::registerFields() {
    SimObject::registerFields();
}

void GameConnection::registerGlobals() {
    // The variables are bound by address: a script assignment changes the static directly, with no
    // setter in between.
    Con::bindNativeVariable("firstPerson", TypeBool, &smFirstPerson);
    Con::bindNativeVariable("Pref::Net::LagThreshold", TypeS32, &smLagThresholdMs);
    Con::bindNativeVariable("specialFog", TypeBool, &smSpecialFog);
}

GameConnection* GameConnection::getConnectionToServer() {
    NetConnection* connection = NetConnection::getConnectionToServer();
    // The class check must come before the cast, since the base class may hold a connection of
    // another kind; callers get null for that and for no connection.
    return connection && connection->isClassGameConnection()
               ? static_cast<GameConnection*>(connection)
               : nullptr;
}

void GameConnection::setPlayerObject(Player* player) {
    mPlayerObject = player;
}

Player* GameConnection::getPlayerObject() const {
    return mPlayerObject.getObject();
}

// Falls back to "" without a player, without a string table, or when the tag has no text, so the
// result can go straight into a %s.
const char* GameConnection::playerNameText() const {
    const Player* player = getPlayerObject();
    const char* name = player && TaggedStringTable::get()
                           ? TaggedStringTable::get()->textOf(player->getNameTag())
                           : nullptr;
    return name ? name : "";
}

// The result points into this connection's own buffer, so the next call on the same connection
// overwrites it.
const char* GameConnection::debugString() {
    const char* base = Parent::debugString();
    if (getPlayerObject()) {
        formatBuffer(mGameDebugText, sizeof(mGameDebugText), "%s-%s", base, playerNameText());
    } else {
        formatBuffer(mGameDebugText, sizeof(mGameDebugText), "%s-(no player)", base);
    }
    return mGameDebugText;
}

void GameConnection::demoPlaybackComplete() {
    const char* argv[] = {"demoPlaybackComplete"};
    // Queued for the current time instead of called directly, so the script runs from the event
    // queue and not inside the playback code that reports the end.
    Sim::queueEvent(Sim::rootGroup(), new SimConsoleEvent(1, argv, false, 0), Sim::currentTime());
}

// ---- Session texts ------------------------------------------------------------------------

void GameConnection::setOwnedText(char*& field, const char* text) {
    memoryFree(field);
    // The field owns its copy, which the next call or the destructor frees; null leaves it unset,
    // and the getters then return "".
    field = text ? stringDuplicate(text, __FILE__, __LINE__) : nullptr;
}

void GameConnection::setDisconnectReason(const char* reason) {
    // At most 255 characters are copied, leaving index 255 for the terminator: a reason of 300
    // characters keeps its first 255, and null becomes "".
    stringCopyN(mDisconnectReason, reason ? reason : "", DisconnectReasonSize - 1);
    mDisconnectReason[DisconnectReasonSize - 1] = '\0';
}

// ---- Establishment ------------------------------------------------------------------------

// The client receives ghosts and sends none; the server's half the other way round.
void GameConnection::onConnectionEstablished(bool isInitiator) {
    allocGhostRecords(!isInitiator);
    allocLocalGhosts(isInitiator);
    setAcceptsEvents(true);
    setStringCacheEnabled(true);
    if (isInitiator) {
        setConnectionFlag(ConnectionToServer, true);
        // Registered before the script callback, so that "onConnectionAccepted" can already find
        // this connection through getConnectionToServer().
        NetConnection::setConnectionToServer(this);
        Con::logInfo("Connection established %d", S32(getId()));
        Con::executeObjectMethod(this, 1, "onConnectionAccepted");
        return;
    }
    if (SimGroup* clients = Sim::clientGroup()) {
        clients->addObject(this);
    }
    // The count includes the method name: 4 stands for "onConnect" plus user, token and SKU text.
    // The connection has joined the client group by then, if there is one.
    Con::executeObjectMethod(this, 4, "onConnect", getUser(), getToken(),
                             SkuManager::skuListText(mSkus));
}

void GameConnection::connectCallback(const char* reason, const char* extra) {
    NetInterface* netInterface = mPendingInterface;
    if (!netInterface) {
        Con::logError("GameConnection::connectCallback: %d has no connect request waiting",
                      S32(getId()));
        return;
    }
    // Cleared before answering, so each waiting request gets one answer; a second call finds null
    // and only logs an error.
    mPendingInterface = nullptr;
    if (!reason || !reason[0]) {
        netInterface->acceptConnection(this);
        return;
    }
    netInterface->rejectConnection(this, reason, extra);
}

// ---- Connection events --------------------------------------------------------------------

void GameConnection::onTimedOut() {
    if (isConnectionToServer()) {
        Con::logInfo("Connection to server timed out");
        Con::executeObjectMethod(this, 1, "onServerConnectionTimedOut");
        return;
    }
    Con::logInfo("Client %d timed out.", S32(getId()));
    Con::executeObjectMethod(this, 1, "onClientConnectionTimedOut");
    // Kept for onRemove, which sends it and passes it to "onDrop".
    setDisconnectReason("TimedOut");
}

void GameConnection::onDisconnect(const char* reason) {
    if (isConnectionToServer()) {
        Con::logInfo("Connection with server lost.");
    } else {
        Con::logInfo("Client %d disconnected.", S32(getId()));
        setDisconnectReason(reason);
    }
    // Both ends raise this callback. A null or empty reason reads "don't know why" here, while the
    // server's stored reason stays "".
    Con::executeObjectMethod(this, 2, "onConnectionDropped",
                             reason && reason[0] ? reason : "don't know why");
}

void GameConnection::connectionError(const char* errorText) {
    if (isConnectionToServer()) {
        Con::logError("Connection error: %s.", errorText);
        Con::executeObjectMethod(this, 2, "onConnectionError", errorText);
    } else {
        Con::logError("Client %d packet error: %s.", S32(getId()), errorText);
        setDisconnectReason("Packet Error.");
    }
    // The reason has to be stored before this, because removal reads it.
    deleteSelf();
}

void GameConnection::onConnectTimedOut() {
    Con::executeObjectMethod(this, 1, "onConnectRequestTimedOut");
}

void GameConnection::onConnectionRejected(const char* reason, const char* extra) {
    Con::logInfo("reason: %s extra: %s", reason, extra);
    Con::executeObjectMethod(this, 3, "onConnectRequestRejected", reason, extra);
}

void GameConnection::handleStartupError(const char* errorText) {
    // Shares the rejection callback but passes one argument, so the script gets no extra text,
    // unlike in onConnectionRejected.
    Con::executeObjectMethod(this, 2, "onConnectRequestRejected", errorText);
}

// Sets the avatar's lagging flag, which stays on until onRestored clears it; the script is told
// even when there is no player.
void GameConnection::onPossiblyTimingOut() {
    if (Player* player = getPlayerObject()) {
        player->setLagging(true);
    } else {
        Con::logWarning("GameConnection::onPossiblyTimingOut with no player object. %s",
                        debugString());
    }
    Con::executeObjectMethod(this, 1,
                             isConnectionToServer() ? "onServerConnectionPossiblyTimingOut"
                                                    : "onClientConnectionPossiblyTimingOut");
}

void GameConnection::onRestored() {
    if (Player* player = getPlayerObject()) {
        player->setLagging(false);
    } else {
        Con::logWarning("GameConnection::onRestored with no player object. %s", debugString());
    }
    Con::executeObjectMethod(this, 1,
                             isConnectionToServer() ? "onServerConnectionRestored"
                                                    : "onClientConnectionRestored");
}

// ---- Removal ------------------------------------------------------------------------------

void GameConnection::onRemove() {
    // A discarded connection skips the disconnect message, the drop log and "onDrop", and goes
    // straight to the parent's removal.
    if (isDiscarded()) {
        Parent::onRemove();
        return;
    }
    if (isNetworkConnection()) {
        // Sent before the parent's removal, with whatever reason was stored last, or "" if none
        // was.
        NetInterface::get()->sendDisconnect(this, mDisconnectReason);
    }
    if (!isConnectionToServer()) {
        const char* name = getObjectName();
        if (Player* player = getPlayerObject()) {
            // The player's id where an address would say nothing.
            Con::logInfo("Player dropped: 0x%08x %5d (%s)", U32(player->getId()),
                         S32(player->getId()), playerNameText());
        } else if (name) {
            Con::logInfo("%s dropped with no playerObject", name);
        } else {
            Con::logInfo("%d dropped with no playerObject", S32(getId()));
        }
        // Raised on the server's side only, after the log line and before Parent::onRemove().
        Con::executeObjectMethod(this, 2, "onDrop", mDisconnectReason);
    }
    // The datablocks waiting to load are members and go with the connection's group.
    mDataBlockLoadList.clear();
    Parent::onRemove();
}

// The dynamic-content orders: their wire form, the server's checks, store and pass-on, the
// client's hand-over to its ghost, and the two ways an order starts.
#include "game/net/dcNetEvent.h"

#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/gameConnection.h"
#include "game/net/dcObject.h"
#include "game/player.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

// Carries download orders between peers and applies them. An order is written with the object's
// ghost index on the connection, and unpack turns that index back into the receiver's own object.
// On the server, process admits the order, stores it in the object's DCObject and queues a client
// event for each client; on a client, process hands it to the ghost's DCObject. Both go through
// target(), which checks the order again, so an unacceptable one has no effect on either side.
IMPLEMENT_CO_CLIENT_TO_SERVER_EVENT(DCNetServerEvent);
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(DCNetClientEvent);

namespace {

constexpr U32 GhostIndexBits = NetConnection::GhostIndexBits;
constexpr U32 OrderWindowMs = 1000;
// The permission whose holders may order any object's content; empty: nobody but the
// object's controlling client.
const char* const OrderPermissionPref = "Pref::Server::DCOrderPermission";

// Null for a null object, for one that is no scene object, and for one whose dynamic content is
// switched off.
DCObject* enabledDCObjectOf(NetObject* object) {
    SceneObject* scene = dynamic_cast<SceneObject*>(object);
    if (!scene || !scene->isDynamicContent()) {
        return nullptr;
    }
    return dynamic_cast<DCObject*>(scene->dcObject());
}

// A file name of an order: empty, or relative below the resource folders.
bool acceptableFileName(const char* fileName) {
    return fileName[0] == '\0' || ResManager::isWritablePath(fileName);
}

// The object's controlling client, or a member whose roles hold the world's permission.
bool mayOrder(NetConnection* connection, NetObject* object) {
    GameConnection* client = dynamic_cast<GameConnection*>(connection);
    if (!client) {
        return false;
    }
    ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
    if (shape && shape->getControllingClient() == client) {
        return true;
    }
    // The permission is read at each order, so a changed setting counts from the next one. Its
    // first character is tested before the roles, so an empty setting admits nobody here.
    const char* permission = Con::getVariableValue(OrderPermissionPref);
    Player* member = client->getPlayerObject();
    return permission[0] && member && member->rolesPermissionCheckNoWarn(permission);
}

// Null counts as empty, and longer text is cut: of 300 characters the first 255 stay. The last
// byte is set explicitly so that a full buffer is still terminated.
void copyText(char (&buffer)[DCNetEvent::MaxTextLength + 1], const char* text) {
    stringCopyN(buffer, text ? text : "", DCNetEvent::MaxTextLength);
    buffer[DCNetEvent::MaxTextLength] = '\0';
}

} // namespace

DCNetEvent::DCNetEvent(NetObject* object, S32 type, const char* url, const char* fileName)
    : mType(type) {
    copyText(mURL, url);
    copyText(mFileName, fileName);
    mObject = object;
}

// Must stay in step with unpack, field by field and bit by bit, since the stream carries no field
// marks.
void DCNetEvent::write(NetConnection* connection, BitStream* stream) {
    if (stream->writeBool(mType == DCObject::NoOrder)) {
        return;
    }
    stream->write(mType);
    stream->writeSizedString(mURL, MaxTextLength);
    stream->writeSizedString(mFileName, MaxTextLength);
    NetObject* object = mObject.getObject();
    if (!stream->writeBool(object != nullptr)) {
        return;
    }
    // The index belongs to this one connection, so it is looked up while writing. An object
    // without an index here is sent as the bits 1 and 0, and the receiver ends up with no object.
    const S32 index = connection ? connection->getGhostIndex(object) : -1;
    if (stream->writeBool(index >= 0)) {
        stream->writeUnsigned(U32(index), GhostIndexBits);
    }
}

void DCNetEvent::unpack(NetConnection* connection, BitStream* stream) {
    mGhostIndex = -1;
    mObject = nullptr;
    if (stream->readBool()) {
        mType = DCObject::NoOrder;
        return;
    }
    stream->read(&mType);
    stream->readSizedString(mURL);
    stream->readSizedString(mFileName);
    // The second bit is read only when the first is set, just as write leaves it out for a null
    // object.
    if (stream->readBool() && stream->readBool()) {
        mGhostIndex = S32(stream->readUnsigned(GhostIndexBits));
    }
    // After a stream error the values read may be incomplete, so no object is looked up; mObject
    // stays null and target() then gives null.
    if (!stream->hasError() && mType != DCObject::NoOrder && mGhostIndex >= 0 && connection) {
        mObject = objectAt(connection, mGhostIndex);
    }
}

bool DCNetEvent::isAcceptable() const {
    return mType == DCObject::DownloadOrder && isWebAddress(mURL) &&
           acceptableFileName(mFileName);
}

// The object is fetched from the pointer anew at each call, because it may have gone or been
// disabled since the order was unpacked.
DCObject* DCNetEvent::target() const {
    return isAcceptable() ? enabledDCObjectOf(mObject.getObject()) : nullptr;
}

// ---- Server side ---------------------------------------------------------------------------

NetObject* DCNetServerEvent::objectAt(NetConnection* connection, S32 index) const {
    return connection->serverGhostObjectAt(index);
}

// An order naming nothing is no request and is not counted.
bool DCNetServerEvent::admitFrom(NetConnection* connection) const {
    NetObject* object = mObject.getObject();
    if (mType == DCObject::NoOrder || !object) {
        return false;
    }
    // The rate is asked last: an order with a bad address or without permission stops before it
    // and does not reach the rate counter. All three refusals are counted alike.
    if (!isAcceptable() || !mayOrder(connection, object) ||
        !connection->contentOrderRate().admit(getAccumulatedTimeMs(), ContentOrdersPerSecond,
                                              OrderWindowMs)) {
        connection->countRefusal(PeerRefusals::Kind::ContentOrder);
        return false;
    }
    return true;
}

void DCNetServerEvent::process(NetConnection* connection) {
    // The server's own order has no connection and skips permission and rate, but target() below
    // still checks its address and file name.
    if (connection && !admitFrom(connection)) {
        return;
    }
    DCObject* dc = target();
    if (!dc) {
        return;
    }
    // Must precede the sending, since sendToClient reads the URL and file name back from the
    // object and not from this event.
    dc->storeOrder(mURL, mFileName);
    // An order with an empty file name is acceptable, so it is stored, but it goes no further.
    if (mURL[0] == '\0' || mFileName[0] == '\0') {
        return;
    }
    SimGroup* clients = Sim::clientGroup();
    if (!clients) {
        return;
    }
    // The client that gave the order is not left out, so it receives the order as well.
    for (SimObject* member : *clients) {
        if (NetConnection* client = dynamic_cast<NetConnection*>(member)) {
            sendToClient(client, mObject.getObject());
        }
    }
}

void DCNetServerEvent::sendToClient(NetConnection* connection, NetObject* object) {
    DCObject* dc = enabledDCObjectOf(object);
    // An object whose stored order is not a download has nothing to pass on.
    if (!dc || dc->getOrderType() != DCObject::DownloadOrder) {
        return;
    }
    connection->postNetEvent(new DCNetClientEvent(object, DCObject::DownloadOrder,
                                                  dc->download().getURL(),
                                                  dc->download().getLocalFileName()));
}

// ---- Client side ---------------------------------------------------------------------------

NetObject* DCNetClientEvent::objectAt(NetConnection* connection, S32 index) const {
    return connection->clientGhostAt(index);
}

void DCNetClientEvent::process(NetConnection*) {
    DCObject* dc = target();
    if (!dc) {
        return;
    }
    dc->receiveOrder(mURL, mFileName);
}

// ---- Starting orders -----------------------------------------------------------------------

void applyServerOrder(DCObject* object, S32 type) {
    DCObjOwner* owner = object->getOwner();
    NetObject* server = owner ? dynamic_cast<NetObject*>(owner->ownerObject()) : nullptr;
    if (type != DCObject::DownloadOrder || !server || !owner->isDynamicContent()) {
        return;
    }
    // Runs the same process as a client's order, directly and without a connection. The reference
    // held here keeps the event alive throughout; it must not be touched after decRef.
    DCNetServerEvent* event = new DCNetServerEvent(server, type, object->download().getURL(),
                                                   object->download().getLocalFileName());
    event->incRef();
    event->process(nullptr);
    event->decRef();
}

void sendOrderToServer(DCObject* object, S32 type) {
    DCObjOwner* owner = object->getOwner();
    NetObject* ghost = owner ? dynamic_cast<SceneObject*>(owner->ownerObject()) : nullptr;
    NetConnection* server = NetConnection::getConnectionToServer();
    if (type != DCObject::DownloadOrder || !ghost || !owner->isDynamicContent() || !server) {
        return;
    }
    // The URL and file name come from the download job, not from the upload that just ended, so
    // they must be set by then. The ghost is named by its index on this connection, which the
    // server resolves to its own object.
    server->postNetEvent(new DCNetServerEvent(ghost, type, object->download().getURL(),
                                              object->download().getLocalFileName()));
}

// The dynamic-content orders: their wire form, the server's store and pass-on, the
// client's hand-over to its ghost, and the two ways an order starts.
#include "game/net/dcNetEvent.h"

#include "console/sim.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/net/dcObject.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

IMPLEMENT_CO_CLIENT_TO_SERVER_EVENT(DCNetServerEvent);
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(DCNetClientEvent);

namespace {

constexpr U32 GhostIndexBits = NetConnection::GhostIndexBits;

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

// The job of the stored order: the download's for type 2, the upload's for type 1.
DynamicContent& jobOf(DCObject* object, S32 type) {
    if (type == DCObject::UploadOrder) {
        return object->upload();
    }
    return object->download();
}

} // namespace

DCNetEvent::DCNetEvent(NetObject* object, S32 type, const char* url, const char* fileName)
    : mURL(internString(url ? url : "", true)),
      mFileName(internString(fileName ? fileName : "", true)), mType(type) {
    mObject = object;
}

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
    mURL = stream->readInternedString(true);
    mFileName = stream->readInternedString(true);
    if (stream->readBool() && stream->readBool()) {
        mGhostIndex = S32(stream->readUnsigned(GhostIndexBits));
    }
    if (!stream->hasError() && mType != DCObject::NoOrder && mGhostIndex >= 0 && connection) {
        mObject = objectAt(connection, mGhostIndex);
    }
}

DCObject* DCNetEvent::target() const {
    if (mType != DCObject::UploadOrder && mType != DCObject::DownloadOrder) {
        return nullptr;
    }
    if (!acceptableFileName(mFileName)) {
        return nullptr;
    }
    return enabledDCObjectOf(mObject.getObject());
}

// ---- Server side ---------------------------------------------------------------------------

NetObject* DCNetServerEvent::objectAt(NetConnection* connection, S32 index) const {
    return connection->serverGhostObjectAt(index);
}

void DCNetServerEvent::process(NetConnection*) {
    DCObject* dc = target();
    if (!dc) {
        return;
    }
    dc->storeOrder(mType, mURL, mFileName);
    if (mURL[0] == '\0' || mFileName[0] == '\0') {
        return;
    }
    SimGroup* clients = Sim::clientGroup();
    if (!clients) {
        return;
    }
    for (SimObject* member : *clients) {
        if (NetConnection* connection = dynamic_cast<NetConnection*>(member)) {
            sendToClient(connection, mObject.getObject());
        }
    }
}

void DCNetServerEvent::sendToClient(NetConnection* connection, NetObject* object) {
    DCObject* dc = enabledDCObjectOf(object);
    if (!dc) {
        return;
    }
    const S32 type = dc->getOrderType();
    if (type != DCObject::UploadOrder && type != DCObject::DownloadOrder) {
        return;
    }
    DynamicContent& job = jobOf(dc, type);
    connection->postNetEvent(
        new DCNetClientEvent(object, type, job.getURL(), job.getLocalFileName()));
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
    dc->receiveOrder(mType, mURL, mFileName);
}

// ---- Starting orders -----------------------------------------------------------------------

void applyServerOrder(DCObject* object, S32 type) {
    DCObjOwner* owner = object->getOwner();
    NetObject* server = owner ? dynamic_cast<NetObject*>(owner->ownerObject()) : nullptr;
    if (type != DCObject::DownloadOrder || !server || !owner->isDynamicContent()) {
        return;
    }
    DynamicContent& job = jobOf(object, type);
    DCNetServerEvent* event =
        new DCNetServerEvent(server, type, job.getURL(), job.getLocalFileName());
    event->incRef();
    event->process(nullptr);
    event->decRef();
}

void sendOrderToServer(DCObject* object, S32 type) {
    DCObjOwner* owner = object->getOwner();
    NetObject* ghost = owner ? dynamic_cast<SceneObject*>(owner->ownerObject()) : nullptr;
    NetConnection* server = NetConnection::getConnectionToServer();
    if ((type != DCObject::UploadOrder && type != DCObject::DownloadOrder) || !ghost ||
        !owner->isDynamicContent() || !server) {
        return;
    }
    DynamicContent& job = jobOf(object, type);
    server->postNetEvent(new DCNetServerEvent(ghost, type, job.getURL(), job.getLocalFileName()));
}

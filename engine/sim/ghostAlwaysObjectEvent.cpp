// GhostAlwaysObjectEvent: writing a scope-always object whole, building it on the client,
// and handing it to the connection's load list. Only a server sends it: a server never
// builds ghosts, so one arriving from a client is a malformed packet.
#include "sim/ghostAlwaysObjectEvent.h"

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"

// Carries one object from server to client: write or pack puts it on the stream, unpack rebuilds
// it in the same field order, and process passes it to the connection. The sending side holds its
// object weakly, while the receiving side owns the one it built until process gives it away.
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(GhostAlwaysObjectEvent);

namespace {
const char* const GhostErrorSource = "netGhost";
constexpr U32 FullMask = 0xFFFFFFFFu;
} // namespace

GhostAlwaysObjectEvent::GhostAlwaysObjectEvent(NetObject* object, U32 ghostIndex)
    : mServerObject(object), mGhostIndex(ghostIndex),
      mNonCacheable(object && object->isNonCacheable()) {}

GhostAlwaysObjectEvent::~GhostAlwaysObjectEvent() {
    // Frees an object that was unpacked but never processed; after process the pointer is null.
    delete mObject;
}

void GhostAlwaysObjectEvent::writeObject(NetConnection* connection, BitStream* stream,
                                         NetObject* object) {
    stream->writeUnsigned(mGhostIndex, NetConnection::GhostIndexBits);
    // The server object may have been deleted since the event was made. Index and a false bit are
    // then the whole message, and unpack stops at the same place.
    if (!stream->writeBool(object != nullptr)) {
        return;
    }
    stream->writeBool(mNonCacheable);
    const U32 group = connection->netClassGroup();
    stream->writeClassNumber(U32(object->getClassRep()->classId(group)),
                             AbstractClassRep::classIdBits(group, AbstractClassRep::ObjectClass));
    object->packUpdate(connection, FullMask, stream);
}

void GhostAlwaysObjectEvent::write(NetConnection* connection, BitStream* stream) {
    writeObject(connection, stream, mServerObject.getObject());
}

void GhostAlwaysObjectEvent::pack(NetConnection* connection, BitStream* stream) {
    writeObject(connection, stream, mObject);
}

void GhostAlwaysObjectEvent::unpack(NetConnection* connection, BitStream* stream) {
    mGhostIndex = stream->readUnsigned(NetConnection::GhostIndexBits);
    if (!stream->readBool()) {
        // The object was gone on the server: a bare object keeps the index's place.
        mObject = new NetObject;
        return;
    }
    mNonCacheable = stream->readBool();
    S32 classId = -1;
    ConsoleObject* made = connection->readClassInstance(*stream, AbstractClassRep::ObjectClass,
                                                        GhostErrorSource, __LINE__, classId);
    // readClassInstance has already recorded the packet error here, unlike in the failed cast
    // below.
    if (classId < 0) {
        return;
    }
    mObject = dynamic_cast<NetObject*>(made);
    if (!mObject) {
        delete made;
        NetConnection::setPacketErrorAt(GhostErrorSource, __LINE__);
        return;
    }
    // The flags go on before unpackUpdate, so the object reads its state already marked as a
    // ghost.
    mObject->setNetFlags(NetObject::IsGhost | (mNonCacheable ? NetObject::NonCacheable : 0));
    mObject->unpackUpdate(connection, stream);
}

void GhostAlwaysObjectEvent::process(NetConnection* connection) {
    Con::executeObjectMethod(connection, 1, "onGhostAlwaysObjectReceived");
    // Caching comes while mObject is still set, since pack writes from it.
    if (mObject && !mNonCacheable && connection->isCaching()) {
        connection->cacheGhostAlwaysEvent(this);
    }
    NetObject* object = mObject;
    // Ownership ends before the hand-over, so the destructor cannot delete the queued object.
    mObject = nullptr;
    if (object) {
        connection->queueGhostAlwaysObject(object, mGhostIndex);
    }
}

// The network orders of dynamic content. DCNetServerEvent goes from a client to the server
// (or is processed by the server itself): the server stores the order on its object and
// passes it to every client as a DCNetClientEvent, which hands it to the client's ghost.
// So when a member uploads new content for an object, every client downloads it.
//
// Wire (bit stream): a none bit (1 for type 3, then nothing); the type as 4 raw bytes,
// little-endian; URL and file name as strings of at most 255 characters; a has-object
// bit; with an object, a has-ghost-index bit; with an index, 14 bits.
//
// Orders come from peers, so only download orders of web addresses ("http://", "https://")
// act: an order whose file name is absolute or climbs out through "..", and every upload
// order, are ignored on arrival (an upload starts only from the member's own script). An
// order is read into bounded buffers; only what is stored is interned. The server takes a
// client's order only from the object's controlling client or from a member whose roles
// hold the permission the world names in "Pref::Server::DCOrderPermission" (none when
// empty), and at most ContentOrdersPerSecond of them per connection; it counts the orders
// it refuses.
#pragma once

#include "console/simObjectPtr.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"

class DCObject;

class DCNetEvent : public NetEvent {
public:
    typedef NetEvent Parent;

    static constexpr U32 MaxTextLength = 255;
    static constexpr U32 ContentOrdersPerSecond = 4;

    DCNetEvent() = default;
    DCNetEvent(NetObject* object, S32 type, const char* url, const char* fileName);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    U32 queuedBytes() const override { return QueuedBytesBase + 2 * (MaxTextLength + 1); }

    S32 type() const { return mType; }
    const char* url() const { return mURL; }
    const char* fileName() const { return mFileName; }
    S32 ghostIndex() const { return mGhostIndex; }
    NetObject* object() const { return mObject.getObject(); }

protected:
    // The object the peer named by its ghost index.
    virtual NetObject* objectAt(NetConnection* connection, S32 index) const = 0;
    // Whether the order may act at all: a download order of a web address with an acceptable
    // file name.
    bool isAcceptable() const;
    // The object's dynamic-content object when the order may act on it: an acceptable order
    // for an enabled scene object.
    DCObject* target() const;

    char mURL[MaxTextLength + 1] = "";
    char mFileName[MaxTextLength + 1] = "";
    S32 mType = 3;
    S32 mGhostIndex = -1;
    SimObjectPtr<NetObject> mObject;
};

class DCNetServerEvent : public DCNetEvent {
public:
    DECLARE_CONOBJECT(DCNetServerEvent, DCNetEvent);
    using DCNetEvent::DCNetEvent;

    // Stores the order on the server's object, then sends it to every client. A null
    // connection: the server's own order.
    void process(NetConnection* connection) override;
    // Queues the object's stored order on one client connection.
    static void sendToClient(NetConnection* connection, NetObject* object);

protected:
    NetObject* objectAt(NetConnection* connection, S32 index) const override;

private:
    // A client's order: acceptable, from one who may give it, within the rate; a refusal
    // is counted on the connection.
    bool admitFrom(NetConnection* connection) const;
};

class DCNetClientEvent : public DCNetEvent {
public:
    DECLARE_CONOBJECT(DCNetClientEvent, DCNetEvent);
    using DCNetEvent::DCNetEvent;

    // Hands the order to the ghost; a download starts when the object's check allows.
    void process(NetConnection* connection) override;

protected:
    NetObject* objectAt(NetConnection* connection, S32 index) const override;
};

// A download order on the server's own object: stored and sent to every client at once.
void applyServerOrder(DCObject* object, S32 type);
// After an upload: the download order goes to the server on the connection to it, when
// there is one.
void sendOrderToServer(DCObject* object, S32 type);

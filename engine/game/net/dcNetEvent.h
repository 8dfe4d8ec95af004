// The network orders of dynamic content. DCNetServerEvent goes from a client to the server
// (or is processed by the server itself): the server stores the order on its object and
// passes it to every client as a DCNetClientEvent, which hands it to the client's ghost.
// So when a member uploads new content for an object, every client downloads it.
//
// Wire (bit stream): a none bit (1 for type 3, then nothing); the type as 4 raw bytes,
// little-endian; URL and file name as strings of at most 255 characters; a has-object
// bit; with an object, a has-ghost-index bit; with an index, 14 bits.
//
// Names and addresses come from a peer: an order whose file name is absolute or climbs out
// through ".." is ignored on arrival, and an upload order reaching a client is only stored
// (the member starts uploads), never run.
#pragma once

#include "console/simObjectPtr.h"
#include "core/stringTable.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"

class DCObject;

class DCNetEvent : public NetEvent {
public:
    typedef NetEvent Parent;

    static constexpr U32 MaxTextLength = 255;

    DCNetEvent() = default;
    DCNetEvent(NetObject* object, S32 type, const char* url, const char* fileName);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;

    S32 type() const { return mType; }
    const char* url() const { return mURL; }
    const char* fileName() const { return mFileName; }
    S32 ghostIndex() const { return mGhostIndex; }
    NetObject* object() const { return mObject.getObject(); }

protected:
    // The object the peer named by its ghost index.
    virtual NetObject* objectAt(NetConnection* connection, S32 index) const = 0;
    // The object's dynamic-content object when the order may act on it: a known type, an
    // acceptable file name, an enabled scene object.
    DCObject* target() const;

    StringTableEntry mURL = gInternedEmpty;
    StringTableEntry mFileName = gInternedEmpty;
    S32 mType = 3;
    S32 mGhostIndex = -1;
    SimObjectPtr<NetObject> mObject;
};

class DCNetServerEvent : public DCNetEvent {
public:
    DECLARE_CONOBJECT(DCNetServerEvent, DCNetEvent);
    using DCNetEvent::DCNetEvent;

    // Stores the order on the server's object, then sends it to every client.
    void process(NetConnection* connection) override;
    // Queues the object's stored order on one client connection.
    static void sendToClient(NetConnection* connection, NetObject* object);

protected:
    NetObject* objectAt(NetConnection* connection, S32 index) const override;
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
// After an upload: the order goes to the server on the connection to it, when there is one.
void sendOrderToServer(DCObject* object, S32 type);

// NetEvent: one message from a connection to its peer, written into a packet, read from it
// and acted on at arrival, with one of three deliveries: unguaranteed (sent once, reported
// delivered or lost), guaranteed (sent again until delivered, in any order) or ordered
// (sent again until delivered, and processed by the peer in send order). An event is
// shared by the queue records that hold it and deleted with the last of them.
//
// NetEventRecord: one place of an event in a connection's queues, from a process-wide pool.
#pragma once

#include "console/consoleObject.h"
#include "console/simObject.h"

class BitStream;
class NetConnection;

class NetEvent : public ConsoleObject {
public:
    enum GuaranteeType : S32 {
        GuaranteedOrdered = 0,
        Guaranteed = 1,
        Unguaranteed = 2,
    };
    static constexpr U32 DebugNameSize = 256;
    // An event object with its debug name and its queue record.
    static constexpr U32 QueuedBytesBase = 320;

    NetEvent();
    ~NetEvent() override = default;

    // ---- Virtual operations, in their fixed order ----
    // Writes the event for a demo's start block or the mission cache; a packet's write by
    // default.
    virtual void pack(NetConnection* connection, BitStream* stream) { write(connection, stream); }
    virtual void write(NetConnection* connection, BitStream* stream) = 0;
    // Reads what write wrote; a malformed event sets the packet error.
    virtual void unpack(NetConnection* connection, BitStream* stream) = 0;
    virtual void process(NetConnection* connection) = 0;
    // The event went into a packet.
    virtual void notifySent(NetConnection* connection) {}
    // That packet's fate; a guaranteed event hears of it only once it is delivered.
    virtual void notifyDelivered(NetConnection* connection, bool delivered) {}
    // The memory the event holds while it waits in a send queue, for the connection's limit
    // on queued bytes: the event and its record, plus what an event with texts owns.
    virtual U32 queuedBytes() const { return QueuedBytesBase; }

    void incRef() { ++mRefCount; }
    // Deletes the event when the last reference goes.
    void decRef();
    S32 refCount() const { return mRefCount; }

    S32 guaranteeType() const { return mGuaranteeType; }
    const char* debugName() const { return mDebugName; }
    void setDebugName(const char* name);
    // The id of the connection that received the event; 0 on the sending side.
    SimObjectId sourceConnection() const { return mSourceConnection; }
    void setSourceConnection(SimObjectId id) { mSourceConnection = id; }

protected:
    S32 mGuaranteeType = GuaranteedOrdered;

private:
    S32 mRefCount = 0;
    SimObjectId mSourceConnection = 0;
    char mDebugName[DebugNameSize];
};

struct NetEventRecord {
    NetEvent* event = nullptr;
    S32 sequence = -1; // -1 outside the ordered stream
    NetEventRecord* next = nullptr;

    // From the pool, which gives its blocks back when no record is in use.
    static NetEventRecord* allocate(NetEvent* event, S32 sequence);
    static void release(NetEventRecord* record);
    static U32 inUseCount();
};

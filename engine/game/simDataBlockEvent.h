// SimDataBlockEvent: one datablock of a transfer from the server to a client, ordered.
//   1 bit: the datablock is newer than what the client has; when clear nothing follows.
//   12 bits id - 3; the datablock class number; 12 bits index in "DataBlockGroup";
//   13 bits the group's size; the datablock's own data (packToStream).
// The client builds the datablock from it and holds it until processing hands it over.
#pragma once

#include "sim/netEvent.h"

class SimDataBlock;

// What the datablock event asks of the game connection of a transfer, which stands above
// it: on the server the keys sent and each event's delivery, on the client the load queue.
// The event asks only game connections. The session installs the game connection's answers
// at game start (SimDataBlockEvent::setTransfer); without them nothing is sent as newer and
// what arrives joins no queue.
class DataBlockTransfer {
public:
    virtual ~DataBlockTransfer() = default;
    // Whether the connection's client still needs a datablock of that modification key.
    virtual bool isKeyNewer(NetConnection* connection, U32 key) = 0;
    virtual void noteKeyWritten(NetConnection* connection, U32 key) = 0;
    virtual void pushDataBlock(NetConnection* connection, SimDataBlock* block) = 0;
    virtual void delivered(NetConnection* connection, U32 index, U32 sequence) = 0;
};

class SimDataBlockEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(SimDataBlockEvent, NetEvent);

    static constexpr U32 IndexBits = 12;
    static constexpr U32 TotalBits = 13;

    // The game connections' answers; null removes them.
    static void setTransfer(DataBlockTransfer* transfer);

    SimDataBlockEvent() = default;
    SimDataBlockEvent(SimDataBlock* block, U32 index, U32 total, U32 sequence);
    ~SimDataBlockEvent() override;

    // The packet form from the datablock the event holds (for the mission cache).
    void pack(NetConnection* connection, BitStream* stream) override;
    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;
    void notifyDelivered(NetConnection* connection, bool delivered) override;

    bool hasData() const { return mHasData; }
    SimObjectId id() const { return mId; }
    U32 index() const { return mIndex; }
    U32 total() const { return mTotal; }

private:
    void writeBlock(NetConnection* connection, BitStream* stream, SimDataBlock* block);
    // An existing datablock takes the received one's data; false when it is not one of
    // the same class.
    bool updateExisting(SimObject* existing);

    SimObjectId mId = 0;
    U32 mIndex = 0;
    U32 mTotal = 0;
    U32 mSequence = 0;
    bool mHasData = false;
    SimDataBlock* mObject = nullptr; // client: built from the packet, owned until processed
};

// GhostAlwaysObjectEvent: one scope-always object of the ghost-always phase, sent as an
// ordered event with its ghost index, class and full state. The client builds the object
// from it and queues it for loading; until then the event owns the object.
#pragma once

#include "console/simObjectPtr.h"
#include "sim/netEvent.h"

class NetObject;

class GhostAlwaysObjectEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(GhostAlwaysObjectEvent, NetEvent);

    GhostAlwaysObjectEvent() = default;
    GhostAlwaysObjectEvent(NetObject* object, U32 ghostIndex);
    ~GhostAlwaysObjectEvent() override;

    // The same as write, from the object the event holds.
    void pack(NetConnection* connection, BitStream* stream) override;
    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    U32 ghostIndex() const { return mGhostIndex; }

private:
    void writeObject(NetConnection* connection, BitStream* stream, NetObject* object);

    SimObjectPtr<NetObject> mServerObject;
    U32 mGhostIndex = 0;
    bool mNonCacheable = false;
    NetObject* mObject = nullptr; // the client's object, owned until processed
};

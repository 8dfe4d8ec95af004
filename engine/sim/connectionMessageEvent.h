// ConnectionMessageEvent: an ordered message of the connection itself (the ghosting phases,
// file and datablock transfer steps): three u32, the sequence, the message and a value.
#pragma once

#include "sim/netEvent.h"

class ConnectionMessageEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(ConnectionMessageEvent, NetEvent);

    ConnectionMessageEvent() = default;
    ConnectionMessageEvent(U32 sequence, U32 message, U32 value);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    U32 message() const { return mMessage; }
    U32 sequence() const { return mSequence; }
    U32 value() const { return mValue; }

private:
    U32 mSequence = 0;
    U32 mMessage = 0;
    U32 mValue = 0;
};

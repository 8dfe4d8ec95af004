// NetStringEvent: tells the peer which text a cache slot of this connection now stands for:
// the 5-bit slot, then the text (at most 255 characters). Ordered, so every later event
// that names the slot finds it filled.
#pragma once

#include "sim/netEvent.h"
#include "sim/taggedStringTable.h"

class NetStringEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(NetStringEvent, NetEvent);

    NetStringEvent() = default;
    NetStringEvent(U32 slot, U32 id);

    void write(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    // The text, interned, fills the receive slot.
    void process(NetConnection* connection) override;
    // Delivered: the slot may be named by number from now on.
    void notifyDelivered(NetConnection* connection, bool delivered) override;

private:
    U32 mSlot = 0;
    TaggedStringRef mId;
    char mText[256] = {};
};

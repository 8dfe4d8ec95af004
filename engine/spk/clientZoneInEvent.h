// ClientZoneInEvent: the client's notice that its zone is ready; it carries no data. The
// server marks the sending game connection zoned in, once.
#pragma once

#include "sim/netEvent.h"

class ClientZoneInEvent : public NetEvent {
public:
    DECLARE_CONOBJECT(ClientZoneInEvent, NetEvent);

    ClientZoneInEvent() { mGuaranteeType = Guaranteed; }

    void write(NetConnection*, BitStream*) override {}
    void unpack(NetConnection*, BitStream*) override {}
    void process(NetConnection* connection) override;
};

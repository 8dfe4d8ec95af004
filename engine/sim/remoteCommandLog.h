// The log switches of remote commands: the echo of every outgoing and incoming command, and
// the commands whose arguments the incoming log withholds.
#pragma once

#include "platform/types.h"

class RemoteCommandLog {
public:
    // "Net::EchoOutgoingRemoteCommands", "Net::EchoIncomingRemoteCommands".
    static U8 smEchoOutgoing;
    static U8 smEchoIncoming;

    // "setExceptedServerCommandPrint": whether the command's arguments are withheld.
    static void setWithheld(const char* command, bool withheld);
    static bool isWithheld(const char* command);
};

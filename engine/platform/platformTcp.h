// Stream connections to a local service (the instant-messaging service on 127.0.0.1): open
// with a time limit, send whole buffers, read what has arrived without waiting.
#pragma once

#include "platform/netAddress.h"
#include "platform/types.h"

// The connection's socket; -1 when none could be made within timeoutMs.
S32 openTcpConnection(const NetAddress& address, U32 timeoutMs);
// Sends every byte (waiting while the system's buffer is full); false when the connection
// has failed.
bool sendTcp(S32 connection, const U8* bytes, U32 length);
// Bytes that have arrived, at most size: the count, 0 when none is waiting, -1 when the peer
// has closed the connection or it has failed.
S32 receiveTcp(S32 connection, U8* buffer, U32 size);
void closeTcp(S32 connection);

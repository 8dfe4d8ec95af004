// Tagged strings in ghost updates: through the connection's tagged-string table, and as an
// absent string when an update is packed without a connection.
#pragma once

#include "platform/types.h"

class BitStream;
class NetConnection;

void writeGhostTag(NetConnection* connection, BitStream* stream, U32 tag);
// The tag read, with one reference for the caller; false on a tag no connection can read.
bool readGhostTag(NetConnection* connection, BitStream* stream, U32& tag);
// Drops one reference of the tag (0 is none).
void releaseGhostTag(U32 tag);

// Tagged strings in ghost updates.
#include "game/ghostTag.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/taggedStringTable.h"

// A tagged string travels in ghost updates through the connection's table, and a lone false flag
// stands for no string when there is no connection.
void writeGhostTag(NetConnection* connection, BitStream* stream, U32 tag) {
    if (connection) {
        connection->writeTaggedString(*stream, tag);
    } else {
        stream->writeBool(false);
    }
}

bool readGhostTag(NetConnection* connection, BitStream* stream, U32& tag) {
    tag = connection ? connection->readTaggedString(*stream) : 0;
    // With no connection the tag is 0, and a set flag fails the read, because the string behind it
    // needs a connection.
    return connection || !stream->readBool();
}

void releaseGhostTag(U32 tag) {
    if (TaggedStringTable* table = TaggedStringTable::get()) {
        table->release(tag, false);
    }
}

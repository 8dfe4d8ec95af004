// NetConnection: the tagged texts it shares with its peer through the string cache.
#include "sim/netConnection.h"

#include "core/bitStream.h"
#include "sim/netStringCache.h"
#include "sim/netStringEvent.h"

// Lets tagged texts travel to the peer as short slot numbers once the peer knows them, and as full
// text until then. Writing and checking both go through mapString, which makes the cache on demand
// and posts an event for each new pairing of slot and id. Reading follows the write order exactly:
// a presence flag, a known flag, then the slot or the text.
void NetConnection::setStringCacheEnabled(bool on) {
    if (!on) {
        mStringCache.reset();
    } else if (!mStringCache) {
        mStringCache = std::make_unique<NetStringCache>();
    }
}

NetStringCache* NetConnection::stringCache() {
    setStringCacheEnabled(true);
    return mStringCache.get();
}

U32 NetConnection::mapString(U32 id, bool* known) {
    bool isNew = false;
    const U32 slot = stringCache()->mapString(id, known, &isNew);
    if (isNew) {
        // Posted just once per new pairing; later calls for the same mapping find isNew false and
        // send nothing.
        postNetEvent(new NetStringEvent(slot, id));
    }
    return slot;
}

void NetConnection::checkString(const char* text) {
    const U32 id = TaggedStringTable::parseTag(text, false);
    if (id) {
        bool known = false;
        mapString(id, &known);
    }
}

void NetConnection::writeTaggedString(BitStream& stream, U32 id) {
    const TaggedStringTable* table = TaggedStringTable::get();
    // The flag sent is the condition itself, so id 0, a missing table or a dead id costs one false
    // bit, which the reader turns into 0.
    if (!stream.writeBool(id != 0 && table && table->isLive(id))) {
        return;
    }
    bool known = false;
    const U32 slot = mapString(id, &known);
    if (stream.writeBool(known)) {
        stream.writeUnsigned(slot, NetStringCache::SlotBits);
    } else {
        stream.writeSizedString(table->textOf(id));
    }
}

U32 NetConnection::readTaggedString(BitStream& stream) {
    TaggedStringTable* table = TaggedStringTable::get();
    if (!stream.readBool() || !table) {
        return 0;
    }
    if (stream.readBool()) {
        const U32 id = stringCache()->receivedIdAt(stream.readUnsigned(NetStringCache::SlotBits));
        table->addRef(id);
        return table->isLive(id) ? id : 0;
    }
    char text[BitStream::StringHistorySize];
    stream.readSizedString(text);
    // After a stream error the buffer is not interned, so a broken text never enters the table.
    return stream.hasError() ? 0 : table->intern(text);
}

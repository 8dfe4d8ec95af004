// NetStringEvent: a cache slot's new text, and what its delivery tells the sender.
#include "sim/netStringEvent.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netStringCache.h"

// Carries a slot's text from the sender's string cache to the receiver's: write looks the text up
// by id, unpack buffers it, process interns it into the receive slot, and back on the sender the
// delivery notice marks the slot as known.
IMPLEMENT_CO_NETEVENT(NetStringEvent);

NetStringEvent::NetStringEvent(U32 slot, U32 id) : mSlot(slot), mId(id) {}

void NetStringEvent::write(NetConnection* connection, BitStream* stream) {
    stream->writeUnsigned(mSlot, NetStringCache::SlotBits);
    const TaggedStringTable* table = TaggedStringTable::get();
    const char* text = table ? table->textOf(mId.id()) : nullptr;
    stream->writeSizedString(text ? text : "");
}

void NetStringEvent::unpack(NetConnection* connection, BitStream* stream) {
    mSlot = stream->readUnsigned(NetStringCache::SlotBits);
    stream->readSizedString(mText);
}

void NetStringEvent::process(NetConnection* connection) {
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return;
    }
    // The slot takes over the reference that comes with the interned id, so nothing is released
    // here.
    connection->stringCache()->setReceivedId(mSlot, table->intern(mText));
}

void NetStringEvent::notifyDelivered(NetConnection* connection, bool delivered) {
    // A lost event leaves the slot unacknowledged.
    if (!delivered || connection->isDeleted() || connection->isRemoved()) {
        return;
    }
    connection->stringCache()->markKnown(mSlot, mId.id());
}

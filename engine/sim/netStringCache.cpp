// The per-connection string cache: least-recently-used replacement of 32 slots.
#include "sim/netStringCache.h"

// Maps ids to 32 slots through two index-linked structures over the same entries: hash buckets for
// lookup and a usage list for choosing what to replace. mapString drives both, and markKnown later
// records the peer's acknowledgement. The constructor chains the entries from 0, most recent, to
// 31, least recent, so the first new id takes slot 31 and the next slot 30.
NetStringCache::NetStringCache() {
    for (U32 i = 0; i < SlotCount; ++i) {
        mBuckets[i] = NoEntry;
        mSend[i].nextInBucket = NoEntry;
        mSend[i].prevUsed = i == 0 ? NoEntry : i - 1;
        mSend[i].nextUsed = i + 1 == SlotCount ? NoEntry : i + 1;
        mSend[i].peerKnows = false;
    }
}

U32 NetStringCache::find(U32 id) const {
    for (U32 entry = mBuckets[id & (SlotCount - 1)]; entry != NoEntry;
         entry = mSend[entry].nextInBucket) {
        if (mSend[entry].id.id() == id) {
            return entry;
        }
    }
    return NoEntry;
}

// Leaves the entry's own links stale, so the caller must set both, as moveToFront does.
void NetStringCache::unlinkUsed(U32 entry) {
    SendEntry& e = mSend[entry];
    if (e.prevUsed != NoEntry) {
        mSend[e.prevUsed].nextUsed = e.nextUsed;
    } else {
        mMostRecent = e.nextUsed;
    }
    if (e.nextUsed != NoEntry) {
        mSend[e.nextUsed].prevUsed = e.prevUsed;
    } else {
        mLeastRecent = e.prevUsed;
    }
}

void NetStringCache::moveToFront(U32 entry) {
    if (entry == mMostRecent) {
        return;
    }
    unlinkUsed(entry);
    mSend[entry].prevUsed = NoEntry;
    mSend[entry].nextUsed = mMostRecent;
    mSend[mMostRecent].prevUsed = entry;
    mMostRecent = entry;
}

void NetStringCache::removeFromBucket(U32 entry) {
    const U32 oldId = mSend[entry].id.id();
    // An entry with id 0 is in no bucket.
    if (oldId == 0) {
        return;
    }
    U32* link = &mBuckets[oldId & (SlotCount - 1)];
    while (*link != NoEntry && *link != entry) {
        link = &mSend[*link].nextInBucket;
    }
    if (*link == entry) {
        *link = mSend[entry].nextInBucket;
    }
    mSend[entry].nextInBucket = NoEntry;
}

U32 NetStringCache::mapString(U32 id, bool* known, bool* isNew) {
    U32 entry = find(id);
    if (entry != NoEntry) {
        moveToFront(entry);
        *known = mSend[entry].peerKnows;
        *isNew = false;
        return entry;
    }
    entry = mLeastRecent;
    moveToFront(entry);
    // Must come before the id is replaced, because the old id names the bucket to unlink from: ids
    // 5 and 37 both lie in bucket 5.
    removeFromBucket(entry);
    SendEntry& e = mSend[entry];
    e.id.set(id);
    e.peerKnows = false;
    const U32 bucket = id & (SlotCount - 1);
    e.nextInBucket = mBuckets[bucket];
    mBuckets[bucket] = entry;
    *known = false;
    *isNew = true;
    return entry;
}

bool NetStringCache::markKnown(U32 slot, U32 id) {
    // The slot may have gone to another id while the event was on its way; a late acknowledgement
    // must not count for the new one.
    if (slot >= SlotCount || mSend[slot].id.id() != id) {
        return false;
    }
    mSend[slot].peerKnows = true;
    return true;
}

void NetStringCache::setReceivedId(U32 slot, U32 id) {
    if (slot < SlotCount) {
        mReceived[slot].adopt(id);
    } else if (TaggedStringTable* table = TaggedStringTable::get()) {
        // The reference was handed over with the call, so a slot out of range has to release it
        // here.
        table->release(id, false);
    }
}

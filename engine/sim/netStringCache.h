// NetStringCache: a connection's map of tagged ids to the 32 slots its peer knows them by.
// The send side keeps 32 entries, each owning one slot, in most-recently-used order and in
// 32 hash buckets (id & 31); a new id takes over the least recently used entry, whose slot
// the peer learns through a NetStringEvent. Until that event is delivered the text travels
// whole. The receive side keeps, per slot, the local id the peer put there. Every id held
// carries one engine reference.
#pragma once

#include "platform/types.h"
#include "sim/taggedStringTable.h"

class NetStringCache {
public:
    static constexpr U32 SlotCount = 32;
    static constexpr U32 SlotBits = 5;

    NetStringCache();

    // The slot of the id, which becomes the most recently used. When the id is new it
    // replaces the least recently used entry's and isNew is set: the peer must be told.
    // known tells whether the peer has acknowledged the slot's id.
    U32 mapString(U32 id, bool* known, bool* isNew);
    // The peer learnt the slot: true when the slot still holds that id.
    bool markKnown(U32 slot, U32 id);
    // The id held by a send slot (0 for none).
    U32 sentIdAt(U32 slot) const { return mSend[slot].id.id(); }

    // The receive side: the id the peer put in the slot (0 for none), and putting one
    // there (the reference is taken over).
    U32 receivedIdAt(U32 slot) const { return slot < SlotCount ? mReceived[slot].id() : 0; }
    void setReceivedId(U32 slot, U32 id);

private:
    struct SendEntry {
        TaggedStringRef id;
        U32 nextInBucket; // entry index, or NoEntry
        U32 prevUsed;     // towards the most recently used
        U32 nextUsed;     // towards the least recently used
        bool peerKnows;
    };
    static constexpr U32 NoEntry = U32_MAX;

    U32 find(U32 id) const;
    void moveToFront(U32 entry);
    void unlinkUsed(U32 entry);
    void removeFromBucket(U32 entry);

    SendEntry mSend[SlotCount];
    U32 mBuckets[SlotCount];
    U32 mMostRecent = 0;
    U32 mLeastRecent = SlotCount - 1;
    TaggedStringRef mReceived[SlotCount];
};

// GhostInfo and GhostRef: a server connection's record of one object in scope for its
// client, and the note a packet keeps of each record it carried, so that a lost packet can
// hand back exactly the state bits no newer packet carries.
#pragma once

#include "platform/types.h"

class NetConnection;
class NetObject;
struct GhostRef;

struct GhostInfo {
    enum Flag : U32 {
        InScope = 0x2,
        ScopeAlways = 0x4,
        NotYetGhosted = 0x8,
        Ghosting = 0x10,           // the creation is in flight
        KillGhost = 0x20,          // the ghost is to be removed
        KillingGhost = 0x40,       // the removal is in flight
        GhostAlwaysPending = 0x80, // sent in the ghost-always phase, not yet confirmed
        ScopeLocalAlways = 0x100,  // kept in scope by "scopeToClient"
        NotCacheable = 0x200,
    };

    // Pointers first, then the numbers: 64 bytes, one cache line, since the send passes read
    // hundreds of records per connection.
    NetObject* object = nullptr; // null once the ghost is being removed
    GhostRef* refs = nullptr;    // the packets in flight that carry this record, newest first
    NetConnection* connection = nullptr;
    GhostInfo* nextLookup = nullptr; // in the same hash bucket
    U32 updateMask = 0;              // state bits still to send
    U32 flags = 0;
    F32 priority = 0.0f;
    U32 skipCount = 0;         // packets since the record was last written
    U32 objectRecordIndex = 0; // position among the object's records, one per connection
    U32 index = 0;
    U32 arrayIndex = 0; // position in the connection's ghost array
};

// The notes stand in their connection's queue, packet after packet in the order written;
// the notes of one record are also a list through the packets in flight, newest first.
struct GhostRef {
    U32 mask = 0;       // the state bits the packet carried
    U32 ghostFlags = 0; // Ghosting or KillingGhost when it carried a creation or removal
    GhostInfo* ghost = nullptr;
    GhostRef* newerOfGhost = nullptr; // the next newer packet of the same record
    GhostRef* nextOfGhost = nullptr;  // the next older packet of the same record
};

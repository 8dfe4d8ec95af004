// NetEvent: references and the debug name; the pool of queue records.
#include "sim/netEvent.h"

#include "core/recordPool.h"
#include "platform/platformString.h"

// Counts the references to an event and deletes it when the count falls to zero, keeps its debug
// name within a fixed buffer, and serves queue records from one shared pool. The assertion guards
// the fixed size used for queue limits: if the event and its record together outgrow 320 bytes,
// the build stops.
static_assert(sizeof(NetEvent) + sizeof(NetEventRecord) <= NetEvent::QueuedBytesBase,
              "the queued size of an event covers the event and its record");

NetEvent::NetEvent() {
    stringCopy(mDebugName, "(unknown)");
}

void NetEvent::decRef() {
    if (--mRefCount <= 0) {
        delete this;
    }
}

void NetEvent::setDebugName(const char* name) {
    stringCopyN(mDebugName, name ? name : "", DebugNameSize - 1);
    mDebugName[DebugNameSize - 1] = '\0';
}

// ---- Record pool --------------------------------------------------------------------------

namespace {

constexpr S32 RecordBlockSize = 16376;

RecordPool<NetEventRecord>& recordPool() {
    static RecordPool<NetEventRecord> pool(RecordBlockSize);
    return pool;
}

} // namespace

// Fills in event and sequence but leaves the event's reference count alone, so the caller must
// hold its own reference.
NetEventRecord* NetEventRecord::allocate(NetEvent* event, S32 sequence) {
    NetEventRecord* record = recordPool().allocate();
    record->event = event;
    record->sequence = sequence;
    return record;
}

void NetEventRecord::release(NetEventRecord* record) {
    recordPool().release(record);
}

U32 NetEventRecord::inUseCount() {
    return recordPool().inUse();
}

// NetEvent: references and the debug name; the pool of queue records.
#include "sim/netEvent.h"

#include "core/chunkAllocator.h"
#include "platform/platformString.h"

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

struct RecordPool {
    ChunkAllocator blocks{RecordBlockSize};
    NetEventRecord* freeList = nullptr;
    U32 inUse = 0;
};

RecordPool& recordPool() {
    static RecordPool pool;
    return pool;
}

} // namespace

NetEventRecord* NetEventRecord::allocate(NetEvent* event, S32 sequence) {
    RecordPool& pool = recordPool();
    NetEventRecord* record = pool.freeList;
    if (record) {
        pool.freeList = record->next;
    } else {
        record = static_cast<NetEventRecord*>(pool.blocks.allocate(sizeof(NetEventRecord)));
    }
    ++pool.inUse;
    record->event = event;
    record->sequence = sequence;
    record->next = nullptr;
    return record;
}

void NetEventRecord::release(NetEventRecord* record) {
    RecordPool& pool = recordPool();
    record->next = pool.freeList;
    pool.freeList = record;
    if (--pool.inUse == 0) {
        pool.blocks.freeBlocks();
        pool.freeList = nullptr;
    }
}

U32 NetEventRecord::inUseCount() {
    return recordPool().inUse;
}

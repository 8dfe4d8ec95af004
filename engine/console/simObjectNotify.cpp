// Delete notifications and weak-pointer watches of SimObject.
//
// Each object keeps one list of nodes, newest first. A delete watch is a pair of nodes: a
// WatchesOther node on the watcher naming the watched object and a WatchedBy node on the
// watched object naming the watcher. A PointerWatch node holds the address of a weak
// pointer (SimObjectPtr) that points at the object. Nodes come from one process-wide pool
// and return to its free list, so watches never touch the heap once the pool has grown.
#include "console/simObject.h"

#include "console/simObjectSlot.h"
#include "core/chunkAllocator.h"
#include "platform/platformMemory.h"

struct SimObject::Notify {
    enum Kind : U32 {
        WatchesOther = 0,
        WatchedBy = 1,
        PointerWatch = 2,
        Free = 3,
    };

    U32 kind;
    void* target; // the other object, or the address of the weak pointer
    Notify* next;
};

namespace {

constexpr S32 NotifyPoolBlockSize = 128000;

// The pool outlives every object, static ones included.
struct NotifyPool {
    ChunkAllocator storage{NotifyPoolBlockSize};
    SimObject::Notify* freeList = nullptr;
};

NotifyPool& notifyPool() {
    static NotifyPool* pool = new NotifyPool;
    return *pool;
}

SimObject::Notify* allocateNotify(U32 kind, void* target, SimObject::Notify* next) {
    NotifyPool& pool = notifyPool();
    SimObject::Notify* node = pool.freeList;
    if (node) {
        pool.freeList = node->next;
    } else {
        node = static_cast<SimObject::Notify*>(pool.storage.allocate(sizeof(SimObject::Notify)));
    }
    node->kind = kind;
    node->target = target;
    node->next = next;
    return node;
}

void freeNotify(SimObject::Notify* node) {
    NotifyPool& pool = notifyPool();
    node->kind = SimObject::Notify::Free;
    node->target = nullptr;
    node->next = pool.freeList;
    pool.freeList = node;
}

// Unlinks and frees the newest node of that kind and target; false when there is none.
bool removeFirst(SimObject::Notify*& list, U32 kind, const void* target) {
    for (SimObject::Notify** link = &list; *link; link = &(*link)->next) {
        SimObject::Notify* node = *link;
        if (node->kind == kind && node->target == target) {
            *link = node->next;
            freeNotify(node);
            return true;
        }
    }
    return false;
}

} // namespace

SimObject** SimObjectSlot::smItems = nullptr;
U32 SimObjectSlot::smCount = 0;
U32 SimObjectSlot::smCapacity = 0;

// The stack only grows: it is as deep as the deepest nesting of runs seen.
void SimObjectSlot::grow() {
    U32 capacity = smCapacity ? smCapacity * 2 : 256;
    SimObject** items =
        static_cast<SimObject**>(memoryAlloc(capacity * sizeof(SimObject*), __FILE__, __LINE__));
    if (smCount) {
        memoryCopy(items, smItems, smCount * sizeof(SimObject*));
    }
    memoryFree(smItems);
    smItems = items;
    smCapacity = capacity;
}

void SimObject::addDeleteWatch(SimObject* other) {
    if (!other || other == this) {
        return;
    }
    other->mNotifyList = allocateNotify(Notify::WatchedBy, this, other->mNotifyList);
    mNotifyList = allocateNotify(Notify::WatchesOther, other, mNotifyList);
}

void SimObject::removeDeleteWatch(SimObject* other) {
    if (!other) {
        return;
    }
    removeFirst(other->mNotifyList, Notify::WatchedBy, this);
    removeFirst(mNotifyList, Notify::WatchesOther, other);
}

void SimObject::addPointerWatch(SimObject** address) {
    mNotifyList = allocateNotify(Notify::PointerWatch, address, mNotifyList);
}

void SimObject::removePointerWatch(SimObject** address) {
    removeFirst(mNotifyList, Notify::PointerWatch, address);
}

// Ends every watch this object holds on others, with the partner node on the other side.
void SimObject::dropHeldWatches() {
    Notify** link = &mNotifyList;
    while (*link) {
        Notify* node = *link;
        if (node->kind != Notify::WatchesOther) {
            link = &node->next;
            continue;
        }
        SimObject* other = static_cast<SimObject*>(node->target);
        *link = node->next;
        freeNotify(node);
        removeFirst(other->mNotifyList, Notify::WatchedBy, this);
    }
}

// Tells every watcher, newest first, and clears every weak pointer. Nodes are taken off
// the list one at a time before each call, so a watcher that drops further watches or
// deletes other watchers from its onDeleteNotify leaves the rest of the list intact.
void SimObject::notifyWatchers() {
    SimObjectSlot::clearObject(this);
    while (Notify* node = mNotifyList) {
        mNotifyList = node->next;
        U32 kind = node->kind;
        void* target = node->target;
        freeNotify(node);
        if (kind == Notify::WatchedBy) {
            SimObject* watcher = static_cast<SimObject*>(target);
            removeFirst(watcher->mNotifyList, Notify::WatchesOther, this);
            watcher->onDeleteNotify(this);
        } else if (kind == Notify::PointerWatch) {
            *static_cast<SimObject**>(target) = nullptr;
        } else if (kind == Notify::WatchesOther) {
            removeFirst(static_cast<SimObject*>(target)->mNotifyList, Notify::WatchedBy, this);
        }
    }
}

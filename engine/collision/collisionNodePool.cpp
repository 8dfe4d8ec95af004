// The list links of the convexes' nodes and the process-wide node pool.
#include "collision/collisionNodePool.h"

#include "core/chunkAllocator.h"

#include <new>

// Splices nodes into and out of circular lists and recycles them through one free list per kind.
// An allocation takes the node behind the free list's head, or constructs a new one in chunk
// storage when that list is empty; release unlinks a node, clears its pointer and puts it back
// behind the head. The link functions overwrite a node's links, so a node must be out of a list
// before it is linked there.
void CollisionStateNode::linkAfter(CollisionStateNode* head) {
    prev = head;
    next = head->next;
    head->next->prev = this;
    head->next = this;
}

// Leaves the node linked to itself, so unlinking it again, or unlinking one that was never linked,
// changes nothing else.
void CollisionStateNode::unlink() {
    prev->next = next;
    next->prev = prev;
    next = prev = this;
}

void WorkingSetNode::linkWorkingAfter(WorkingSetNode* head) {
    workingPrev = head;
    workingNext = head->workingNext;
    head->workingNext->workingPrev = this;
    head->workingNext = this;
}

void WorkingSetNode::linkReferenceAfter(WorkingSetNode* head) {
    referencePrev = head;
    referenceNext = head->referenceNext;
    head->referenceNext->referencePrev = this;
    head->referenceNext = this;
}

// Works for a node that is in only one of the lists, because the unused pair of links points back
// at the node itself.
void WorkingSetNode::unlink() {
    workingPrev->workingNext = workingNext;
    workingNext->workingPrev = workingPrev;
    referencePrev->referenceNext = referenceNext;
    referenceNext->referencePrev = referencePrev;
    workingNext = workingPrev = referenceNext = referencePrev = this;
}

namespace {
struct NodePool {
    ChunkAllocator storage{CollisionNodePool::BlockSize};
    // The free lists, threaded through the nodes' own links.
    CollisionStateNode freeStateNodes;
    // Threaded through the working links only; the reference links of a free node stay
    // self-linked.
    WorkingSetNode freeWorkingSetNodes;
    U32 stateNodesMade = 0;
    U32 workingSetNodesMade = 0;
};

// Built on first use and kept to the end of the program, so convexes destroyed during
// static destruction still find it.
NodePool& pool() {
    static NodePool* const instance = new NodePool;
    return *instance;
}
} // namespace

CollisionStateNode* CollisionNodePool::allocateStateNode() {
    NodePool& nodes = pool();
    if (!nodes.freeStateNodes.isEmptyHead()) {
        CollisionStateNode* node = nodes.freeStateNodes.next;
        node->unlink();
        node->state = nullptr;
        return node;
    }
    ++nodes.stateNodesMade;
    // Constructing in place runs the member initialisers, which link the new node to itself.
    return new (nodes.storage.allocate(sizeof(CollisionStateNode))) CollisionStateNode;
}

WorkingSetNode* CollisionNodePool::allocateWorkingSetNode() {
    NodePool& nodes = pool();
    WorkingSetNode& head = nodes.freeWorkingSetNodes;
    if (head.workingNext != &head) {
        WorkingSetNode* node = head.workingNext;
        node->unlink();
        node->convex = nullptr;
        return node;
    }
    ++nodes.workingSetNodesMade;
    return new (nodes.storage.allocate(sizeof(WorkingSetNode))) WorkingSetNode;
}

void CollisionNodePool::release(CollisionStateNode* node) {
    // The node has to leave its convex's list before linkAfter overwrites its links. The node
    // released last is the first to be reused.
    node->unlink();
    node->state = nullptr;
    node->linkAfter(&pool().freeStateNodes);
}

void CollisionNodePool::release(WorkingSetNode* node) {
    node->unlink();
    node->convex = nullptr;
    node->linkWorkingAfter(&pool().freeWorkingSetNodes);
}

U32 CollisionNodePool::stateNodesMade() {
    return pool().stateNodesMade;
}

U32 CollisionNodePool::workingSetNodesMade() {
    return pool().workingSetNodesMade;
}

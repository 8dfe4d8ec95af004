// The nodes of the convexes' lists and the pool they come from.
//
// A CollisionStateNode puts a collision state in one convex's state list. A WorkingSetNode
// sits in two lists at once: the querier's working list (working links) and the target
// convex's reference list (reference links). Every list is circular with a self-linked
// head, and insertion is always directly after the head.
#pragma once

#include "platform/types.h"

class CollisionState;
class Convex;

struct CollisionStateNode {
    CollisionStateNode* next = this;
    CollisionStateNode* prev = this;
    // Null in a list head.
    CollisionState* state = nullptr;

    CollisionStateNode() = default;
    CollisionStateNode(const CollisionStateNode&) = delete;
    CollisionStateNode& operator=(const CollisionStateNode&) = delete;

    bool isEmptyHead() const { return next == this; }
    void linkAfter(CollisionStateNode* head);
    void unlink();
};

struct WorkingSetNode {
    WorkingSetNode* workingNext = this;
    WorkingSetNode* workingPrev = this;
    WorkingSetNode* referenceNext = this;
    WorkingSetNode* referencePrev = this;
    // The convex this node brings into the querier's working set; null in a list head.
    Convex* convex = nullptr;

    WorkingSetNode() = default;
    WorkingSetNode(const WorkingSetNode&) = delete;
    WorkingSetNode& operator=(const WorkingSetNode&) = delete;

    void linkWorkingAfter(WorkingSetNode* head);
    void linkReferenceAfter(WorkingSetNode* head);
    // Out of both lists.
    void unlink();
};

// Both node kinds come from one chunk allocator of 16376-byte blocks; released nodes wait
// on a free list of their kind and are never returned to the heap.
class CollisionNodePool {
public:
    static constexpr S32 BlockSize = 16376;

    static CollisionStateNode* allocateStateNode();
    static WorkingSetNode* allocateWorkingSetNode();
    // Unlinks the node and keeps it for reuse.
    static void release(CollisionStateNode* node);
    static void release(WorkingSetNode* node);

    // Nodes of each kind ever taken from the chunk allocator.
    static U32 stateNodesMade();
    static U32 workingSetNodesMade();
};

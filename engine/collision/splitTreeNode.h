// SplitTreeNode: one node of the splitting-plane trees that objects build of their surface
// in a box, from a caller's chunk allocator. Points on the plane's front side (distance
// above 0) go to the front child. A node without children is a leaf: a solid piece whose
// value is its material. A missing child is open space.
#pragma once

#include "math/mPlane.h"
#include "platform/types.h"

struct SplitTreeNode {
    S32 leafValue = 0;
    Plane3F plane;
    SplitTreeNode* front = nullptr;
    SplitTreeNode* back = nullptr;

    bool isLeaf() const { return !front && !back; }
};

// Box and working-set helpers the moving objects' sweeps share: a box moved to a
// position or grown on every side, the six outward planes of a box as a list's clip planes,
// and a walk over a querier's working set that survives the visit unlinking its node.
#pragma once

#include "collision/convex.h"
#include "math/mBox.h"
#include "math/mPlane.h"

inline Box3F boxAt(const Box3F& box, const Point3F& position) {
    return Box3F(box.min + position, box.max + position);
}

inline Box3F grown(const Box3F& box, F32 amount) {
    const Point3F by(amount, amount, amount);
    return Box3F(box.min - by, box.max + by);
}

template <typename List> void addBoxPlanes(List& list, const Box3F& box) {
    list.clearClipPlanes();
    const Point3F normals[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                {1, 0, 0},  {0, 1, 0},  {0, 0, 1}};
    for (U32 i = 0; i < 6; ++i) {
        const Point3F& corner = i < 3 ? box.min : box.max;
        list.addClipPlane(
            Plane3F(normals[i].x, normals[i].y, normals[i].z, -mDot(normals[i], corner)));
    }
}

template <typename Visit> void forEachWorkingConvex(Convex& querier, Visit visit) {
    WorkingSetNode& head = querier.workingList();
    for (WorkingSetNode* node = head.workingNext; node != &head;) {
        WorkingSetNode* next = node->workingNext;
        visit(node->convex);
        node = next;
    }
}

// The checks that every stored index of an interior file lies inside the table it names,
// and that a BSP is a tree; each refusal logs owner, table, entry and the index at fault.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

namespace InteriorTableCheck {

// value < limit.
bool index(const char* owner, const char* table, U32 entry, const char* field, U64 value,
           U64 limit);
// start + count <= limit.
bool range(const char* owner, const char* table, U32 entry, const char* field, U64 start, U64 count,
           U64 limit);
// count <= limit.
bool atMost(const char* owner, const char* table, U32 entry, const char* field, U64 count,
            U64 limit);
// Every entry of a table of plane references, point or other indices below its limit;
// planeRefs drops the flip bit first.
bool planeRefs(const char* owner, const char* table, const Vector<U16>& refs, U32 planeCount);
bool indices(const char* owner, const char* table, const Vector<U32>& values, U32 limit);
bool indices(const char* owner, const char* table, const Vector<U16>& values, U32 limit);
// 32-bit surface references: bit 31 names a hidden surface, else a surface.
bool surfaceRefs(const char* owner, const char* table, const Vector<U32>& refs, U32 surfaceCount,
                 U32 hiddenSurfaceCount);

// A BSP node as far as its shape goes: three 16-bit references.
struct BSPLinks {
    U16 planeRef;
    U16 front;
    U16 back;
};

// The links of any node record with planeRef, frontIndex and backIndex.
template <class Node> Vector<BSPLinks> linksOf(const Vector<Node>& nodes) {
    Vector<BSPLinks> links;
    links.setSize(nodes.size());
    for (U32 i = 0; i < nodes.size(); ++i) {
        links[i] = {nodes[i].planeRef, nodes[i].frontIndex, nodes[i].backIndex};
    }
    return links;
}

// Children name nodes, solid leaves or (when zoneCount is given) zones inside their tables
// (zone 4095 names none), every plane inside the planes, and the nodes form a tree: no node
// is the child of two, the root of none, and every node is reached from a node that is
// nobody's child (so no cycle exists anywhere). Walks over such a tree end.
bool bspTree(const char* owner, const char* table, const Vector<BSPLinks>& nodes, U32 planeCount,
             U32 solidLeafCount, const U32* zoneCount);

} // namespace InteriorTableCheck

// Index and range checks of interior tables, and the BSP tree check.
#include "interior/interiorTableCheck.h"

#include "core/log.h"

namespace InteriorTableCheck {

namespace {

// Compares indices, counts and ranges with the sizes of the tables they refer to, logging and
// returning false at the first that does not fit. The table-wide checks loop over index, the
// single-value test. bspTree adds the shape of the tree: childLink tallies in parentCounts how
// often each node is named as a child, and everyNodeReached reads the finished tally to find nodes
// that no root leads to. Nothing is kept between calls.
constexpr U16 LeafReference = 0x8000;
constexpr U16 SolidLeaf = 0x4000;
// A child reference packs two flag bits above a 14-bit index: 0xC005 is solid leaf 5, 0x8002 is
// zone 2 and 0x0007 is node 7.
constexpr U16 LeafIndexMask = 0x3FFF;
constexpr U16 NoZone = 0x0FFF;
constexpr U16 PlaneIndexMask = 0x7FFF;

// One child reference of node entry; notes a child node in parentCounts.
bool childLink(const char* owner, const char* table, U32 entry, const char* side, U16 child,
               U32 solidLeafCount, const U32* zoneCount, Vector<U8>& parentCounts) {
    if (child & LeafReference) {
        const U32 leaf = child & LeafIndexMask;
        if (child & SolidLeaf) {
            return index(owner, table, entry, side, leaf, solidLeafCount);
        }
        // A null zoneCount skips the zone check. 0x8FFF masks to 0x0FFF and passes whatever the
        // number of zones.
        return !zoneCount || leaf == NoZone || index(owner, table, entry, side, leaf, *zoneCount);
    }
    // This bound must hold before parentCounts, sized to the node count, is indexed below.
    if (!index(owner, table, entry, side, child, parentCounts.size())) {
        return false;
    }
    if (child == 0) {
        Con::logError("%s: %s entry %u names the root as its %s", owner, table, entry, side);
        return false;
    }
    // A second parent is refused, even when one node names the same child on both sides. bspTree
    // stops at that refusal, so the byte counter cannot overflow.
    if (parentCounts[child]++ != 0) {
        Con::logError("%s: %s entry %u is the child of two nodes", owner, table, U32(child));
        return false;
    }
    return true;
}

// Marks every node reached from the nodes that are nobody's child; false when one is left,
// which then lies on a cycle or below one.
bool everyNodeReached(const char* owner, const char* table, const Vector<BSPLinks>& nodes,
                      const Vector<U8>& parentCounts) {
    Vector<U32> pending;
    Vector<U8> reached;
    reached.setSize(nodes.size());
    // Each node has at most one parent by now, so none is pushed twice and the walk ends. If nodes
    // 1 and 2 name each other, both have count 1, neither starts the walk, and entry 1 is
    // reported.
    for (U32 i = 0; i < nodes.size(); ++i) {
        if (parentCounts[i] == 0) {
            pending.pushBack(i);
        }
    }
    while (!pending.empty()) {
        const U32 node = pending.last();
        pending.popBack();
        reached[node] = 1;
        for (U16 child : {nodes[node].front, nodes[node].back}) {
            if (!(child & LeafReference)) {
                pending.pushBack(child);
            }
        }
    }
    for (U32 i = 0; i < nodes.size(); ++i) {
        if (!reached[i]) {
            Con::logError("%s: %s entry %u lies on a cycle", owner, table, i);
            return false;
        }
    }
    return true;
}

} // namespace

bool index(const char* owner, const char* table, U32 entry, const char* field, U64 value,
           U64 limit) {
    if (value < limit) {
        return true;
    }
    Con::logError("%s: %s entry %u names %s %llu of %llu", owner, table, entry, field,
                  static_cast<unsigned long long>(value), static_cast<unsigned long long>(limit));
    return false;
}

bool range(const char* owner, const char* table, U32 entry, const char* field, U64 start, U64 count,
           U64 limit) {
    // An empty range starting exactly at limit passes. The sum is taken in 64 bits, so 32-bit
    // operands cannot wrap: 0xFFFFFFFF plus 1 stays above any 32-bit limit.
    if (start + count <= limit) {
        return true;
    }
    Con::logError("%s: %s entry %u names %s %llu to %llu of %llu", owner, table, entry, field,
                  static_cast<unsigned long long>(start),
                  static_cast<unsigned long long>(start + count),
                  static_cast<unsigned long long>(limit));
    return false;
}

bool atMost(const char* owner, const char* table, U32 entry, const char* field, U64 count,
            U64 limit) {
    if (count <= limit) {
        return true;
    }
    Con::logError("%s: %s entry %u has %llu %s, more than %llu", owner, table, entry,
                  static_cast<unsigned long long>(count), field,
                  static_cast<unsigned long long>(limit));
    return false;
}

bool planeRefs(const char* owner, const char* table, const Vector<U16>& refs, U32 planeCount) {
    for (U32 i = 0; i < refs.size(); ++i) {
        // The top bit is masked off first, so 0x8003 is tested as plane 3.
        if (!index(owner, table, i, "plane", refs[i] & PlaneIndexMask, planeCount)) {
            return false;
        }
    }
    return true;
}

bool indices(const char* owner, const char* table, const Vector<U32>& values, U32 limit) {
    for (U32 i = 0; i < values.size(); ++i) {
        if (!index(owner, table, i, "entry", values[i], limit)) {
            return false;
        }
    }
    return true;
}

bool indices(const char* owner, const char* table, const Vector<U16>& values, U32 limit) {
    for (U32 i = 0; i < values.size(); ++i) {
        if (!index(owner, table, i, "entry", values[i], limit)) {
            return false;
        }
    }
    return true;
}

bool surfaceRefs(const char* owner, const char* table, const Vector<U32>& refs, U32 surfaceCount,
                 U32 hiddenSurfaceCount) {
    for (U32 i = 0; i < refs.size(); ++i) {
        // 0x80000002 is hidden surface 2, held against hiddenSurfaceCount; 0x00000002 is surface
        // 2, held against surfaceCount.
        const bool hidden = (refs[i] & 0x80000000u) != 0;
        const U32 value = refs[i] & 0x7FFFFFFFu;
        if (!(hidden ? index(owner, table, i, "hidden surface", value, hiddenSurfaceCount)
                     : index(owner, table, i, "surface", value, surfaceCount))) {
            return false;
        }
    }
    return true;
}

bool bspTree(const char* owner, const char* table, const Vector<BSPLinks>& nodes, U32 planeCount,
             U32 solidLeafCount, const U32* zoneCount) {
    Vector<U8> parentCounts;
    parentCounts.setSize(nodes.size());
    for (U32 i = 0; i < nodes.size(); ++i) {
        const BSPLinks& node = nodes[i];
        // Every link must pass before the walk below, which indexes nodes by child without testing
        // again. An empty node table passes.
        if (!index(owner, table, i, "plane", node.planeRef & PlaneIndexMask, planeCount) ||
            !childLink(owner, table, i, "front child", node.front, solidLeafCount, zoneCount,
                       parentCounts) ||
            !childLink(owner, table, i, "back child", node.back, solidLeafCount, zoneCount,
                       parentCounts)) {
            return false;
        }
    }
    return everyNodeReached(owner, table, nodes, parentCounts);
}

} // namespace InteriorTableCheck

// The tables derived right after a detail level is read and checked: each zone's planes,
// every BSP node's terminal zone and each surface's zone. No walk recurses: a tree from a
// file may be as deep as it has nodes.
#include "interior/interior.h"

#include <algorithm>

namespace {

// A subtree's single value: a zone, all solid, or several.
constexpr S32 ResolvesSolid = -1;
constexpr S32 ResolvesMixed = -2;

S32 leafValue(U16 reference) {
    if (reference & Interior::SolidLeaf) {
        return ResolvesSolid;
    }
    return reference & Interior::LeafIndexMask;
}

} // namespace

void Interior::buildZonePlanes() {
    zonePlaneRefs.clear();
    Vector<U16> zonePlanes;
    for (Zone& zone : zones) {
        zonePlanes.clear();
        for (U32 k = 0; k < zone.surfaceCount; ++k) {
            const Surface& surface = surfaces[zoneSurfaces[zone.surfaceStart + k]];
            zonePlanes.pushBack(surface.planeRef & PlaneIndexMask);
        }
        std::sort(zonePlanes.begin(), zonePlanes.end());
        U16* const last = std::unique(zonePlanes.begin(), zonePlanes.end());
        zone.planeStart = zonePlaneRefs.size();
        zone.planeCount = U16(last - zonePlanes.begin());
        for (const U16* plane = zonePlanes.begin(); plane != last; ++plane) {
            zonePlaneRefs.pushBack(*plane);
        }
    }
}

void Interior::buildTerminalZones() {
    for (BSPNode& node : bspNodes) {
        node.terminalZone = TerminalMixed;
    }
    if (bspNodes.empty()) {
        return;
    }
    // Nodes in depth-first order from the root; reversed, every node follows its subtree.
    Vector<U16> order;
    Vector<U16> pending;
    pending.pushBack(0);
    while (!pending.empty()) {
        const U16 node = pending.last();
        pending.popBack();
        order.pushBack(node);
        for (U16 child : {bspNodes[node].frontIndex, bspNodes[node].backIndex}) {
            if (!(child & LeafReference)) {
                pending.pushBack(child);
            }
        }
    }
    Vector<S32> values;
    values.setSize(bspNodes.size());
    for (U32 i = order.size(); i-- > 0;) {
        const BSPNode& node = bspNodes[order[i]];
        const S32 front =
            node.frontIndex & LeafReference ? leafValue(node.frontIndex) : values[node.frontIndex];
        const S32 back =
            node.backIndex & LeafReference ? leafValue(node.backIndex) : values[node.backIndex];
        values[order[i]] = front == back ? front : ResolvesMixed;
    }
    // From the root down to the first node of each branch whose subtree has one value.
    pending.pushBack(0);
    while (!pending.empty()) {
        const U16 index = pending.last();
        pending.popBack();
        BSPNode& node = bspNodes[index];
        if (values[index] != ResolvesMixed) {
            node.terminalZone = values[index] == ResolvesSolid
                                    ? TerminalSolid
                                    : U16(TerminalZoneFlag | U16(values[index]));
            continue;
        }
        for (U16 child : {node.frontIndex, node.backIndex}) {
            if (!(child & LeafReference)) {
                pending.pushBack(child);
            }
        }
    }
}

void Interior::buildSurfaceZones() {
    surfaceZones.setSize(surfaces.size());
    for (S32& zone : surfaceZones) {
        zone = -1;
    }
    for (U32 z = 0; z < zones.size(); ++z) {
        for (U32 k = 0; k < zones[z].surfaceCount; ++k) {
            surfaceZones[zoneSurfaces[zones[z].surfaceStart + k]] = S32(z) - 1;
        }
    }
}

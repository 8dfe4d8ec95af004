// The BSP queries of a point and of a box: the zone holding a point, the zones a placed box
// reaches and the drawn surfaces near a box. A box walks the tree as a polyhedron cut by
// every node plane it crosses, each piece following its own side.
#include "interior/interior.h"

#include "interior/boxPolyhedron.h"

namespace {

// The work objects of the box queries, kept from the first query on so that later ones
// allocate nothing. Main thread only.
struct BoxWalk {
    struct Step {
        U32 list;
        U32 popCount;
        U16 node;
    };
    BoxPolyhedron polyhedron;
    IndexSet surfaces;
    Vector<Step> steps;
    Vector<U16> planeStack; // the planes that cut the polyhedron on the current path

    void popPlanes(U32 count) {
        for (U32 i = 0; i < count; ++i) {
            planeStack.popBack();
        }
    }
};

BoxWalk& boxWalk() {
    static BoxWalk walk;
    return walk;
}

bool isLeaf(U16 reference) {
    return (reference & Interior::LeafReference) != 0;
}

} // namespace

// Walks the box through the tree; leaf(reference) handles each leaf a piece reaches and
// terminal(node) may answer a whole subtree (true: do not descend).
template <class Leaf, class Terminal>
void Interior::walkBox(Leaf leaf, Terminal terminal) const {
    BoxWalk& walk = boxWalk();
    walk.steps.clearKeepingStorage();
    walk.planeStack.clearKeepingStorage();
    walk.steps.pushBack({0, 0, 0});
    while (!walk.steps.empty()) {
        const BoxWalk::Step step = walk.steps.last();
        walk.steps.popBack();
        if (isLeaf(step.node)) {
            leaf(step.node, walk.planeStack);
            walk.popPlanes(step.popCount);
            continue;
        }
        const BSPNode& node = bspNodes[step.node];
        if (terminal(node)) {
            walk.popPlanes(step.popCount);
            continue;
        }
        const BoxPolyhedron::CutLists lists =
            walk.polyhedron.cut(step.list, getPlane(node.planeRef));
        if (lists.front != -1 && lists.back != -1) {
            walk.planeStack.pushBack(node.planeRef);
            walk.steps.pushBack({U32(lists.front), step.popCount + 1, node.frontIndex});
            walk.steps.pushBack({U32(lists.back), 0, node.backIndex});
        } else if (lists.front != -1) {
            walk.steps.pushBack({U32(lists.front), step.popCount, node.frontIndex});
        } else if (lists.back != -1) {
            walk.steps.pushBack({U32(lists.back), step.popCount, node.backIndex});
        } else {
            walk.popPlanes(step.popCount);
        }
    }
}

S32 Interior::zoneOfPoint(const Point3F& point) const {
    if (bspNodes.empty()) {
        return -1;
    }
    U16 reference = 0;
    while (!isLeaf(reference)) {
        const BSPNode& node = bspNodes[reference];
        reference = getPlane(node.planeRef).distanceTo(point) >= 0.0f ? node.frontIndex
                                                                       : node.backIndex;
    }
    if (reference & SolidLeaf) {
        return -1;
    }
    const U16 zone = reference & LeafIndexMask;
    return zone == NoZone ? -1 : S32(zone);
}

bool Interior::zonesInBox(const Box3F& box, const Matrix44F& transform, U16* zones,
                          U32& count) const {
    if (bspNodes.empty()) {
        return true;
    }
    const U32 firstCount = count;
    auto add = [&](U32 zone) {
        if (zone == NoZone) {
            return;
        }
        for (U32 i = 0; i < count; ++i) {
            if (zones[i] == zone) {
                return;
            }
        }
        zones[count++] = U16(zone);
    };
    boxWalk().polyhedron.build(box, transform);
    walkBox(
        [&](U16 leaf, const Vector<U16>&) {
            if (!(leaf & SolidLeaf)) {
                add(leaf & LeafIndexMask);
            }
        },
        [&](const BSPNode& node) {
            if (!(node.terminalZone & TerminalZoneFlag)) {
                return false;
            }
            const U32 zone = node.terminalZone & ~TerminalZoneFlag;
            if (node.terminalZone != TerminalSolid) {
                add(zone);
            }
            return true;
        });
    bool outside = count == firstCount;
    for (U32 i = 0; i < count;) {
        if (zones[i] == OutsideZone) {
            zones[i] = zones[--count];
            outside = true;
        } else {
            ++i;
        }
    }
    return outside;
}

bool Interior::surfacesInBox(const Box3F& box, U32* out, U32& count) const {
    if (bspNodes.empty()) {
        return count != 0;
    }
    BoxWalk& walk = boxWalk();
    walk.polyhedron.build(box, Matrix44F());
    walk.surfaces.clear();
    walkBox(
        [&](U16 leaf, const Vector<U16>& planeStack) {
            if (!(leaf & SolidLeaf)) {
                return;
            }
            const BSPSolidLeaf& solid = solidLeaves[leaf & LeafIndexMask];
            for (U32 k = 0; k < solid.surfaceCount; ++k) {
                const U32 reference = solidLeafSurfaces[solid.surfaceIndex + k];
                const U16 plane = surfacePlaneRef(reference) & PlaneIndexMask;
                for (U16 cutPlane : planeStack) {
                    if ((cutPlane & PlaneIndexMask) == plane) {
                        walk.surfaces.insert(reference);
                        break;
                    }
                }
            }
        },
        [](const BSPNode&) { return false; });
    for (U32 i = 0; i < walk.surfaces.count(); ++i) {
        if (!(walk.surfaces.at(i) & HiddenSurfaceReference)) {
            out[count++] = walk.surfaces.at(i);
        }
    }
    return count != 0;
}

U16 Interior::surfacePlaneRef(U32 reference) const {
    if (reference & HiddenSurfaceReference) {
        return hiddenSurfaces[reference & SurfaceIndexMask].planeRef;
    }
    return surfaces[reference].planeRef;
}

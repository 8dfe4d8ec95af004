// The ray cast: the first point at which a segment enters solid space, walking the BSP
// front to back along the segment, with the normal it meets and the surface holding it.
#include "interior/interior.h"

#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "platform/platformString.h"
#include "sim/rayHitInfo.h"

namespace {

constexpr U16 NoEntryPlane = 0xFFFF;

// One part of the segment still to walk, from the node it has reached.
struct RaySegment {
    U16 node;
    U16 entryPlane; // the plane where the part begins, or NoEntryPlane at the start point
    Point3F start;
    Point3F end;
};

// Sends the part at a node on to the children it reaches, the far part pushed first.
void splitSegment(const Interior& interior, const RaySegment& part, Vector<RaySegment>& pending) {
    const Interior::BSPNode& node = interior.bspNodes[part.node];
    const Plane3F plane = interior.getPlane(node.planeRef);
    const Point3F& a = part.start;
    const Point3F& b = part.end;
    const U16 entryPlane = part.entryPlane;
    const S32 sa = plane.classifyPoint(a);
    const S32 sb = plane.classifyPoint(b);
    if (sa == 0 && sb == 0) {
        // In the plane: both sides are walked, back first, but a leaf child is not entered.
        if (!(node.frontIndex & Interior::LeafReference)) {
            pending.pushBack({node.frontIndex, entryPlane, a, b});
        }
        if (!(node.backIndex & Interior::LeafReference)) {
            pending.pushBack({node.backIndex, entryPlane, a, b});
        }
    } else if (sa >= 0 && sb >= 0) {
        pending.pushBack({node.frontIndex, entryPlane, a, b});
    } else if (sa <= 0 && sb <= 0) {
        pending.pushBack({node.backIndex, entryPlane, a, b});
    } else {
        Point3F middle;
        middle.interpolate(a, b, plane.segmentFraction(a, b));
        const U16 nearChild = sa < 0 ? node.backIndex : node.frontIndex;
        const U16 farChild = sa < 0 ? node.frontIndex : node.backIndex;
        pending.pushBack({farChild, node.planeRef, middle, b});
        pending.pushBack({nearChild, entryPlane, a, middle});
    }
}

} // namespace

bool Interior::rayCast(const Point3F& start, const Point3F& end, RayHitInfo* hit) const {
    if (!rayCastNode(0, NoEntryPlane, start, end, hit)) {
        return false;
    }
    const Point3F along = end - start;
    const F32 length = along.length();
    hit->t = length <= 0.000001f ? 0.0f : mDot(hit->point - start, along) / (length * length);
    return true;
}

// The parts wait on a stack, nearer parts on top, so the first solid leaf popped is the
// first the segment enters; no recursion, so a deep tree from a file cannot exhaust the
// program's stack. Nodes are classified by their oriented planes, as the point query does:
// the front child holds the oriented plane's positive side.
bool Interior::rayCastNode(U16 node, U16 entryPlane, const Point3F& start, const Point3F& end,
                           RayHitInfo* hit) const {
    if (bspNodes.empty()) {
        return false;
    }
    static thread_local Vector<RaySegment> pending;
    pending.clearKeepingStorage();
    pending.pushBack({node, entryPlane, start, end});
    while (!pending.empty()) {
        const RaySegment part = pending.last();
        pending.popBack();
        if (!(part.node & LeafReference)) {
            splitSegment(*this, part, pending);
            continue;
        }
        if (part.node & SolidLeaf) {
            fillRayHit(part.node & LeafIndexMask, part.entryPlane, part.start, part.end, hit);
            return true;
        }
    }
    return false;
}

void Interior::fillRayHit(U32 solidLeaf, U16 entryPlane, const Point3F& a, const Point3F& b,
                          RayHitInfo* hit) const {
    hit->point = a;
    hit->surfaceIndex = -1;
    if (entryPlane == NoEntryPlane) {
        // The segment starts in solid space: it enters on no plane and through no surface.
        hit->normal = a.equals(b) ? Point3F(0.0f, 0.0f, 1.0f) : a - b;
        hit->normal.normalize();
        return;
    }
    const Plane3F plane = getPlane(entryPlane);
    hit->normal = plane.normal();
    if (plane.classifyPoint(b) > 0) {
        hit->normal = -hit->normal;
    }
    const BSPSolidLeaf& leaf = solidLeaves[solidLeaf];
    for (U32 k = 0; k < leaf.surfaceCount; ++k) {
        const U32 reference = solidLeafSurfaces[leaf.surfaceIndex + k];
        if (reference & HiddenSurfaceReference) {
            continue;
        }
        const Surface& surface = surfaces[reference];
        if ((surface.planeRef & PlaneIndexMask) != (entryPlane & PlaneIndexMask) ||
            !outlineContains(reference, a)) {
            continue;
        }
        hit->surfaceIndex = S32(reference);
        const char* name = materialList->getMaterialName(surface.textureIndex);
        name = name ? name : "";
        const S32 material = MaterialPropertyMap::instance()->indexOf(name);
        hit->material = material < 0 ? 0 : U32(material);
        stringCopyN(hit->textureName, name, RayHitInfo::TextureNameLength);
        hit->textureName[RayHitInfo::TextureNameLength] = '\0';
        return;
    }
}

bool Interior::outlineContains(U32 surfaceIndex, const Point3F& point) const {
    U32 outline[MaxSurfaceWinding];
    U32 count = 0;
    surfaceOutline(surfaceIndex, outline, count);
    const Point3F normal = getPlane(surfaces[surfaceIndex].planeRef).normal();
    for (U32 i = 0; i < count; ++i) {
        const Point3F& p0 = points[outline[i]].point;
        const Point3F& p1 = points[outline[(i + 1) % count]].point;
        Point3F side;
        mCrossProduct(point - p0, p1 - p0, side);
        if (mDot(side, normal) < 0.0f) {
            return false;
        }
    }
    return true;
}

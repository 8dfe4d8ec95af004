// ShadowVolumeTree: volumes, insertion, clipping and lit areas.
#include "sceneGraph/shadowVolumeTree.h"

#include "platform/platformMemory.h"
#include "sceneGraph/lightManager.h"

#include <cmath>
#include <new>

// ---- Block pool ----------------------------------------------------------------------------

ShadowVolumeTree::BlockPool::BlockPool(U32 pieceBytes)
    : mPieceBytes((pieceBytes + 7u) & ~7u), mPiecesPerBlock(BlockBytes / mPieceBytes),
      mUsedInLast(mPiecesPerBlock) {}

// Only raw blocks are freed and no destructors run, so a type kept in the pool must own nothing.
ShadowVolumeTree::BlockPool::~BlockPool() {
    for (U8* block : mBlocks) {
        memoryFree(block);
    }
}

// Hands out raw memory, first from the pieces given back and then from the last block. A reused
// piece still holds old bytes, so callers construct in place. Blocks never move, which keeps node
// and polygon pointers valid as the pool grows.
void* ShadowVolumeTree::BlockPool::take() {
    if (mFree) {
        void* piece = mFree;
        mFree = *static_cast<void**>(piece);
        return piece;
    }
    // The constructor sets mUsedInLast to a full block, so the first call allocates too and last()
    // is not asked of an empty list.
    if (mUsedInLast == mPiecesPerBlock) {
        mBlocks.pushBack(static_cast<U8*>(ENV_ALLOC(BlockBytes)));
        mUsedInLast = 0;
    }
    return mBlocks.last() + size_t(mUsedInLast++) * mPieceBytes;
}

// The free list link is written over the start of the piece, so anything still needed from it must
// be read beforehand.
void ShadowVolumeTree::BlockPool::give(void* piece) {
    *static_cast<void**>(piece) = mFree;
    mFree = piece;
}

// ---- Construction, polygons, planes --------------------------------------------------------

ShadowVolumeTree::ShadowVolumeTree()
    : mNodePool(sizeof(ShadowNode)), mPolyPool(sizeof(ShadowPoly)) {}

ShadowVolumeTree::~ShadowVolumeTree() {
    for (SurfaceInfo* surface : mSurfaces) {
        delete surface;
    }
    // Nodes and polygons are plain records: their blocks go with the pools.
}

ShadowVolumeTree::ShadowPoly* ShadowVolumeTree::newPoly() {
    return new (mPolyPool.take()) ShadowPoly();
}

// The copy leaves the original's chain; otherwise releasing the copy would also give back the
// polygons that follow the original.
ShadowVolumeTree::ShadowPoly* ShadowVolumeTree::clonePoly(const ShadowPoly* poly) {
    ShadowPoly* copy = new (mPolyPool.take()) ShadowPoly(*poly);
    copy->next = nullptr;
    return copy;
}

// Releases every polygon linked through next, not just the first, so a single part must be
// unlinked before it is passed. Null is accepted.
void ShadowVolumeTree::releasePoly(ShadowPoly* chain) {
    while (chain) {
        ShadowPoly* next = chain->next;
        mPolyPool.give(chain);
        chain = next;
    }
}

ShadowVolumeTree::ShadowNode* ShadowVolumeTree::newNode() {
    return new (mNodePool.take()) ShadowNode();
}

// Gives back this node alone; its children stay allocated, and freeSubtree or the chain loop in
// reset deals with them.
void ShadowVolumeTree::freeNode(ShadowNode* node) {
    mNodePool.give(node);
}

void ShadowVolumeTree::freeSubtree(ShadowNode* node) {
    if (!node) {
        return;
    }
    freeSubtree(node->front);
    freeSubtree(node->back);
    freeNode(node);
}

// Nodes keep the index and not a pointer, because the list may move its storage when it grows.
U32 ShadowVolumeTree::addPlane(const Plane3F& plane) {
    mPlanes.pushBack(plane);
    return mPlanes.size() - 1;
}

// The tree owns the surface and deletes it at the next reset, so the returned pointer must not be
// kept beyond that.
ShadowVolumeTree::SurfaceInfo* ShadowVolumeTree::addSurface(U32 surfaceIndex,
                                                            const Plane3F& plane) {
    SurfaceInfo* surface = new SurfaceInfo;
    surface->surfaceIndex = surfaceIndex;
    surface->planeIndex = addPlane(plane);
    mSurfaces.pushBack(surface);
    return surface;
}

// ---- Volumes -------------------------------------------------------------------------------

void ShadowVolumeTree::buildShadowVolume(ShadowPoly* poly, const LightDescription& light) {
    // Other light types and polygons without an area get no volume. Their shadowVolume stays as it
    // was, and insertPolygon lets a polygon with a negative one cast no shadow.
    if (light.type != LightDescription::Vector || poly->numPoints < 3) {
        return;
    }
    const Point3F offset = light.direction * 10.0f;
    Point3F centre;
    for (U32 i = 0; i < poly->numPoints; ++i) {
        centre = centre + poly->points[i];
    }
    centre = centre * (1.0f / F32(poly->numPoints));
    // A point just inside the shadow: every plane of the volume faces it.
    const Point3F shadowed = centre + offset * 0.5f;

    ShadowNode* head = nullptr;
    ShadowNode** link = &head;
    const S32 volume = S32(mShadowVolumes.size());
    // Each plane is turned to have the shadow in front and is linked through front. A point in
    // front of the whole chain is therefore in shadow, and a null front marks the end of a volume,
    // which insertion and clipping rely on. The plane is taken by value, so flipping it leaves the
    // polygon's own plane alone.
    auto append = [&](Plane3F plane) {
        if (plane.distanceTo(shadowed) < 0.0f) {
            plane.set(-plane.x, -plane.y, -plane.z, -plane.d);
        }
        ShadowNode* node = newNode();
        node->planeIndex = addPlane(plane);
        node->shadowVolume = volume;
        *link = node;
        link = &node->front;
        return node;
    };
    for (U32 i = 0; i < poly->numPoints; ++i) {
        const Point3F& p = poly->points[i];
        const Point3F& q = poly->points[(i + 1) % poly->numPoints];
        // Repeated points span no edge and would give a plane without a direction.
        if (p == q) {
            continue;
        }
        Plane3F edge;
        // The side plane holds the edge and the light direction. A triangle yields three of these
        // plus its own plane, so four nodes.
        edge.setFromThreePoints(p, q, q + offset);
        append(edge);
    }
    // The polygon's own plane comes last and carries the surface. Being behind only this node
    // means lying within the outline but on the light's side, which is how insertPolygon
    // recognises a surface that the new polygon shades.
    ShadowNode* own = append(poly->plane);
    own->surfaceInfo = poly->surfaceInfo;
    mShadowVolumes.pushBack(head);
    poly->shadowVolume = volume;
    if (poly->surfaceInfo && !poly->surfaceInfo->shadowVolume) {
        poly->surfaceInfo->shadowVolume = head;
    }
}

// The tree gets its own nodes because insertion hangs other volumes on their back slots, while the
// stored chain must stay a plain list for clipOutsideVolume. The two are also freed separately in
// reset. Planes are shared by index.
ShadowVolumeTree::ShadowNode* ShadowVolumeTree::copyChain(const ShadowNode* chain) {
    ShadowNode* head = nullptr;
    ShadowNode** link = &head;
    for (; chain; chain = chain->front) {
        ShadowNode* node = newNode();
        node->planeIndex = chain->planeIndex;
        node->shadowVolume = chain->shadowVolume;
        node->surfaceInfo = chain->surfaceInfo;
        *link = node;
        link = &node->front;
    }
    return head;
}

// Keeps each volume once per surface, since several fragments of one polygon can report the same
// pair. A missing surface or a negative volume is ignored.
void ShadowVolumeTree::noteShadowed(SurfaceInfo* surface, S32 volume) {
    if (!surface || volume < 0) {
        return;
    }
    for (U32 listed : surface->shadowedVolumes) {
        if (listed == U32(volume)) {
            return;
        }
    }
    surface->shadowedVolumes.pushBack(U32(volume));
}

// ---- Classification and splitting ----------------------------------------------------------

ShadowVolumeTree::Side ShadowVolumeTree::classify(const ShadowPoly* poly,
                                                  const Plane3F& plane) const {
    // Points closer to the plane than Epsilon count for neither side, so a polygon that touches
    // the plane with one edge is not split, and one lying wholly within the tolerance is On.
    bool front = false;
    bool back = false;
    for (U32 i = 0; i < poly->numPoints; ++i) {
        const F32 distance = plane.distanceTo(poly->points[i]);
        front = front || distance >= Epsilon;
        back = back || distance <= -Epsilon;
    }
    if (front && back) {
        return Split;
    }
    return front ? Front : back ? Back : On;
}

// Leaves poly to the caller, who still has to release it. Both parts inherit its surface and
// volume, so fragments keep reporting for the same polygon.
void ShadowVolumeTree::splitPolygonAt(const ShadowPoly* poly, const Plane3F& plane,
                                      ShadowPoly*& front, ShadowPoly*& back) {
    front = newPoly();
    back = newPoly();
    for (ShadowPoly* part : {front, back}) {
        part->plane = poly->plane;
        part->shadowVolume = poly->shadowVolume;
        part->surfaceInfo = poly->surfaceInfo;
        part->target = poly->target;
    }
    // A convex polygon gains at most one point per part; a part at the limit keeps what fits.
    auto add = [](ShadowPoly* part, const Point3F& p) {
        if (part->numPoints < KVUtil::MaxWindingPoints) {
            part->points[part->numPoints++] = p;
        }
    };
    const U32 count = poly->numPoints;
    for (U32 i = 0; i < count; ++i) {
        const Point3F& a = poly->points[i];
        const Point3F& b = poly->points[(i + 1) % count];
        const F32 da = plane.distanceTo(a);
        const F32 db = plane.distanceTo(b);
        const S32 sa = da >= Epsilon ? 1 : da <= -Epsilon ? -1 : 0;
        const S32 sb = db >= Epsilon ? 1 : db <= -Epsilon ? -1 : 0;
        // A point on the plane goes to both parts, so it needs no crossing point.
        if (sa >= 0) {
            add(front, a);
        }
        if (sa <= 0) {
            add(back, a);
        }
        // Only ends on strictly opposite sides make a crossing, so the divisor is at least twice
        // Epsilon. With da = 3 and db = -1 the cut lies 3 / 4 of the way from a to b.
        if (sa * sb < 0) {
            Point3F cross;
            cross.interpolate(a, b, da / (da - db));
            add(front, cross);
            add(back, cross);
        }
    }
}

// ---- Insertion -----------------------------------------------------------------------------

void ShadowVolumeTree::insertPolygon(ShadowNode** slot, ShadowPoly* poly,
                                     ShadowNode* lastChainEnd) {
    // The first polygon with a surface marks where the lasting occluders end; reset drops the
    // volumes and planes from here on. Occluders meant to survive a reset must therefore be built
    // and inserted earlier.
    if (poly->surfaceInfo && mFirstLitVolume < 0) {
        mFirstLitVolume =
            S32(poly->shadowVolume >= 0 ? U32(poly->shadowVolume) : mShadowVolumes.size());
        mFirstLitPlane = mPlanes.size();
        if (poly->shadowVolume >= 0) {
            // The planes of this polygon's own volume go with it.
            mFirstLitPlane = mShadowVolumes[U32(poly->shadowVolume)]->planeIndex;
        }
    }
    // Walks down the tree, going to front while the polygon may still be inside a volume and to
    // back once it is outside. It takes over poly, which is released on every way out.
    while (true) {
        ShadowNode* node = *slot;
        if (!node) {
            // An empty tree or an empty back slot: the polygon becomes an occluder.
            if (poly->shadowVolume >= 0) {
                *slot = copyChain(mShadowVolumes[U32(poly->shadowVolume)]);
                // The polygon was behind the end of that chain, so it stands between the light and
                // that surface, and the surface is in its shadow.
                if (lastChainEnd) {
                    noteShadowed(lastChainEnd->surfaceInfo, poly->shadowVolume);
                }
            }
            releasePoly(poly);
            return;
        }
        const Side side = classify(poly, mPlanes[node->planeIndex]);
        if (side == Split) {
            ShadowPoly* front = nullptr;
            ShadowPoly* back = nullptr;
            splitPolygonAt(poly, mPlanes[node->planeIndex], front, back);
            releasePoly(poly);
            // Both parts start again at the same slot, where each now falls on one side. Adding
            // nodes below does not move the slot, and no planes are added during insertion.
            insertPolygon(slot, front, lastChainEnd);
            insertPolygon(slot, back, lastChainEnd);
            return;
        }
        // On goes with Front, so a polygon lying in an occluder's plane and within its outline
        // counts as shadowed.
        if (side == Front || side == On) {
            if (!node->front) {
                // Inside that volume: the polygon's surface lies in its shadow.
                noteShadowed(poly->surfaceInfo, node->shadowVolume);
                releasePoly(poly);
                return;
            }
            slot = &node->front;
            continue;
        }
        // A node without a front ends a volume. It is remembered in case the polygon becomes an
        // occluder further down.
        if (!node->front) {
            lastChainEnd = node;
        }
        slot = &node->back;
    }
}

// ---- Tests and clipping --------------------------------------------------------------------

bool ShadowVolumeTree::testPolygon(ShadowNode* node, const ShadowPoly* poly) {
    // Running out of nodes means being outside the volumes met on the way, so nothing is hit.
    if (!node) {
        return false;
    }
    const Side side = classify(poly, mPlanes[node->planeIndex]);
    if (side == Split) {
        ShadowPoly* front = nullptr;
        ShadowPoly* back = nullptr;
        splitPolygonAt(poly, mPlanes[node->planeIndex], front, back);
        // The second part is tested only if the first misses. Just the two parts are released, as
        // poly remains the caller's.
        const bool hit = testPolygon(node, front) || testPolygon(node, back);
        releasePoly(front);
        releasePoly(back);
        return hit;
    }
    if (side == Back) {
        return testPolygon(node->back, poly);
    }
    return !node->front || testPolygon(node->front, poly);
}

// Takes over a single unlinked polygon and returns the lit pieces as a chain, or null when all of
// it is in shadow.
ShadowVolumeTree::ShadowPoly* ShadowVolumeTree::clipAgainstTree(ShadowNode* node,
                                                                ShadowPoly* poly) {
    if (!node) {
        return poly;
    }
    const Side side = classify(poly, mPlanes[node->planeIndex]);
    if (side == Split) {
        ShadowPoly* front = nullptr;
        ShadowPoly* back = nullptr;
        splitPolygonAt(poly, mPlanes[node->planeIndex], front, back);
        releasePoly(poly);
        // An empty front is the inside of a volume, so the front part is lit nowhere and is
        // released below.
        ShadowPoly* lit = node->front ? clipAgainstTree(node->front, front) : nullptr;
        if (!node->front) {
            releasePoly(front);
        }
        ShadowPoly* litBack = clipAgainstTree(node->back, back);
        if (!lit) {
            return litBack;
        }
        // The front part may have come back as several pieces, so the back pieces are joined after
        // the last one.
        ShadowPoly* tail = lit;
        while (tail->next) {
            tail = tail->next;
        }
        tail->next = litBack;
        return lit;
    }
    if (side == Back) {
        return clipAgainstTree(node->back, poly);
    }
    if (!node->front) {
        releasePoly(poly);
        return nullptr;
    }
    return clipAgainstTree(node->front, poly);
}

// Uses up poly. A polygon wholly in shadow gives a null chain and so an area of 0.
F32 ShadowVolumeTree::litArea(ShadowNode* node, ShadowPoly* poly) {
    ShadowPoly* lit = clipAgainstTree(node, poly);
    const F32 area = polygonArea(lit);
    releasePoly(lit);
    return area;
}

// Cuts the parts with one plane of the volume after another. What falls behind a plane is outside
// for good, and what stays in front goes on to the next plane. A square half covered by a shadow
// loses its lit half at one side plane, and the other half passes every plane and is released. The
// parts passed in are used up.
ShadowVolumeTree::ShadowPoly* ShadowVolumeTree::clipOutsideVolume(ShadowPoly* parts,
                                                                  const ShadowNode* chain) {
    ShadowPoly* outside = nullptr;
    ShadowPoly* inside = parts;
    for (; chain && inside; chain = chain->front) {
        const Plane3F& plane = mPlanes[chain->planeIndex];
        ShadowPoly* stillInside = nullptr;
        while (inside) {
            ShadowPoly* part = inside;
            inside = inside->next;
            // Unlinked first, because releasing the part after a split would otherwise give back
            // the rest of the list as well.
            part->next = nullptr;
            ShadowPoly* front = part;
            ShadowPoly* back = nullptr;
            const Side side = classify(part, plane);
            if (side == Split) {
                splitPolygonAt(part, plane, front, back);
                releasePoly(part);
            } else if (side == Back) {
                back = part;
                front = nullptr;
            }
            if (back) {
                back->next = outside;
                outside = back;
            }
            if (front) {
                front->next = stillInside;
                stillInside = front;
            }
        }
        inside = stillInside;
    }
    releasePoly(inside); // in front of every plane: in the shadow
    return outside;
}

// Clips by the volumes noted during insertion instead of walking the tree, so the polygons have to
// be inserted first. Each volume cuts only what the earlier ones left, so overlaps count once:
// shadows of 4 and 3 sharing 1 on an area of 10 leave 4. poly is used up.
F32 ShadowVolumeTree::litSurfaceArea(ShadowPoly* poly, SurfaceInfo* surface) {
    ShadowPoly* parts = poly;
    parts->next = nullptr;
    for (U32 volume : surface->shadowedVolumes) {
        if (volume < mShadowVolumes.size()) {
            parts = clipOutsideVolume(parts, mShadowVolumes[volume]);
        }
    }
    const F32 area = polygonArea(parts);
    releasePoly(parts);
    return area;
}

// Half the summed cross products of neighbouring points, taken along the plane normal, which must
// have unit length. A 2 by 3 rectangle with a corner at the origin sums to 12 and gives 6. The
// absolute value makes the winding irrelevant, and a null chain gives 0.
F32 ShadowVolumeTree::polygonArea(const ShadowPoly* chain) {
    F32 total = 0.0f;
    for (; chain; chain = chain->next) {
        Point3F sum;
        for (U32 i = 0; i < chain->numPoints; ++i) {
            Point3F cross;
            mCrossProduct(chain->points[i], chain->points[(i + 1) % chain->numPoints], cross);
            sum = sum + cross;
        }
        total += std::fabs(mDot(sum, chain->plane.normal())) * 0.5f;
    }
    return total;
}

// ---- Reset ---------------------------------------------------------------------------------

void ShadowVolumeTree::pruneFrom(ShadowNode** slot, S32 firstDropped) {
    ShadowNode* node = *slot;
    if (!node) {
        return;
    }
    // The whole subtree goes, including whatever hangs behind the node. This relies on the kept
    // volumes being inserted before the dropped ones, so that none of them sits below.
    if (node->shadowVolume >= firstDropped) {
        freeSubtree(node);
        *slot = nullptr;
        return;
    }
    pruneFrom(&node->front, firstDropped);
    pruneFrom(&node->back, firstDropped);
}

void ShadowVolumeTree::reset() {
    for (SurfaceInfo* surface : mSurfaces) {
        delete surface;
    }
    mSurfaces.clear();
    // No polygon with a surface was inserted, so the tree, volumes and planes all stay.
    if (mFirstLitVolume < 0) {
        return;
    }
    // The tree holds copies of the chains, so its nodes are freed here and the stored chains in
    // the loop below. With a mark of 3 and volumes 0 to 6, that loop removes 6 down to 3.
    pruneFrom(&mRoot, mFirstLitVolume);
    while (mShadowVolumes.size() > U32(mFirstLitVolume)) {
        ShadowNode* chain = mShadowVolumes.last();
        while (chain) {
            ShadowNode* next = chain->front;
            freeNode(chain);
            chain = next;
        }
        mShadowVolumes.popBack();
    }
    // Older chains no longer know the dropped surfaces.
    for (ShadowNode* chain : mShadowVolumes) {
        for (ShadowNode* node = chain; node; node = node->front) {
            node->surfaceInfo = nullptr;
        }
    }
    // Popped, not resized: the planes' storage stays for the next light.
    while (mPlanes.size() > mFirstLitPlane) {
        // The kept volumes were built earlier and use only planes below the mark, so their indices
        // stay valid.
        mPlanes.popBack();
    }
    // Lets the next polygon with a surface set both marks again.
    mFirstLitVolume = -1;
}

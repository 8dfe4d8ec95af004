// ShadowVolumeTree: a space partition of shadow volumes for one directional light. Polygons
// that block the light are inserted one after another; each falls into the shadow of
// earlier ones or adds its own volume. Other polygons (light-map texels, terrain lexels)
// are then clipped against the tree to measure how much of them is lit.
//
// A volume is a chain of nodes joined through their front children: one node per edge
// plane of the occluder (plane through the edge and the light's direction), then the
// occluder's own plane, each facing into the shadow. A point in front of every plane of a
// chain is in that volume's shadow; the back children lead on to the rest of the tree.
// Nodes and polygons come from block allocators with free lists.
#pragma once

#include "core/vector.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "sceneGraph/kvUtil.h"

struct LightDescription;

class ShadowVolumeTree {
public:
    static constexpr U32 BlockBytes = 16376;
    static constexpr F32 Epsilon = 0.005f;

    struct SurfaceInfo;

    struct ShadowNode {
        ShadowNode* front = nullptr;
        ShadowNode* back = nullptr;
        U32 planeIndex = 0;
        S32 shadowVolume = -1;
        SurfaceInfo* surfaceInfo = nullptr;
    };

    struct ShadowPoly {
        U32 numPoints = 0;
        Point3F points[KVUtil::MaxWindingPoints];
        Plane3F plane;
        S32 shadowVolume = -1;
        SurfaceInfo* surfaceInfo = nullptr;
        ShadowNode* target = nullptr;
        ShadowPoly* next = nullptr;
    };

    // One lit surface polygon: the volumes that fall on it.
    struct SurfaceInfo {
        U32 surfaceIndex = 0;
        U32 planeIndex = 0;
        ShadowNode* shadowVolume = nullptr;
        Vector<U32> shadowedVolumes;
    };

    enum Side : S32 { Front = 1, Back = -1, On = 0, Split = 2 };

    ShadowVolumeTree();
    ~ShadowVolumeTree();
    ShadowVolumeTree(const ShadowVolumeTree&) = delete;
    ShadowVolumeTree& operator=(const ShadowVolumeTree&) = delete;

    ShadowPoly* newPoly();
    ShadowPoly* clonePoly(const ShadowPoly* poly);
    // Returns a whole chain (through next) to the free list.
    void releasePoly(ShadowPoly* chain);

    U32 addPlane(const Plane3F& plane);
    const Plane3F& getPlane(U32 index) const { return mPlanes[index]; }
    SurfaceInfo* addSurface(U32 surfaceIndex, const Plane3F& plane);

    // Only "Vector" lights cast a volume; the polygon records the new volume's index.
    void buildShadowVolume(ShadowPoly* poly, const LightDescription& light);
    // Inserts a polygon with its volume built; the tree owns it afterwards.
    void insertPoly(ShadowPoly* poly) { insertPolygon(&mRoot, poly, nullptr); }
    void insertPolygon(ShadowNode** slot, ShadowPoly* poly, ShadowNode* lastChainEnd);

    Side classify(const ShadowPoly* poly, const Plane3F& plane) const;
    void splitPolygonAt(const ShadowPoly* poly, const Plane3F& plane, ShadowPoly*& front,
                        ShadowPoly*& back);

    // Whether some part of the polygon lies inside a shadow volume; the polygon stays the
    // caller's.
    bool testPolygon(ShadowNode* node, const ShadowPoly* poly);
    // The lit parts of the polygon as a chain; the polygon is consumed.
    ShadowPoly* clipAgainstTree(ShadowNode* node, ShadowPoly* poly);
    // The lit area; the polygon is consumed.
    F32 litArea(ShadowNode* node, ShadowPoly* poly);
    // The area left outside every volume listed on the surface; the polygon is consumed.
    F32 litSurfaceArea(ShadowPoly* poly, SurfaceInfo* surface);
    static F32 polygonArea(const ShadowPoly* chain);

    // Back to the tree before the first polygon of a lit surface was inserted.
    void reset();

    ShadowNode* root() const { return mRoot; }
    U32 volumeCount() const { return U32(mShadowVolumes.size()); }
    U32 planeCount() const { return mPlanes.size(); }

private:
    // Fixed-size pieces from 16,376-byte blocks; freed pieces are reused first.
    class BlockPool {
    public:
        explicit BlockPool(U32 pieceBytes);
        ~BlockPool();
        void* take();
        void give(void* piece);
        U32 blockCount() const { return mBlocks.size(); }

    private:
        U32 mPieceBytes;
        U32 mPiecesPerBlock;
        Vector<U8*> mBlocks;
        U32 mUsedInLast;
        void* mFree = nullptr;
    };

    ShadowNode* newNode();
    void freeNode(ShadowNode* node);
    void freeSubtree(ShadowNode* node);
    ShadowNode* copyChain(const ShadowNode* chain);
    void noteShadowed(SurfaceInfo* surface, S32 volume);
    // Cuts away every subtree of a volume at or after the first rolled-back one.
    void pruneFrom(ShadowNode** slot, S32 firstDropped);
    ShadowPoly* clipOutsideVolume(ShadowPoly* parts, const ShadowNode* chain);

    BlockPool mNodePool;
    BlockPool mPolyPool;
    Vector<SurfaceInfo*> mSurfaces;
    // Hundreds of thousands of entries in a lighting pass, moved as raw bytes when they grow;
    // emptied back to the first lit entries per light, keeping their storage.
    Vector<ShadowNode*> mShadowVolumes;
    Vector<Plane3F> mPlanes;
    ShadowNode* mRoot = nullptr;
    // Counts when the first polygon of a lit surface went in; -1 before.
    S32 mFirstLitVolume = -1;
    U32 mFirstLitPlane = 0;
};

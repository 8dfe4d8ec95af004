// TSSortedMesh: a mesh of translucent faces that the exporter grouped into clusters
// arranged as a tree of planes. Drawing walks the tree from the frame's start cluster,
// taking at each cluster the successor on the camera's side of its plane, so the faces come
// out in a usable back-to-front order without sorting while drawing.
#pragma once

#include "ts/tsMesh.h"

class TSSortedMesh : public TSMesh {
public:
    // One cluster: primitives [startPrimitive, endPrimitive), its plane (normal . p = k)
    // and the successors; -1 ends the walk.
    struct SortCluster {
        S32 startPrimitive;
        S32 endPrimitive;
        Point3F normal;
        F32 k;
        S32 frontCluster;
        S32 backCluster;
    };

    TSSortedMesh() { meshType = SortedMeshType; }

    void render(S32 frame, S32 matFrame, TSMaterialList* materials) override;
    // A sorted mesh gives no collision polygons and no ray hits.
    bool emitPolys(S32 frame, AbstractPolyList* polyList, U32& surfaceKeyCounter) override;
    bool rayTest(S32 frame, const Point3F& start, const Point3F& end, RayHitInfo* hitInfo) override;
    bool buildPlanes() override;
    // The triangles met walking from cluster 0 along the front successors only.
    S32 triangleCount() const override;
    // The mesh record with its primitives kept as stored, then the clusters and the
    // per-frame tables. False when a cluster, a frame table entry or an index names
    // anything outside the mesh.
    bool readFromBuffer(TSShapeBuffer& buffer, bool skip) override;
    bool writeToBuffer(TSShapeBufferWriter& writer) const override;

    // The cluster that follows cluster c for a camera at camera (mesh space).
    S32 nextCluster(S32 c, const Point3F& camera) const;

    TSBlockArray<SortCluster> clusters;
    TSBlockArray<S32> startCluster; // per vertex frame
    TSBlockArray<S32> firstVerts;   // per vertex frame
    TSBlockArray<S32> numVerts;     // per vertex frame
    TSBlockArray<S32> firstTVerts;  // per material frame
    bool alwaysWriteDepth = false;

private:
    bool readTail(TSShapeBuffer& buffer, bool skip);
    bool checkTail(bool skip, const U16* storedIndices, U32 storedIndexCount) const;
};

static_assert(sizeof(TSSortedMesh::SortCluster) == 32, "a cluster is eight file words");

// TSSkinMesh: a mesh whose vertices and normals are computed from a rest pose and the
// current node transforms each time it is drawn, rasterised for a shadow or turned into
// polygons. Each vertex follows one or more bones with a weight.
//
// Skinning writes into scratch arrays shared by every skinned mesh of the process and
// points verts and norms at them, so a result is valid until the next mesh is skinned
// (main thread only).
#pragma once

#include "math/mMatrix.h"
#include "ts/tsMesh.h"

class TSSkinMesh : public TSMesh {
public:
    TSSkinMesh() { meshType = SkinMeshType; }

    // Recomputes verts and norms from the published node transforms; with none published
    // (no instance is drawing or querying) the last result stays.
    void skin();

    void render(S32 frame, S32 matFrame, TSMaterialList* materials) override;
    void rasterizeShadow(S32 frame, const Matrix44F& projection, S32 bitmapSize, U32* bits,
                         TSMaterialList* materials) override;
    bool emitPolys(S32 frame, AbstractPolyList* polyList, U32& surfaceKeyCounter) override;
    bool rayTest(S32 frame, const Point3F& start, const Point3F& end, RayHitInfo* hitInfo) override;
    bool buildPlanes() override;
    // Over the rest pose, whatever the current animation.
    void computeBounds(const Matrix44F& transform, Box3F& outBox, S32 frame, Point3F* outCenter,
                       F32* outRadius) override;
    bool readFromBuffer(TSShapeBuffer& buffer, bool skip) override;
    bool writeToBuffer(TSShapeBufferWriter& writer) const override;
    void recordArrays(TSMeshArrays& arrays) const override;

    // The influences: parallel arrays of one length.
    TSBlockArray<F32> weights;
    TSBlockArray<S32> boneIndices; // positions in nodeIndices
    TSBlockArray<S32> vertexIndices;
    // Per bone: its shape node, and the transform from rest-pose space into the bone's.
    TSBlockArray<S32> nodeIndices;
    TSBlockArray<Matrix44F> initialTransforms;
    TSBlockArray<Point3F> initialVerts;
    TSBlockArray<Point3F> initialNorms;

private:
    // Every influence names a vertex and a bone the record holds, every bone a transform
    // and one of the shape's nodes.
    bool checkSkin(U32 nodeCount) const;
};

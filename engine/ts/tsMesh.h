// TSMesh: the geometry of one shape object at one detail level: frames of vertices and
// normals, frames of texture coordinates and primitives over 16-bit indices. Its arrays
// live in the shape's memory block (or are a parent mesh's), and so does the mesh itself.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsBlockArray.h"
#include "ts/tsMeshPrimitive.h"

class AbstractPolyList;
class ConvexFeatureSet;
class TSMaterialList;
class TSShapeBuffer;
class TSShapeBufferWriter;
struct RayHitInfo;
struct TSMeshArrays;
struct TSMeshScratch;

class TSMesh {
public:
    // Bits of meshType.
    enum : U32 {
        TypeMask = 0x7,
        StandardMeshType = 0,
        SkinMeshType = 1,
        DecalMeshType = 2,
        SortedMeshType = 3,
        UseEncodedNormals = 0x10000000,
        BillboardZAxis = 0x20000000,
        HasDetailTexture = 0x40000000, // a primitive's material has a loaded detail map
        Billboard = 0x80000000,
    };

    TSMesh() = default;
    TSMesh(const TSMesh&) = delete;
    TSMesh& operator=(const TSMesh&) = delete;

    // The slots that drawing, shadows and geometry queries fill.
    virtual void fillVertexBuffer(S32 vertexBuffer, S32 frame, S32 matFrame,
                                  TSMaterialList* materials);
    virtual void morphVertexBuffer(S32 vertexBuffer, S32 count, S32 frame, S32 matFrame,
                                   TSMaterialList* materials);
    virtual void renderFromVertexBuffer(S32 frame, S32 matFrame, TSMaterialList* materials);
    virtual bool usesTranslucentMaterial(TSMaterialList* materials);
    virtual void render(S32 frame, S32 matFrame, TSMaterialList* materials);
    virtual void rasterizeShadow(S32 frame, const Matrix44F& projection, S32 bitmapSize, U32* bits,
                                 TSMaterialList* materials);
    virtual bool emitPolys(S32 frame, AbstractPolyList* polyList, U32& surfaceKeyCounter);
    virtual void collectFeatureVerts(S32 frame, const Matrix44F& transform, const Point3F& scale,
                                     ConvexFeatureSet* features);
    virtual void extremeVertex(S32 frame, const Point3F& direction, F32& bestDot,
                               Point3F& outPoint);
    virtual bool rayTest(S32 frame, const Point3F& start, const Point3F& end, RayHitInfo* hitInfo);
    virtual bool buildPlanes();
    virtual void computeBounds(const Matrix44F& transform, Box3F& outBox, S32 frame,
                               Point3F* outCenter, F32* outRadius);
    virtual S32 triangleCount() const;
    // Reads the record at the buffer's positions. A skipped mesh keeps pointers into the
    // buffer and takes no block room for its primitives. False (the buffer failed) when
    // the record is cut short or names anything outside its arrays.
    virtual bool readFromBuffer(TSShapeBuffer& buffer, bool skip);
    // False, writing a partial record, when a count does not fit its file word or the
    // normals do not match the vertices.
    virtual bool writeToBuffer(TSShapeBufferWriter& writer) const;
    // What later meshes naming this one as parent share of it.
    virtual void recordArrays(TSMeshArrays& arrays) const;
    virtual ~TSMesh() = default;

    // The mesh of a record of this type, in the shape's block, or the scratch mesh of its
    // kind while measuring or skipping (the shape stores null for a skipped mesh). Unknown
    // types make no mesh and read nothing.
    static TSMesh* assembleMesh(TSShapeBuffer& buffer, U32 type, bool skip, TSMeshScratch& scratch);

    // The normals of the frame starting at firstVertex; encoded normals are decoded into
    // one scratch array shared by all meshes, valid until the next call.
    const Point3F* normalsOfFrame(U32 firstVertex) const;

    U32 getMeshType() const { return meshType & TypeMask; }
    // The regrouping that the two switches choose: "$pref::TS::UseTriangles" and strip
    // joining.
    static PrimitiveAssembly chosenAssembly();

    static bool smUseTriangles; // "$pref::TS::UseTriangles", default false
    static bool smJoinStrips;   // default true

    // Drawing (tsMeshRender.cpp): the GL state around a shape's meshes, material switches
    // and fades, read from and kept in gTSRenderState.
    static void beginMeshRender();
    static void endMeshRender();
    static void setMaterial(U32 matIndex, TSMaterialList* materials);
    static void setObjectFade(F32 visibility);
    static void clearObjectFade();
    // The separate detail, environment and fog passes (tsMeshPasses.cpp).
    static void beginDetailPass();
    static void endDetailPass();
    static void beginEnvironmentPass();
    virtual void renderDetailPass(S32 frame, S32 matFrame, TSMaterialList* materials);
    virtual void renderEnvironmentPass(S32 frame, S32 matFrame, TSMaterialList* materials);
    virtual void renderFogPass(S32 frame, S32 matFrame, TSMaterialList* materials);
    // Moves the merge vertices and texture coordinates toward their targets by the render
    // state's intraDetail, saving them first; restoreMergeVertices puts them back.
    void morphMergeVertices();
    void restoreMergeVertices();
    // The merge save arrays, grown by the instance to its shape's merge buffer size.
    static Vector<Point3F> smMergeSaveVerts;
    static Vector<Point2F> smMergeSaveTVerts;

    U32 meshType = StandardMeshType;
    Box3F bounds;
    Point3F center;
    F32 radius = 0.0f;
    S32 parent = -1;
    S32 numFrames = 0;
    S32 numMatFrames = 0;
    S32 vertsPerFrame = 0;
    TSBlockArray<Point3F> tsverts;
    TSBlockArray<Point3F> verts;
    TSBlockArray<Point3F> norms;
    TSBlockArray<Point2F> tverts;
    TSBlockArray<MeshPrimitive> primitives;
    TSBlockArray<U8> encodedNormals;
    TSBlockArray<U16> indices;
    TSBlockArray<U16> mergeIndices;
    Vector<Point3F> planeNorms;
    Vector<F32> planeConstants;
    Vector<S32> planeMats;
    S32 planesPerFrame = 0;
    S32 vbOffset = 0;
    S32 mergeBufferStart = 0;

protected:
    // The record without its closing checks; the stored indices are kept for checkCounts.
    bool readRecord(TSShapeBuffer& buffer, bool skip, const U16*& storedIndices,
                    U32& storedIndexCount);
    // Frames against frameVertexCount vertices and texture coordinates, and every index
    // below vertsPerFrame.
    bool checkCounts(const U16* storedIndices, U32 storedIndexCount, U32 frameVertexCount) const;

public:
    // For a billboard mesh, turns the current matrix to face the screen (or about z only).
    void setupBillboard() const;

private:
    // Drawing steps (tsMeshRender.cpp).
    void morphMergeNormals();
    void restoreMergeNormals();
    void setVertexPointers(S32 frame, S32 matFrame, const Point3F* normals) const;
    void drawPrimitives(TSMaterialList* materials) const;
    void renderToon(TSMaterialList* materials) const;
    void renderBlendMode(TSMaterialList* materials) const;
    void computeOutline(S32 frame, const Point3F* normals) const;

    bool readVertexArrays(TSShapeBuffer& buffer, bool skip);
    // The stored primitives, checked and regrouped; their stored indices are returned for
    // checkCounts, which needs vertsPerFrame from the end of the record.
    bool readPrimitives(TSShapeBuffer& buffer, bool skip, const U16*& storedIndices,
                        U32& storedIndexCount);
};

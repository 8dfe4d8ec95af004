// TSShape: the shared description of one 3-D shape (nodes, objects with one mesh per
// detail level, decals, details, sequences with their keyframes, triggers, names and
// materials), read from a ".dts" file and shared by every instance that draws it; and the
// create functions of shape and sequence resources.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"
#include "ts/tsBlockArray.h"
#include "ts/tsIndexSet.h"
#include "ts/tsTransform.h"

#include <map>
#include <memory>
#include <string>

class AnimSequences;
class Stream;
class TSBillboardDetail;
class TSMaterialList;
class TSMesh;
class TSShapeBuffer;
class TSShapeInstance;

// The records below are also the layout of the file's words: signed 32-bit fields unless
// noted, -1 for "none", names as indices into names.
class TSShape : public ResourceInstance {
public:
    static constexpr S32 Version = 24;
    static constexpr U32 CollisionDetailCount = 8;

    struct Node {
        S32 nameIndex;
        S32 parentIndex;
        S32 firstObject; // the links are rebuilt after loading
        S32 firstChild;
        S32 nextSibling;
    };
    struct Object {
        S32 nameIndex;
        S32 numMeshes;
        S32 startMeshIndex; // detail slot k is meshes[startMeshIndex + k]
        S32 nodeIndex;
        S32 nextSibling;
        S32 firstDecal;
    };
    struct Decal {
        S32 nameIndex;
        S32 numMeshes;
        S32 startMeshIndex;
        S32 objectIndex;
        S32 nextSibling;
    };
    struct IflMaterial {
        S32 nameIndex; // the ".ifl" file
        S32 materialSlot;
        S32 firstFrame;
        S32 firstFrameOff;
        S32 numFrames;
    };
    struct Detail {
        S32 nameIndex;
        S32 subShapeNum;     // negative: a billboard level
        S32 objectDetailNum; // a billboard level's packed parameters
        F32 size;
        F32 averageError;
        F32 maxError;
        S32 polyCount;
    };
    struct ObjectState {
        F32 vis;
        S32 frameIndex;
        S32 matFrameIndex;
    };
    struct Trigger {
        U32 state; // bits 0-29 the trigger, bit 31 its value forwards, bit 30 invert backwards
        F32 pos;
    };

    enum SequenceFlags : U32 {
        SeqScaleUniform = 0x01,
        SeqScaleAligned = 0x02,
        SeqScaleArbitrary = 0x04,
        SeqBlend = 0x08,
        SeqCyclic = 0x10,
        SeqGroundTransform = 0x20,
        SeqScaleKinds = 0x07,
    };
    // Subshape dirty bits that a sequence's sets raise.
    enum DirtyFlags : U32 {
        TransformDirty = 0x01,
        VisDirty = 0x02,
        FrameDirty = 0x04,
        MatFrameDirty = 0x08,
        DecalDirty = 0x10,
        IflDirty = 0x20,
    };
    struct Sequence {
        S32 nameIndex;
        S32 numKeyframes;
        F32 duration;
        S32 baseRotation;
        S32 baseTranslation;
        S32 baseScale;
        S32 baseObjectState;
        S32 baseDecalState;
        S32 firstGroundFrame;
        S32 numGroundFrames;
        S32 firstTrigger;
        S32 numTriggers;
        F32 toolBegin;
        TSIndexSet rotationMatters;
        TSIndexSet translationMatters;
        TSIndexSet scaleMatters;
        TSIndexSet visMatters;
        TSIndexSet frameMatters;
        TSIndexSet matFrameMatters;
        TSIndexSet decalMatters;
        TSIndexSet iflMatters;
        S32 priority;
        U32 flags;
        U32 dirtyFlags;

        // The stream form of ".dts" files; ".dsq" files store it without nameIndex.
        bool read(Stream& stream, bool withName);
    };

    enum ShapeFlags : U32 {
        ScaleKinds = 0x07,
        IflFramesReady = 0x40,
        HasTranslucency = 0x80,
    };

    // Per-node aiming state of the node animation.
    struct NodeExtra {
        Point3F aimPoint;
        bool full = false;
        Point3F targetPoint;
        F32 weight = 0.0f;
        F32 extraValue = 0.0f;
        bool release = false;
        Matrix44F lastMatrix;
        Quat4F offsetRotation;
    };

    // A collision detail's convex data: its distinct vertices, its face normals and, per
    // vertex, the string describing the vertex's neighbourhood. Built on first request.
    struct ConvexHullAccelerator {
        S32 numVerts = 0;
        Vector<Point3F> vertexList;
        Vector<Point3F> normalList;
        Vector<Vector<U8>> emitStrings;
    };

    // Whether an object's name is one of the catalogue's known mesh names; installed by the
    // catalogue, called while shapes load (also on the loader thread).
    typedef bool (*KnownMeshNameTest)(StringTableEntry name);
    static void setKnownMeshNameTest(KnownMeshNameTest test) { smKnownMeshNameTest = test; }

    TSShape();
    ~TSShape() override;

    // Reads a ".dts" stream and runs the post-load steps. False, with the reason logged,
    // when the file is refused; the shape is then only fit to be destroyed.
    bool read(Stream& stream);

    // Lookups: -1 when nothing matches. Names compare as interned pointers.
    S32 indexOfName(StringTableEntry name) const;
    StringTableEntry nameAt(S32 index) const { return names[index]; }
    S32 indexOfNode(S32 nameIndex) const;
    S32 indexOfSequence(S32 nameIndex) const;
    S32 indexOfDetail(S32 nameIndex) const;
    S32 sequenceIndexByName(StringTableEntry name) const;
    // Appends the interned name when absent.
    S32 addName(StringTableEntry name);
    const Sequence& sequenceAt(S32 index) const { return sequences[index]; }
    S32 indexTableAt(S32 index) const { return subShapeFirstObject[index]; }

    // Loads every material's texture from the folder of the shape's file; true.
    bool preloadMaterials();
    // Expands the image-file lists into frame materials, once; folder is the shape's.
    void initIflMaterials(const char* folder);
    // The first translucent object of every subshape (post-load step and IFL set-up).
    void initTranslucency();

    // Sequence import (tsShapeImport.cpp). The reservation records rotStart and transStart
    // and starts an import of the files listed; each file is then added in list order with
    // offsets starting there. A refused file leaves the shape as it was; a caller that
    // gives up on the list cancels, which undoes every file added since the reservation.
    void reserveSequenceKeyframes(const Vector<AnimSequences*>& files);
    bool addSequencesFromFile(const AnimSequences& file, S32& rotOffset, S32& transOffset);
    void cancelSequenceImport();

    // Part-shape stitching (tsShapeStitch.cpp). Every part's skeleton is compared before
    // anything changes; when all agree, the parts' materials, objects and copies of their
    // meshes are added (copies: the parts may be purged while this shape lives on) and the
    // post-load steps run again. False, with the shape unchanged, when a skeleton differs.
    bool stitchPartShapes(const Vector<TSShape*>& parts);
    bool compareSkeleton(const TSShape& other) const;
    // Appends the parts' materials; the index of each part's first one.
    Vector<S32> mergeMaterials(const Vector<TSShape*>& parts);
    // Appends the parts' objects and copies of their meshes, whose primitives name the
    // materials from each part's first index on.
    void mergeMeshesAndObjects(const Vector<TSShape*>& parts, const Vector<S32>& materialStarts);

    // Collision details (tsShapeCollision.cpp). Fills collisionDetails, losDetails (each
    // falling back to the collision detail of its index) and collisionBounds, and builds the
    // convex data of the collision details; shapeName is for the messages.
    void findCollisionDetails(const char* shapeName);
    // The billboard images of every billboard level, made once with the first instance
    // that loads materials (tsBillboardDetail.cpp draws them).
    void setupBillboardDetails(TSShapeInstance* instance);
    void freeBillboardDetails();
    // The box of the detail's meshes in the rest pose; box untouched for -1 or a billboard.
    void computeDetailBounds(S32 detail, Box3F& box) const;
    // The detail's convex data, built on first request and kept; null for -1 and for a
    // detail too large for single-byte indices.
    ConvexHullAccelerator* detailConvexData(S32 detail);

    // Writes the readable listing of the shape to its file name with ".txt" appended, in the
    // working folder (tsShapeDump.cpp); false, logged, when the file cannot be opened.
    bool dumpToFile() const;

    S32 version = -1;
    S32 exporterVersion = 0;
    F32 smallestVisibleSize = 0.0f;
    S32 smallestVisibleDL = 0;
    F32 radius = 0.0f;
    F32 tubeRadius = 0.0f;
    Point3F center;
    Box3F bounds;
    U32 flags = 0;

    Vector<Node> nodes;
    Vector<Object> objects;
    TSBlockArray<Decal> decals;
    TSBlockArray<IflMaterial> iflMaterials;
    TSBlockArray<Detail> details;
    Vector<ObjectState> objectStates;
    TSBlockArray<S32> decalStates;
    Vector<Trigger> triggers;
    Vector<Sequence> sequences;

    Vector<S32> subShapeFirstNode;
    Vector<S32> subShapeFirstObject;
    Vector<S32> subShapeFirstDecal;
    Vector<S32> subShapeNumNodes;
    Vector<S32> subShapeNumObjects;
    Vector<S32> subShapeNumDecals;
    Vector<S32> subShapeFirstTranslucentObject;

    TSBlockArray<ShortQuat> defaultRots;
    TSBlockArray<Point3F> defaultTrans;
    Vector<ShortQuat> rots;
    Vector<Point3F> trans;
    Vector<F32> uniformScales;
    Vector<Point3F> alignedScales;
    Vector<ShortQuat> arbScaleRots;
    Vector<Point3F> arbScaleFactors;
    Vector<ShortQuat> groundRots;
    Vector<Point3F> groundTrans;
    Vector<F32> iflFrameOffTimes;

    Vector<StringTableEntry> names;
    std::unique_ptr<TSMaterialList> materialList;
    Vector<TSMesh*> meshes;
    bool meshesInBlock = true;
    U8* memoryBlock = nullptr;
    TSBlockArray<F32> alphaIn;
    TSBlockArray<F32> alphaOut;

    S32 collisionDetails[CollisionDetailCount];
    S32 losDetails[CollisionDetailCount];
    Box3F collisionBounds[CollisionDetailCount];
    Vector<ConvexHullAccelerator*> detailCollisionAcc; // one owned entry per detail
    // One owned entry per detail up to the last billboard level; null for other levels.
    Vector<TSBillboardDetail*> billboardDetails;
    Vector<U8> objectHasSKU;
    Vector<NodeExtra> nodeExtras;
    Vector<S32> mergeVertexOffsets;
    S32 mergeBufferSize = 0;
    S32 transStart = 0;
    S32 rotStart = 0;
    S32 vertexBuffer = -1;
    bool vertexBufferHasMerge = false;
    S32 textureCallbackKey = -1;
    bool sequencesImported = false;
    bool stitched = false;
    // Material indices per target material name, filled by instances' texture replacement.
    std::map<std::string, Vector<S32>> textureMaterials;

private:
    bool readHeader(Stream& stream, Vector<U32>& words, U32& start16, U32& start8);
    bool readSequences(Stream& stream);
    // Both passes over the words; the words are freed after it.
    bool readWordBuffer(Vector<U32>& words, U32 start16, U32 start8);
    bool assembleFromBuffer(TSShapeBuffer& buffer);
    bool assembleCounts(TSShapeBuffer& buffer);
    bool assembleRecords(TSShapeBuffer& buffer);
    bool assembleKeyframes(TSShapeBuffer& buffer);
    bool assembleMeshes(TSShapeBuffer& buffer);
    bool assembleNames(TSShapeBuffer& buffer);
    bool isMeshSkipped(S32 meshIndex, S32 detailLimit, U32& objectCursor, U32& decalCursor) const;
    void destroyMeshes();
    void freeCollisionAccelerators();

    // The array counts that an import appends to, for undoing it.
    struct ImportMark {
        U32 rots, trans, uniformScales, alignedScales, arbScaleRots, arbScaleFactors;
        U32 groundRots, groundTrans, triggers, sequences, names;
    };
    ImportMark importMark() const;
    void restoreImportMark(const ImportMark& mark);
    ImportMark mReservedMark = {};
    // Blocks of the meshes copied in by stitching, each holding one mesh and its arrays.
    Vector<void*> mStitchedMeshBlocks;

    // tsShapeCheck.cpp: every count and index of a file checked before it is used.
    bool checkRecords(U32 materialCount) const;
    bool checkNodes() const;
    bool checkSubShapes() const;
    bool checkSequences() const;
    bool checkSequence(const Sequence& sequence) const;

    // tsShapeInit.cpp: the post-load steps.
    void initAfterLoad();
    void linkNodes();
    void linkObjectsAndDecals();
    void initDetails();
    void initMergeBuffer();

    // Counts of the header while the buffer is assembled.
    struct Counts {
        S32 nodes, objects, decals, subShapes, iflMaterials, rotations, translations;
        S32 uniformScales, alignedScales, arbitraryScales, groundFrames, objectStates;
        S32 decalStates, triggers, details, meshes, names;
    };
    Counts mCounts = {};
    // "$pref::TS::skipLoadDLs" as the load began, for both passes and the post-load steps.
    S32 mSkipLoadDLs = 0;

    static KnownMeshNameTest smKnownMeshNameTest;
};
static_assert(sizeof(TSShape::Node) == 20, "node record");
static_assert(sizeof(TSShape::Object) == 24, "object record");
static_assert(sizeof(TSShape::Decal) == 20, "decal record");
static_assert(sizeof(TSShape::IflMaterial) == 20, "image-file-list record");
static_assert(sizeof(TSShape::Detail) == 28, "detail record");
static_assert(sizeof(TSShape::ObjectState) == 12, "object state record");
static_assert(sizeof(TSShape::Trigger) == 8, "trigger record");
static_assert(sizeof(TSShape::Sequence) == 576, "sequence record");

// A shape read from a ".dts" file; null when it is not one.
ResourceInstance* constructTSShape(Stream& stream);
// A sequence read from a ".dsq" file; null when it is not one.
ResourceInstance* constructTSSequence(Stream& stream);

// TSShapeInstance: one object's animated view of a shared shape: its node transforms, the
// per-object visibility and frames, the animation threads playing on it, its detail choice,
// its material list and per-object render settings; and the shape settings that scripts
// see as "$pref::TS::" variables.
//
// Changes only mark subshapes dirty (bits of TSShape::DirtyFlags, and ThreadOrderDirty);
// applyDetailState brings one detail's subshape up to date before it is drawn or queried.
#pragma once

#include "core/resManager.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "ts/tsIndexSet.h"
#include "ts/tsShape.h"
#include "ts/tsTransform.h"

class AbstractPolyList;
class GBitmap;
class ConvexFeatureSet;
class TSAnimThread;
class TSMaterialList;
class TSMesh;
class Stream;
struct RayHitInfo;

class TSShapeInstance {
public:
    // Subshape dirty bit beside TSShape::DirtyFlags: the thread lists need sorting.
    static constexpr U32 ThreadOrderDirty = 0x40;
    static constexpr U32 AllDirty = 0x7F;

    // Node control flags, one node set each.
    enum NodeControl : U32 {
        MaskNodeRotation = 0x01,
        MaskNodePosX = 0x02,
        MaskNodePosY = 0x04,
        MaskNodePosZ = 0x08,
        MaskNodeBlend = 0x10,
        MaskNodeHandsOff = 0x20,
        MaskNodeCallback = 0x40,
        MaskNodePosition = MaskNodePosX | MaskNodePosY | MaskNodePosZ,
    };

    // Entries of specialNodes.
    enum SpecialNode : U32 {
        RightHandNode = 0,
        LeftHandNode = 1,
        RightForearmNode = 2,
        RightFingerNode = 3,
        PelvisNode = 4,
        EyeNode = 5,
        CameraNode = 6,
        SpecialNodeCount = 7,
    };

    enum ToonMode : S32 {
        ToonShellInk = 13,
        ToonNone = 14,
    };

    // Per-object state of one shape object or decal.
    struct ObjectInstance {
        S32 node = -1;
        TSMesh* const* meshes = nullptr; // the object's first mesh slot, null without meshes
        S32 frame = 0;
        S32 materialFrame = 0;
        F32 visibility = 1.0f;
        bool forceHidden = false;
        S32 translucencyCache = -1;
    };
    // The mesh of one object at an object detail: queries answer nothing (false) for a
    // detail past the object's meshes, an absent mesh or a visibility of 0.01 or less.
    struct MeshObjectInstance : ObjectInstance {
        const TSShape::Object* record = nullptr;

        TSMesh* meshAt(S32 objectDetail) const;
        bool emitPolys(S32 objectDetail, AbstractPolyList* polyList, U32& surfaceKeyCounter);
        bool collectFeatureVerts(S32 objectDetail, const Matrix44F& transform, const Point3F& scale,
                                 ConvexFeatureSet* features);
        void extremeVertex(S32 objectDetail, const Point3F& direction, F32& bestDot,
                           Point3F& outPoint);
        bool rayTest(S32 objectDetail, const Point3F& start, const Point3F& end,
                     RayHitInfo* hitInfo);
        // Drawing one object (tsShapeInstanceRender.cpp): its node transform pushed when
        // it differs from the pushed one, the vertex scale and the object fade applied.
        void render(S32 objectDetail, TSMaterialList* materials);
        void renderEnvironmentPass(S32 objectDetail, TSMaterialList* materials);
        void renderDetailPass(S32 objectDetail, TSMaterialList* materials);
        void renderFogPass(S32 objectDetail, TSMaterialList* materials);
        // The mesh at the object detail from the vertex buffer the caller selected.
        void renderFromVertexBuffer(S32 objectDetail, TSMaterialList* materials);
        // Whether the mesh at the object detail uses a translucent material, kept after
        // the first answer.
        bool isTranslucent(S32 objectDetail, TSMaterialList* materials);
    };
    // A decal lying on a mesh object; frame is the decal frame.
    struct DecalObjectInstance : ObjectInstance {
        const TSShape::Decal* record = nullptr;
        MeshObjectInstance* target = nullptr;

        // Draws the decal mesh of the object detail over the target's frame: nothing when
        // the target is hidden (visibility 0.01 or less), the detail is past the decal's
        // meshes, that mesh is missing or the decal frame is negative.
        void render(S32 objectDetail, TSMaterialList* materials);
    };
    struct IflState {
        const TSShape::IflMaterial* material = nullptr;
        S32 frame = -1;
    };

    typedef void (*NodeCallback)(TSShapeInstance* instance, Matrix44F& transform, S32 node,
                                 void* data);

    // Holds a lock on the shape resource for its life.
    TSShapeInstance(ResourceObject* shapeResource, bool loadMaterials);
    // An instance of a shape built in memory, which outlives it; no resource is held.
    explicit TSShapeInstance(TSShape* inMemoryShape, bool loadMaterials = false);
    virtual ~TSShapeInstance();
    TSShapeInstance(const TSShapeInstance&) = delete;
    TSShapeInstance& operator=(const TSShapeInstance&) = delete;

    // Binds the shape preferences (platform start).
    static void registerPreferences();
    // Deletes the shared fog texture (shutdown).
    static void releaseFogTexture();

    // -- Drawing (tsShapeInstanceRender.cpp, tsShapeInstanceRenderModes.cpp, tsShapeFog.cpp)
    // One detail level; nothing for -1.
    virtual void renderDetail(S32 detail, F32 fraction, const Point3F* objectScale);
    // The current detail, faded into the next coarser one by the shape's alphaIn and
    // alphaOut; the GL metrics count it as shape drawing.
    virtual void renderCurrent(const Point3F* objectScale);
    void beginRender(S32 detail, F32 fraction, const Point3F* objectScale);
    void endRender();
    // fogOn above 1/64; the shared 8 x 8 "fog_texture" follows colour and amount.
    static void prepareFogTexture(F32 amount, const ColorF& color);
    // The GL and render state around the decals of one detail, and its restore.
    static void beginDecalPass();
    static void endDecalPass();
    // The GL state of the separate fog pass, and its restore; whether lighting was on.
    static bool beginMultiPassFog();
    static void endMultiPassFog(bool lightingWasOn);
    bool anyTranslucentInFirstDetail();
    bool anyOpaqueInFirstDetail();
    void renderShadow(S32 detail, const Matrix44F& projection, S32 dimension, U32* bits);

    // -- Snapshots (tsShapeInstanceSnapshot.cpp)
    // The detail seen along the view's y axis, orthographic over the shape's radius, as an
    // RGBA picture whose alpha comes from drawing once on black and once on white; rows
    // bottom first. Null while the window has no size. Changes the GL viewport and
    // matrices of the frame.
    GBitmap* snapshot(U32 width, U32 height, bool mipmaps, const Matrix44F& view, S32 detail,
                      F32 fraction, bool oversample);
    // The picture of width x height from the two RGB reads (factor times as wide and high:
    // each texel covers factor x factor samples).
    static GBitmap* combineSnapshot(const U8* black, const U8* white, U32 width, U32 height,
                                    U32 factor, bool mipmaps);

    // Pass flags set by owners around their opaque and translucent passes.
    static bool renderOpaqueOnly;
    static bool renderTranslucentOnly;
    static bool skipFog;
    static bool decalsEnabled;

    // -- Owners and settings (tsShapeInstance.cpp)
    S32 currentDetailIndex() const { return currentDetail; }
    F32 currentDetailFraction() const { return intraDetail; }
    S32 detailCount() const { return shape ? S32(shape->details.size()) : 0; }
    // The shared shape; its objects are the instance's objects, index for index.
    TSShape* getShape() const { return shape; }
    void addUser() { ++userCount; }
    void removeUser() { userCount = userCount > 0 ? userCount - 1 : 0; }
    void setOverrideTexture(const TextureHandle& texture);
    void clearOverrideTexture();
    void setToonFillColor(F32 red, F32 green, F32 blue, F32 alpha);
    void setToonEdgeColor(F32 red, F32 green, F32 blue, F32 alpha);
    void setToonTexture(const TextureHandle& texture, const Matrix44F& textureMatrix);
    void setEnvironmentCubeMap(const TextureHandle& texture, const Matrix44F& textureMatrix);
    // Modes 3, 4 and 5 draw the shell-ink outline (4 and 5 with a warning); others none.
    void setToonShading(bool enabled, S32 mode, S32 outlineWidth, F32 outlineScale);
    void setFadeAlpha(F32 alpha);
    bool setNodeBodyScale(S32 node, const Point3F& scale);
    bool setNodeBodyOffset(S32 node, const Point3F& offset);
    Point3F nodeBodyScale(S32 node) const;
    Point3F nodeBodyOffset(S32 node) const;
    StringTableEntry nodeName(S32 node) const;
    bool collectChildNodes(S32 node, Vector<S32>& out, bool recursive) const;
    // Installs a list (not owned); the shape's own list first expands its image-file lists.
    void setMaterialList(TSMaterialList* list);

    // -- Collision queries of one detail (tsShapeInstanceQueries.cpp); the caller brings the
    // detail up to date first (applyDetailState).
    // The polygons of the detail's objects, each under its node transform, into the list
    // (whose transform and scale are put back); false for -1 or when nothing was emitted.
    bool collectDetailPolys(AbstractPolyList* polyList, S32 detail);
    // The segment (shape space) against the detail's meshes: the nearest hit, its normal in
    // shape space and its point on the segment; without a record, the first hit answers.
    bool rayTestDetail(const Point3F& start, const Point3F& end, RayHitInfo* hitInfo, S32 detail);

    // -- Skins (tsShapeInstanceSkins.cpp)
    // The base material names: the shape's material names that begin with "base." (in any
    // letter case), gathered on first use, each replaced by the last skin given whose text
    // from its first "." is the same, ignoring case.
    const Vector<StringTableEntry>& getBaseMaterialNames();
    // Records a skin of a name with a "." in the base material names, and as the current
    // skin name (at most 511 characters); an instance with materials also gives the replaced
    // base materials the skin's texture from the shape's folder. A name that is no relative
    // path inside that folder (see ResManager::isWritablePath) is refused with an error and
    // changes nothing; a shape without materials logs "NULL shape or materialList".
    void setSkin(const char* name);
    // The current skin name; while none is given, the shape's first non-empty material name,
    // kept as the current one.
    const char* currentSkinName();
    // Gives the instance its own copy of its material list (nothing when it has one), so
    // that retexturing leaves the shape and other instances alone.
    void ownMaterialList();
    // Gives every material named like target (ignoring case) the texture newName from folder
    // (the shape's folder when null or empty); with a folder and no new name, the folder is
    // the texture's path. forceReload reloads the picture from disk. Nothing when both are
    // missing.
    void updateMaterialsList(const char* target, const char* newName, const char* folder,
                             bool forceReload);
    // updateMaterialsList on the base material the skin texture replaces ("base" and the
    // skin name from its first ".").
    void replaceBaseTexture(const char* skinTexture, const char* folder, bool forceReload);
    // updateMaterialsList on the base material of the skin name with another texture.
    void replaceBaseTextureAs(const char* skin, const char* newTexture, const char* folder,
                              bool forceReload);
    // replaceBaseTexture with the text of a tagged string; nothing for 0 or a dead tag.
    void replaceBaseTextureByTag(U32 skinTag, const char* folder, bool forceReload);
    // Appends the name of every material of the list in use.
    void collectMaterialNames(Vector<StringTableEntry>& names) const;
    // Writes the readable outline of the shape (details, node tree with objects and decals,
    // skins, sequences, materials) to the stream (tsShapeInstanceDump.cpp).
    void dumpHierarchy(Stream& stream) const;
    // The material list in use; the shape's until the instance owns one.
    const TSMaterialList* currentMaterialList() const { return materialList; }

    // -- Threads (tsShapeInstanceThreads.cpp)
    TSAnimThread* newAnimThread();
    void deleteAnimThread(TSAnimThread* thread);
    void assignThreadSequence(TSAnimThread* thread, S32 sequenceIndex, F32 position);
    // A duration of 0 or less (or not a number) assigns the sequence at once.
    void blendThreadToSequence(TSAnimThread* thread, S32 sequenceIndex, F32 position, F32 duration,
                               bool continuePlaying);
    void clearTransition(TSAnimThread* thread);
    void setThreadPlaying(TSAnimThread* thread, bool playing);
    bool isThreadPlaying(const TSAnimThread* thread) const;
    void setThreadRate(TSAnimThread* thread, F32 rate);
    F32 threadRate(const TSAnimThread* thread) const;
    F32 threadPosition(const TSAnimThread* thread) const;
    F32 threadDuration(const TSAnimThread* thread) const;
    void setThreadPosition(TSAnimThread* thread, F32 position);
    void advanceThreadTime(F32 seconds, TSAnimThread* thread);
    S32 threadSequenceIndex(const TSAnimThread* thread) const;
    S32 threadCount() const { return S32(threads.size()); }
    TSAnimThread* threadAt(S32 index) const { return threads[U32(index)]; }
    void advanceThreads(F32 seconds);
    void setThreadWeightedBlend(TSAnimThread* thread, bool weighted);
    void setThreadLayerFlags(TSAnimThread* thread, bool isLayered, bool fadingOut);
    // The layered nodes of the weighted threads, emptied when a layered blend finishes.
    void clearLayerNodes() {
        fadeInNodes.clearAll();
        fadeOutNodes.clearAll();
    }
    // Blend threads after the others, then higher priority first.
    static bool threadComesBefore(const TSAnimThread* a, const TSAnimThread* b);
    static void orderThreads(Vector<TSAnimThread*>& list);

    // -- Node animation (tsShapeInstanceAnimate.cpp)
    void evaluateNodeTransforms(S32 subShape);
    void setNodeControlFlags(S32 node, U32 controlFlags);
    U32 nodeControlFlags(S32 node) const;

    // -- Dirty state, object states, triggers, ground motion (tsShapeInstanceStates.cpp)
    void markSubShapesDirty(U32 bits);
    void clearSubShapeDirty(U32 bits);
    void applyDetailState(S32 detail);
    void reapplyCurrentDetail() { applyDetailState(currentDetail); }
    void updateDirtyTransforms(bool markAll);
    void updateAllDetails(bool markAll);
    void evaluateVisibility(S32 subShape);
    void evaluateFrames(S32 subShape);
    void evaluateMaterialFrames(S32 subShape);
    void evaluateDecalFrames(S32 subShape);
    void evaluateIflFrames();
    void setTriggerStates(U32 bits, bool on);
    bool checkTriggerBit(S32 number, bool clear);
    void computeGroundMotion();
    void groundTransformOf(const TSAnimThread* thread, F32 startPos, F32 endPos,
                           Matrix44F& out) const;

    // -- Detail selection (tsShapeInstanceDetail.cpp)
    void selectDetail(S32 detail, F32 fraction);
    S32 selectDetailBySize(F32 pixelSize);
    S32 selectDetailByError(F32 errorBudget);
    S32 chooseDetailForDistance(F32 distance);
    S32 chooseDetailForView(bool unitScale);
    S32 chooseDetailByError(bool unitScale);

    // Shape settings.
    static bool smFogTexture;
    static F32 smDetailAdjust;
    static S32 smSkipLoadDLs;
    static S32 smSkipRenderDLs;
    static bool smSkipFirstFog;
    static F32 smScreenError;
    static bool smShadowDown;
    static bool smRenderBones;
    static S32 smHighlightBone;
    static bool smHighlightChildBones;
    static bool smBodyMod;
    static ColorF smToonColorOffsetFill;
    static ColorF smToonColorOffsetEdge;
    // Which details draw the toon outline: 0 detail 0 at full, 1 detail 0 mostly, 2 the
    // first two details.
    static S32 smToonLODMode;

    Vector<MeshObjectInstance> meshObjects;
    Vector<DecalObjectInstance> decalObjects;
    Vector<IflState> iflStates;
    Vector<Matrix44F> nodeTransforms;
    Vector<ShortQuat> transitionRotations;
    Vector<Point3F> transitionTranslations;
    Vector<F32> transitionUniformScales;
    Vector<Point3F> transitionScaleFactors;
    Vector<ShortQuat> transitionScaleRotations;
    TSIndexSet aimNodes;
    TSIndexSet aimLocalNodes;
    S32 specialNodes[SpecialNodeCount];
    TSIndexSet weightedBlendNodes;
    TSIndexSet fadeOutNodes;
    TSIndexSet fadeInNodes;
    // The avatar's bone-blend fades: the weight of weighted threads on their bones (its blend
    // percent) and the cross-fade of layered ones (its transition percent); 0 means full,
    // a negative value none.
    F32 boneBlendWeight = 0.0f;
    F32 layerTransitionTime = 0.0f;
    F32 layerCrossFade = 0.0f;
    Matrix44F groundTransform;
    TSAnimThread* groundThread = nullptr;
    bool scaleAnimated = false;
    S32 currentDetail = 0;
    F32 intraDetail = 1.0f;
    ResourceHandle shapeResource;
    TSShape* shape = nullptr;
    TSMaterialList* materialList = nullptr;
    bool ownsMaterialList = false;
    Vector<StringTableEntry> baseMaterialNames;
    char skinName[512];
    TextureHandle environmentMap;
    TextureHandle environmentCubeMap;
    Matrix44F cubeMapMatrix;
    bool toonEnabled = false;
    F32 toonOutlineScale = 1.0f;
    S32 toonOutlineWidth = 3;
    S32 toonMode = ToonNone;
    ColorF toonFillColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    ColorF toonEdgeColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    TextureHandle toonTexture;
    Matrix44F toonTextureMatrix;
    bool environmentOn = false;
    F32 environmentAmount = 1.0f;
    bool multiPassEnvironment = false;
    bool singleUnitEnvironment = true;
    bool multiPassDetail = true;
    S32 environmentMaxDetail = 1;
    S32 maxDetailMappedDetail = -1;
    bool alphaFadeOn = false;
    bool blendModeOn = false;
    S32 blendMode = 0;
    F32 fadeAlpha = 1.0f;
    bool vertexScaleOn = false;
    F32 vertexScale = 1.0f;
    bool overrideTextureOn = false;
    TextureHandle overrideTexture;
    S32 userCount = 0;
    Vector<TSAnimThread*> threads;
    Vector<TSAnimThread*> transitionThreads;
    TSIndexSet transitionRotationNodes;
    TSIndexSet transitionTranslationNodes;
    TSIndexSet transitionScaleNodes;
    TSIndexSet maskRotationNodes;
    TSIndexSet maskPosXNodes;
    TSIndexSet maskPosYNodes;
    TSIndexSet maskPosZNodes;
    TSIndexSet blendDisabledNodes;
    TSIndexSet handsOffNodes;
    TSIndexSet callbackNodes;
    U32 triggerStates = 0;
    NodeCallback nodeCallback = nullptr;
    void* nodeCallbackData = nullptr;
    Vector<U32> subShapeDirty;
    Vector<Point3F> bodyScales;
    Vector<Point3F> bodyOffsets;
    // This instance's aiming state, begun as a copy of the shape's: aiming one object
    // moves no other.
    Vector<TSShape::NodeExtra> nodeExtras;

private:
    // A part draws the source instance's objects with its render modes.
    friend class ShapePart;

    // Set-up steps (tsShapeInstance.cpp).
    void setUp(bool loadMaterials);
    void initDefaults();
    void initNodes();
    void initObjects();
    void initDecals();
    // Ties the decal's meshes to the target object's meshes of the same detail.
    void tieDecalMeshes(DecalObjectInstance& instance);
    void initIflStates();
    void initDetailMapping();
    void initSpecialNodes();
    void checkCollisionNames() const;
    // Per subshape, its nodes with every parent before its children.
    void initNodeOrder();

    // Skins (tsShapeInstanceSkins.cpp): fills the base material names when empty; false,
    // with an error, without a shape material list.
    bool gatherBaseMaterialNames();

    // Threads (tsShapeInstanceThreads.cpp).
    void updateScaleAnimated(const TSShape::Sequence& newSequence);
    void recomputeScaleAnimated();
    void rebuildTransitionSets();
    void captureTransitionValues();

    // Node animation (tsShapeInstanceAnimate.cpp), the evaluation's steps in order.
    struct NodeEvaluation;
    void settleDefaults(NodeEvaluation& ev);
    void settleScales(NodeEvaluation& ev);
    void markWeightedNodes(NodeEvaluation& ev);
    void growAimWeights(NodeEvaluation& ev);
    void applyThreadKeys(NodeEvaluation& ev);
    void keyThreadRotations(NodeEvaluation& ev, TSAnimThread* thread);
    void keyThreadTranslations(NodeEvaluation& ev, TSAnimThread* thread);
    void keyThreadScales(NodeEvaluation& ev, TSAnimThread* thread);
    void easeTransitions(NodeEvaluation& ev);
    void buildLocalMatrices(NodeEvaluation& ev);
    void callNodeCallback(NodeEvaluation& ev);
    void addBlendThreads(NodeEvaluation& ev);
    void composeAndAim(NodeEvaluation& ev);
    F32 crossFadeOf(S32 node) const;
    F32 weightOf(S32 node) const;
    // Bends an animated node toward its aim point (the pelvis frame turns local points).
    void aimNode(S32 node, bool weighted, const Matrix44F& pelvisFrame);

    // Detail selection (tsShapeInstanceDetail.cpp).
    void applySkipCap();
    // The distance of the shape's centre through the GL modelview, without its scale
    // unless unitScale.
    F32 viewDistance(bool unitScale) const;

    // Drawing steps (tsShapeInstanceRender.cpp, tsShapeInstanceRenderModes.cpp).
    // The objects of a subshape the pass flags let draw, [start, end).
    void passRange(S32 subShape, S32& start, S32& end) const;
    // Runs the merge step on each mesh the pass draws at this detail (none for no detail).
    void forEachPassMesh(S32 detail, void (TSMesh::*step)());
    void setIflTextures();
    void chooseRenderModes(S32 detail, F32 fraction);
    void renderObjects(S32 subShape, S32 objectDetail);
    void renderMultiPassFog(S32 subShape, S32 objectDetail);
    // The objects drawn from the shape's GL vertex buffer (tsShapeVertexBuffer.cpp); false
    // when they must be drawn the ordinary way.
    bool renderVertexBuffer(S32 subShape, S32 objectDetail);
    bool buildVertexBuffer();
    void refreshMergeRegions(S32 subShape, S32 objectDetail);
    void renderSkeleton() const;
    void drawNode(S32 node, F32 axisLength) const;
    static void popPushedTransform();

    // Per subshape, its node indices in evaluation order.
    Vector<Vector<S32>> mNodeOrder;
};

// fxFoliageReplicator: scatters camera-facing foliage billboards over an elliptical ring of
// ground around the object. The server object only holds and sends the fields; every client
// ghost plants the billboards itself from a generator seeded by Seed, drawing its random
// numbers in a fixed order so that every client plants the same billboards, and files them
// into a culling quad-tree whose leaf cells are CullResolution units wide.
//
// fxFoliageReplicator.cpp holds its fields, life, ghost update and the script entry point;
// fxFoliagePlanting.cpp the planting and the culling tree; fxFoliageRender.cpp the culling
// walk, the animation, the fades and the drawing.
//
// Ghost update, after the SceneObject part: a flag (mask 0x2), then the transform and every
// field.
#pragma once

#include "core/stringTable.h"
#include "dgl/textureHandle.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mRandom.h"
#include "sim/sceneObject.h"

#include <memory>
#include <vector>

// One planted billboard.
struct FoliageBillboard {
    Matrix44F transform; // identity rotation, the base point as translation
    F32 width = 0.0f;
    F32 height = 0.0f;
    Box3F cullBox;
    bool flipped = false;
    F32 swayPhase = 0.0f;
    F32 swayRate = 0.0f;
    F32 lightPhase = 0.0f;
    F32 lightRate = 0.0f;
    U32 lastFrame = 0;
};

// Billboards by pointer; the replicator owns them.
class FoliageBillboardList {
public:
    U32 count() const { return U32(mItems.size()); }
    FoliageBillboard* operator[](U32 i) const { return mItems[i]; }
    void append(FoliageBillboard* billboard) { mItems.push_back(billboard); }
    void appendAll(const FoliageBillboardList& other);
    // The members of other whose cull box overlaps box (touching counts).
    void makeFromOverlap(const FoliageBillboardList& other, const Box3F& box);
    void clear() { mItems.clear(); }

private:
    std::vector<FoliageBillboard*> mItems;
};

// One cell of the culling quad-tree; leaves (level 0) list their billboards.
struct FoliageCullNode {
    U32 level = 0;
    Box3F box;
    FoliageCullNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
    FoliageBillboardList billboards;
};

class SceneRenderPass;

// The camera's view volume out to a distance: a pyramid of five planes and its box.
struct FoliageViewVolume {
    Point3F camera;
    Point3F leftTop, leftBottom, rightTop, rightBottom; // far corners
    Box3F box;
    Plane3F planes[5]; // left, top, right, bottom, far; the inside in front

    void build(SceneRenderPass* pass, F32 distance);
    // A world box, taken as the oriented box of the render transform, is at least partly
    // inside.
    bool isBoxVisible(const Box3F& worldBox, const Matrix44F& renderTransform) const;
    // The box's six faces as line loops, its top at boxHeight of its height.
    static void drawNodeBox(const Box3F& box, const ColorF& colour, F32 boxHeight);
};

// The fields, every one sent in the ghost update: a block of its own, so that an update is
// read whole into a copy and applied only when it reads cleanly.
struct fxFoliageState {
    bool useDebugInfo = false;
    F32 debugBoxHeight = 1.0f;
    bool hideFoliage = false;
    bool showPlacementArea = true;
    U32 placementAreaHeight = 25;
    ColorF placementColour = ColorF(0.4f, 0.0f, 0.8f, 1.0f);
    S32 seed = 1376312589;
    StringTableEntry foliageFile;
    U32 foliageCount = 10;
    U32 foliageRetries = 100;
    U32 innerRadiusX = 0;
    U32 innerRadiusY = 0;
    U32 outerRadiusX = 128;
    U32 outerRadiusY = 128;
    F32 minWidth = 1.0f;
    F32 maxWidth = 3.0f;
    F32 minHeight = 1.0f;
    F32 maxHeight = 5.0f;
    bool fixAspectRatio = true;
    bool fixSizeToMax = false;
    F32 offsetZ = 0.0f;
    bool randomFlip = true;
    bool useCulling = true;
    U32 cullResolution = 64;
    F32 viewDistance = 50.0f;
    F32 viewClosest = 1.0f;
    F32 fadeInRegion = 10.0f;
    F32 fadeOutRegion = 1.0f;
    F32 alphaCutoff = 0.2f;
    F32 groundAlpha = 1.0f;
    bool swayOn = false;
    bool swaySync = false;
    F32 swayMagSide = 0.1f;
    F32 swayMagFront = 0.2f;
    F32 minSwayTime = 3.0f;
    F32 maxSwayTime = 10.0f;
    bool lightOn = false;
    bool lightSync = false;
    F32 minLuminance = 0.7f;
    F32 maxLuminance = 1.0f;
    F32 lightTime = 5.0f;
    bool allowOnTerrain = true;
    bool allowOnInteriors = true;
    bool allowOnStatics = true;
    bool allowOnWater = false;
    bool allowWaterSurface = false;
    S32 allowedTerrainSlope = 90;
};

class fxFoliageReplicator : public SceneObject, public fxFoliageState {
public:
    DECLARE_CONOBJECT(fxFoliageReplicator, SceneObject);

    enum fxFoliageMask : U32 {
        ReplicationMask = 0x2,
    };
    static constexpr U32 MaxFileLength = 255;

    fxFoliageReplicator();
    ~fxFoliageReplicator() override;
    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return ReplicationMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Drawing (fxFoliageRender.cpp) ----
    void renderObject(SceneRenderPass* pass);
    // Billboards drawn in the last frame, each counted once.
    U32 drawnCount() const { return mDrawnCount; }
    U32 frameSerial() const { return mFrameSerial; }
    U32 ringRotation() const { return mRingRotation; }

    // ---- Planting (fxFoliagePlanting.cpp) ----
    void plantFoliage();
    void clearFoliage();
    void startClientFoliage();

    U32 billboardCount() const { return U32(mBillboards.size()); }
    const FoliageBillboard& billboard(U32 i) const { return *mBillboards[i]; }
    U32 cullNodeCount() const { return U32(mCullNodes.size()); }
    const FoliageCullNode& cullNode(U32 i) const { return *mCullNodes[i]; }
    U32 cullLevels() const { return mCullLevels; }
    U32 potentialNodes() const { return mPotentialNodes; }
    U32 usedNodes() const { return mUsedNodes; }
    U32 leafBillboards() const { return mLeafBillboards; }
    bool plantOnUpdate() const { return mPlantOnUpdate; }
    const TextureHandle& foliageTexture() const { return mTexture; }
    // The cos and sin of k half-degrees, k = 0..719, filled at the first planting.
    static const F32* cosTable();
    static const F32* sinTable();

private:
    void bindTexture();
    // Casts for ground under the local ring point; true with the accepted hit point.
    bool findGround(const Point3F& point, Point3F& ground);
    void addCullChild(FoliageCullNode* parent, const FoliageBillboardList& list, U32 quadrant);
    void drawCullTree(const FoliageCullNode* node, const Matrix44F& renderTransform, bool debug);
    void drawPlacementRings();
    void drawBillboards(SceneRenderPass* pass, F32 seconds);
    void drawBillboard(SceneRenderPass* pass, FoliageBillboard* billboard, F32 seconds,
                       F32 swayX, F32 swayY, F32 luminance);

    std::vector<std::unique_ptr<FoliageBillboard>> mBillboards;
    std::vector<std::unique_ptr<FoliageCullNode>> mCullNodes;
    U32 mCullLevels = 0;
    U32 mPotentialNodes = 0;
    U32 mUsedNodes = 0;
    U32 mLeafBillboards = 0;
    MRandomLCG mRandom;
    TextureHandle mTexture;
    bool mInScene = false;
    bool mPlantOnUpdate = false;

    // Drawing state, set up here and used by the drawing.
    F32 mInvFadeIn = 0.1f;
    F32 mInvFadeOut = 1.0f;
    F32 mNodeBoxHeight = 1.0f;
    U32 mLastDrawTime = 0;
    F32 mGlobalSwayPhase = 0.0f;
    F32 mGlobalSwayRate = 0.0f;
    F32 mGlobalLightPhase = 0.0f;
    F32 mGlobalLightRate = 0.0f;
    U32 mFrameSerial = 0;
    FoliageBillboardList mDrawList;
    FoliageViewVolume mViewVolume;
    U32 mRingRotation = 0;
    U32 mLastRenderKey = 0;
    U32 mDrawnCount = 0;
};

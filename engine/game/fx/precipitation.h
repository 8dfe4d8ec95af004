// Precipitation: rain, snow and the like. The server object holds the settings and the
// percentage and sends them; every client keeps its own drops falling inside a box that
// travels a quarter of its size ahead of the camera, drifts them with the sky's wind and
// an optional turbulence, stops each where its path meets the world, shows a short
// animated splash there and draws everything as textured quads in large batches.
//
// precipitation.cpp holds its life, network and script methods; precipitationDrops.cpp the
// drops' motion and splashes; precipitationRender.cpp the drawing.
//
// Ghost update, after the GameBase part, three flagged blocks: settings (0x20), the
// percentage (0x40) and a storm fade (0x80).
#pragma once

#include "dgl/textureHandle.h"
#include "game/fx/dropQuadBatch.h"
#include "game/fx/precipitationData.h"
#include "game/gameBase.h"
#include "math/mBox.h"

// One drop of a client's list. The drop list owns the records; the splash list links
// splashing drops newest first.
struct PrecipitationDrop {
    F32 speed = 0.0f; // fall per tick
    Point3F position = Point3F(0.0f, 0.0f, 0.0f);
    Point3F renderPosition = Point3F(0.0f, 0.0f, 0.0f);
    F32 turbulenceAngle = 0.0f; // radians
    F32 mass = 1.0f;
    U32 frame = 0; // drop image 0..15
    bool drawn = false;
    bool valid = true; // still above its cut-off point
    Point3F cutoff = Point3F(0.0f, 0.0f, 0.0f);
    PrecipitationDrop* nextSplash = nullptr;
    PrecipitationDrop* previousSplash = nullptr;
    U32 splashStartMs = 0;
    U32 splashFrame = 0; // 0..3
    PrecipitationDrop* next = nullptr;
};

class Precipitation : public GameBase {
public:
    DECLARE_CONOBJECT(Precipitation, GameBase);

    enum PrecipitationMask : U32 {
        DataMask = 0x20,
        PercentageMask = 0x40,
        StormMask = 0x80,
    };
    static constexpr U32 DropFrames = 16;
    static constexpr U32 SplashFrames = 4;
    static constexpr U32 BatchQuads = 1024;
    // TerrainObjectType | InteriorObjectType | WaterObjectType | StaticShapeObjectType |
    // StaticTSObjectType: what stops a drop.
    static constexpr U32 CollisionMask = 0x100201C;
    // Corners (low u, low v), (high u, low v), (high u, high v), (low u, high v).
    struct FrameCorners {
        Point2F corner[4];
    };

    Precipitation();
    ~Precipitation() override;
    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return StormMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void tick(const MoveCommand* move) override;
    void blendTicks(F32 fraction) override;

    void setPercentage(F32 percentage);
    void modifyStorm(F32 percentage, U32 fadeMs);

    // ---- Drops (precipitationDrops.cpp) ----
    void fillDropList();
    void clearDrops();
    void spawnDrop(PrecipitationDrop* drop);
    void spawnNewDrop(PrecipitationDrop* drop);
    void wrapDrop(PrecipitationDrop* drop, const Box3F& box);
    void findDropCutoff(PrecipitationDrop* drop);
    void startSplash(PrecipitationDrop* drop);
    void stopSplash(PrecipitationDrop* drop);
    Point3F getWindVelocity() const;
    // One tick's work from the camera's eye transform and field of view (degrees), at
    // nowMs on the simulation clock.
    void advanceDrops(const Matrix44F& eye, F32 fovDegrees, U32 nowMs);

    // ---- Drawing (precipitationRender.cpp) ----
    void renderObject(SceneRenderPass* pass);
    void renderDrops(SceneRenderPass* pass);
    void renderSplashes(SceneRenderPass* pass);

    PrecipitationData* precipitationData() const { return mPrecipitationData; }
    F32 percentage() const { return mPercentage; }
    bool isFading() const { return mFading; }
    F32 endPercentage() const { return mEndPercentage; }
    U32 fadeTimeMs() const { return mFadeTimeMs; }
    PrecipitationDrop* dropList() const { return mDropHead; }
    PrecipitationDrop* splashList() const { return mSplashHead; }
    U32 dropCount() const;
    U32 ambientSound() const { return mAmbientSound; }
    const TextureHandle& dropTextureHandle() const { return mDropHandle; }
    const TextureHandle& splashTextureHandle() const { return mSplashHandle; }
    static const FrameCorners& frameCorners(U32 index); // 16 drop frames, then 4 splash
    // Truncation toward zero, saturating at the S32 range (NaN gives 0).
    static S32 truncateCount(F32 value);
    // The most drops a client keeps, whatever the fields, the percentage and the density.
    static constexpr S32 MaxDrops = 100000;

    F32 minSpeed = 1.5f;
    F32 maxSpeed = 2.0f;
    F32 minMass = 0.75f;
    F32 maxMass = 0.85f;
    F32 maxTurbulence = 0.1f;
    F32 turbulenceSpeed = 0.2f;
    bool rotateWithCamVel = true;
    bool useTurbulence = false;
    S32 numDrops = 5000;
    F32 boxWidth = 200.0f;
    F32 boxHeight = 100.0f;
    bool doCollision = true;

private:
    void loadTextures();
    void startAmbientSound();
    void updateFade(U32 nowMs);
    void updateSplashes(U32 nowMs);
    // Frees the drops after index keep, taking each out of the splash list first.
    void truncateDrops(U32 keep);

    PrecipitationData* mPrecipitationData = nullptr;
    F32 mPercentage = 1.0f;
    bool mFading = false;
    U32 mFadeStartMs = 0;
    U32 mFadeTimeMs = 0;
    F32 mStartPercentage = 0.0f;
    F32 mEndPercentage = 0.0f;
    TextureHandle mDropHandle;
    TextureHandle mSplashHandle;
    U32 mAmbientSound = 0;
    PrecipitationDrop* mDropHead = nullptr;
    PrecipitationDrop* mSplashHead = nullptr;
    DropQuadBatch mBatch{BatchQuads};
    U32 mLastRenderKey = 0;
};

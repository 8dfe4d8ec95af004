// Sky: the mission's sky box, up to three cloud layers and the fog bands over the horizon;
// the owner of the mission's fog (distances, colour, up to three height fog volumes) that
// it hands to the scene graph; the timed storm clouds, storm fog and real fog that the
// server starts and every client plays; and the mission's wind, which is also the
// process-wide current wind.
//
// The server object keeps and sends state; the client ghost loads textures, animates and
// draws, with the camera at the origin of the sky's geometry.
#pragma once

#include "dgl/materialList.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "sceneGraph/sceneEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/sceneObject.h"
#include "terrain/cloudLayer.h"

#include <memory>

class Sky : public SceneObject, public SceneSky {
public:
    DECLARE_CONOBJECT(Sky, SceneObject);

    static constexpr U32 MaxFogVolumes = 3;
    static constexpr U32 CloudLayerCount = 3;
    static constexpr U32 FaceCount = 6;
    static constexpr F32 StepMs = 32.0f;
    // Network mask bits.
    enum : U32 {
        InitMask = 2,
        VisibilityMask = 4,
        StormCloudsMask = 8,
        StormFogMask = 16,
        RealFogMask = 32,
        WindMask = 64,
        CloudsVisibleMask = 128,
        StormFogOnMask = 256,
    };

    // Storm fog and real fog of one fog volume.
    struct StormFogRecord {
        bool fogStorm = false;
        S32 state = 0; // 0 idle, 1 rising, 2 falling
        F32 speed = 0.0f;
        F32 target = 1.0f;
        F32 bound = 0.0f;
    };

    // The two band heights and opacities over the horizon.
    struct FogBands {
        F32 lowHeight = 0.0f;
        F32 highHeight = 60.0f;
        F32 lowOpacity = 0.0f;
        F32 highOpacity = 0.0f;
    };

    Sky();
    ~Sky() override;
    static void registerFields();
    static void registerGlobals();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return StormFogOnMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // Material list entry 6, which the sky itself does not draw.
    TextureHandle environmentMap() const override;
    F32 skyVisibleDistance() const override { return mVisibleDistance; }

    // ---- Wind ----
    Point3F getWindVelocity() const { return mWindVelocity; }
    // Stores the velocity and makes it the process-wide wind; a server object sends it.
    void setWindVelocity(const Point3F& velocity);
    static const Point3F& currentWindVelocity();
    bool windEffectPrecipitation() const { return mWindEffectPrecipitation; }

    // ---- Script operations ----
    void setStormClouds(bool show, F32 duration);
    void setStormFog(F32 percentage, F32 time);
    void setRealFog(S32 enable, F32 high, F32 low, F32 speed);
    void setCloudsVisible(bool show);
    void setStormFogOn(bool on);

    // ---- Client work ----
    bool loadMaterialList();
    void setupClouds();
    void applyFog();
    void startStormClouds();
    void startStormFog();
    // Both advance from the simulation time given.
    void updateStormFog(U32 now);
    void updateRealFog();

    // ---- Drawing ----
    void renderObject(SceneRenderPass* pass);
    void render(SceneRenderPass* pass);
    void computeSkyBox();
    FogBands computeFogBands(F32 cameraZ, F32 depth) const;
    void renderSkyBox(F32 bandHeight, F32 topOpacity);
    void computeBandPoints(F32 lowHeight, F32 highHeight);
    void renderFogBands(const FogBands& bands);

    // ---- State ----
    U32 fogVolumeCount() const { return mNumFogVolumes; }
    const FogVolume& fogVolume(U32 index) const { return mFogVolumes[index]; }
    const StormFogRecord& stormFogRecord(U32 index) const { return mStormFog[index]; }
    bool isStormFogOn() const { return mStormFogOn; }
    U32 stormFogClock() const { return mStormFogClock; }
    U32 currentStormFogVolume() const { return mCurrentStormFogVolume; }
    U32 cloudLayerCount() const { return mNumCloudLayers; }
    CloudLayer& cloudLayer(U32 index) { return mCloudLayers[index]; }
    bool cloudsVisible() const { return mCloudsVisible; }
    S32 stormCloudsState() const { return mStormCloudsState; }
    F32 stormSpeed() const { return mStormSpeed; }
    F32 fadeSpeed() const { return mFadeSpeed; }
    F32 skyRadius() const { return mRadius; }
    F32 boxCorner() const { return mBoxCorner; }
    F32 horizonHeight() const { return mHorizonHeight; }
    const U8* fogColorBytes() const { return mFogColorBytes; }
    const Point3F& bandPoint(U32 ring, U32 index) const { return mBandPoints[ring][index]; }
    const Point3F& skirtPoint(U32 index) const { return mSkirtPoints[index]; }

    static constexpr U32 RingPoints = 17;
    static constexpr U32 SkirtPoints = 8;

private:
    // The three console preferences read each frame.
    static bool cloudsOn();
    static S32 numCloudLayersPref();
    static bool skyOn();
    void countFogVolumes();
    // The visible distance the client's scene graph draws with, or the field without one.
    F32 clientVisibleDistance() const;
    // False, with nothing applied, when the block is cut short or invalid.
    bool readInitBlock(BitStream* stream);
    void catchUpStormFog(U32 now, U32 elapsed);
    // A received "stormFogShow" and "realFog".
    void applyStormFogOn(bool on);
    void applyRealFog(S32 enable, F32 high, F32 low, F32 speed);
    // Ends the running storm fog.
    void finishStormFog();
    void handFogVolumes();
    void drawSideFace(U32 face, F32 bandHeight);

    // ---- Fields ----
    StringTableEntry mMaterialListName = nullptr;
    StringTableEntry mCloudText[CloudLayerCount] = {};
    F32 mCloudHeightPer[CloudLayerCount] = {0.0f, 0.0f, 0.0f};
    F32 mCloudSpeed[CloudLayerCount] = {0.0001f, 0.0002f, 0.0003f};
    F32 mVisibleDistance = 250.0f;
    F32 mFogDistance = 250.0f;
    ColorF mFogColor = ColorF(128.0f, 128.0f, 128.0f, 1.0f);
    FogVolume mFogVolumes[MaxFogVolumes];
    StormFogRecord mStormFog[MaxFogVolumes];
    Point3F mWindVelocity = Point3F(1.0f, 0.0f, 0.0f);
    bool mWindEffectPrecipitation = false;
    ColorF mSolidFillColor = ColorF(0.0f, 1.0f, 0.0f, 0.0f);
    bool mUseSkyTextures = true;
    bool mRenderBottomTexture = false;
    bool mNoRenderBans = false;

    // ---- State ----
    U32 mNumFogVolumes = 0;
    bool mFogDirty = true;
    bool mCloudsVisible = true;
    S32 mStormCloudsState = 0;
    F32 mStormCloudsDuration = 0.0f;
    F32 mStormSpeed = 0.0f;
    F32 mFadeSpeed = 0.0f;
    U32 mNumCloudLayers = 0;
    CloudLayer mCloudLayers[CloudLayerCount];
    TextureHandle mSkyTextures[FaceCount];
    std::unique_ptr<MaterialList> mMaterialList;
    U8 mFogColorBytes[4] = {0, 0, 0, 1};
    U8 mSolidColorBytes[4] = {0, 0, 0, 1};
    bool mForce16BitApplied = false;
    bool mPalettedApplied = false;

    // ---- Geometry ----
    F32 mRadius = 0.0f;
    F32 mBoxCorner = 0.0f; // m: corners at (+-m, +-m, +-m)
    F32 mHorizonHeight = 0.0f;
    Point3F mTopCentre;
    F32 mFogTop = 0.0f;
    F32 mTexelLow = 0.0f;
    F32 mTexelHigh = 1.0f;
    F32 mLastVisibleDistance = -1.0f;
    Point3F mCorners[10];
    Point3F mBandPoints[2][RingPoints];
    Point3F mSkirtPoints[SkirtPoints];

    // ---- Storm fog and real fog ----
    S32 mStormFogVolume = -1;
    F32 mStormFogStartPercentage = 0.0f;
    F32 mStormFogTarget = -1.0f;
    S32 mStormFogDirection = 1;
    F32 mStormFogDuration = 0.0f;
    U32 mStormFogStartTime = 0;
    U32 mStormFogClock = 0;
    // Whether the clock holds a step's time: simulation time 0 is a real time.
    bool mStormFogClockSet = false;
    U32 mCurrentStormFogVolume = 0;
    bool mStormFogOn = false;
    S32 mRealFog = 0;
    F32 mRealFogHigh = 0.0f;
    F32 mRealFogLow = 0.0f;
    F32 mRealFogSpeed = 0.0f;
};

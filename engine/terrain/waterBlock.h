// WaterBlock: the scene object of a body of water, lava or quicksand: a box on the terrain's
// grid whose top face (z = 1 in object space, scaled by the object's scale) is the liquid
// surface, a FluidSurface that follows the terrain's shore. World objects ask it whether a
// point is under its surface and what kind of liquid it holds, and cast rays against the
// surface; while it draws it tells the game view whether the camera is in the liquid.
//
// The server object keeps and sends the whole state; a client ghost binds the textures,
// builds the shore depth maps once it knows its terrain, and draws.
#pragma once

#include "console/simObjectPtr.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "sim/sceneObject.h"
#include "terrain/fluidSurface.h"
#include "terrain/terrData.h"

#include <memory>

class AudioEnvironment;
class Container;

class WaterBlock : public SceneObject {
public:
    DECLARE_CONOBJECT(WaterBlock, SceneObject);
    // Binds "$pref::Water::RenderSpecular" and "$pref::Water::DynamicReflections".
    static void registerGlobals();
    static void registerFields();

    enum LiquidType : S32 {
        Water = 0,
        OceanWater = 1,
        RiverWater = 2,
        StagnantWater = 3,
        Lava = 4,
        HotLava = 5,
        CrustyLava = 6,
        Quicksand = 7,
    };
    // Network mask bit: every update carries the whole state.
    enum : U32 { UpdateMask = 1 };
    static constexpr U32 DepthMapSize = 512;

    WaterBlock();
    ~WaterBlock() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return UpdateMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const Matrix44F& transform) override;
    void setScale(const Point3F& scale) override;
    // Object space: the segment crossing z = 1 over liquid hits the surface.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool attachToSceneGraph(SceneGraph* graph) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Queries of world objects ----
    // Not above the surface height and over liquid; offsetByHalfTile takes world x and y
    // into the surface's terrain-relative coordinates first.
    bool isPointUnderwater(const Point3F& point, bool offsetByHalfTile = true) const;
    // The first water block of the container, found within 0.01 of the point, that holds
    // it; null when none does.
    static WaterBlock* findHolding(Container& container, const Point3F& point);
    static bool anyHoldsPoint(Container& container, const Point3F& point);
    static bool isWaterLiquid(S32 type) { return type >= Water && type <= StagnantWater; }
    static bool isLavaLiquid(S32 type) { return type >= Lava && type <= CrustyLava; }
    static bool isQuicksandLiquid(S32 type) { return type == Quicksand; }
    // World z of the surface: the transform's z plus the scale's.
    F32 getSurfaceHeight() const;
    S32 liquidType() const { return mLiquidType; }
    F32 density() const { return mDensity; }
    F32 viscosity() const { return mViscosity; }
    AudioEnvironment* audioEnvironment() const { return mAudioEnvironment; }
    // Shader effects are enabled and "$pref::Water::DynamicReflections" is set.
    static bool dynamicReflectionsActive();

    // ---- Placing, the terrain and the depth maps ----
    // Snaps the block to the surface's grid and hands the surface its settings.
    void updateSurface();
    // Looks for the terrain under the block when none is known yet.
    void findTerrain();
    TerrainBlock* terrain() const { return mTerrain.getObject(); }
    void buildDepthMaps();
    // White texels with the shore's alpha; fadeBeyondShore makes the alpha fall again past
    // the shore depth.
    void buildDepthMap(GBitmap* bitmap, TextureHandle& texture, bool fadeBeyondShore);
    const GBitmap* depthMap(U32 which) const { return mDepthBitmaps[which].get(); }
    FluidSurface& surface() { return mSurface; }
    // The fog the pass shows at the distance and height difference.
    F32 fogAtDistance(F32 distance, F32 heightDifference) const;
    void toggleWireFrame();
    const TextureHandle& submergeTexture(U32 index) const { return mSubmergeTextures[index]; }
    // The effects loaded on a client; null without one (or with its technique unsupported).
    ShaderManager::ShaderEffect* dynamicEffect() const;
    ShaderManager::ShaderEffect* staticEffect() const;

    // ---- Drawing (waterBlockRender.cpp) ----
    void renderObject(SceneRenderPass* pass);

    static bool smRenderSpecular;
    static bool smDynamicReflections;
    // Set while a block draws with the camera under its surface, with that block's liquid
    // type; the game view reads and clears them each frame.
    static bool smCameraInLiquid;
    static S32 smCameraLiquidType;
    // The two submerge textures every water block shares; the last block that loads one
    // overwrites its slot.
    static TextureHandle smSubmergeTextures[2];

private:
    // Binds the named textures and the submerge textures; false when a named submerge
    // texture is missing and the block may not go on without it.
    bool bindTextures();
    void handSurfaceTextures();
    bool createDepthMaps();
    // Loads the named effect through the resource manager into the handle; dropped when
    // shader effects are off or its technique is not supported.
    static void loadEffect(StringTableEntry name, ResourceHandle& handle);
    // The effect parameters of the block, then the effect's drawing.
    void renderWithEffect(ShaderManager::ShaderEffect* effect, SceneRenderPass* pass,
                          bool& eyeUnder);

    // ---- Fields ----
    bool mUseDepthMask = true;
    StringTableEntry mSurfaceName = nullptr;
    StringTableEntry mShoreName = nullptr;
    StringTableEntry mEnvMapOverName = nullptr;
    StringTableEntry mEnvMapUnderName = nullptr;
    StringTableEntry mSubmergeName[2] = {nullptr, nullptr};
    StringTableEntry mSpecMaskName = nullptr;
    StringTableEntry mNormalMapName = nullptr;
    StringTableEntry mDynamicShaderName = nullptr;
    StringTableEntry mStaticShaderName = nullptr;
    StringTableEntry mCubeMapName = nullptr;
    S32 mLiquidType = OceanWater;
    F32 mDensity = 1.0f;
    F32 mViscosity = 15.0f;
    F32 mWaveMagnitude = 1.0f;
    F32 mSurfaceOpacity = 0.75f;
    F32 mEnvMapIntensity = 0.4f;
    F32 mTessSurface = 50.0f;
    F32 mTessShore = 60.0f;
    F32 mSurfaceParallax = 0.5f;
    F32 mFlowAngle = 0.0f;
    F32 mFlowRate = 0.0f;
    F32 mDistortGridScale = 0.1f;
    F32 mDistortMag = 0.05f;
    F32 mDistortTime = 0.5f;
    F32 mShoreDepth = 20.0f;
    F32 mDepthGradient = 1.0f;
    F32 mMinAlpha = 0.03f;
    F32 mMaxAlpha = 1.0f;
    AudioEnvironment* mAudioEnvironment = nullptr;
    bool mRemoveWetEdges = false;
    ColorF mSpecularColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 mSpecularPower = 6.0f;
    ColorF mDeepColor = ColorF(46.0f / 255.0f, 75.0f / 255.0f, 105.0f / 255.0f, 1.0f);
    ColorF mShallowColor = ColorF(74.0f / 255.0f, 119.0f / 255.0f, 148.0f / 255.0f, 1.0f);
    ColorF mReflectionColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    F32 mReflectionAmount = 1.0f;
    F32 mWaterAmount = 1.0f;
    F32 mFresnelBias = 0.1f;
    F32 mFresnelPower = 4.0f;

    // ---- Other state ----
    SimObjectPtr<TerrainBlock> mTerrain;
    // Set while the block places itself, so that its own transform and scale changes do
    // not place it again.
    bool mPlacing = false;
    FluidSurface mSurface;
    TextureHandle mSurfaceTexture;
    TextureHandle mSpecMaskTexture;
    TextureHandle mEnvMapOverTexture;
    TextureHandle mEnvMapUnderTexture;
    TextureHandle mShoreTexture;
    TextureHandle mNormalMapTexture;
    TextureHandle mCubeMapTexture;
    ResourceHandle mDynamicEffect;
    ResourceHandle mStaticEffect;
    TextureHandle mSubmergeTextures[2];
    std::unique_ptr<GBitmap> mDepthBitmaps[2];
    TextureHandle mDepthTextures[2];
    bool mEdited = false;
    // The pass whose fog the surface's vertices take while the block draws.
    SceneRenderPass* mFogPass = nullptr;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};

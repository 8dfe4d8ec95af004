// spkModelData and spkModel: a shape shown as an effect. The model lives on clients only and
// is never sent; it plays one sequence of its shape, may force material flags on or off,
// fades with its effect and draws opaque and translucent parts as separate images.
//
// spkModelData stream, after GameBaseData's: shapeFile, sequence (sized strings);
// sequenceRate, alphaMult (f32); useVertexAlpha (byte); forceOnMaterialFlags,
// forceOffMaterialFlags (32 bits), sequenceOffset (f32); textureFiltering (bit); fogMult
// (f32); receiveSunLight, useAdaptiveSelfIllumination, useCustomAmbientLighting,
// customAmbientSelfIllumination (bits); customAmbientLighting (colour); receiveLMLighting
// (bit).
#pragma once

#include "core/resManager.h"
#include "game/gameBase.h"
#include "math/mColor.h"
#include "spk/spkResidueMgr.h"

#include <memory>
#include <vector>

class ShapeInstanceDetail;
class TSAnimThread;
class TSShape;
class TSShapeInstance;

class spkModelData : public GameBaseData {
public:
    DECLARE_CONOBJECT(spkModelData, GameBaseData);

    spkModelData();
    ~spkModelData() override;
    static void registerFields();
    // Clients load the shape (and its materials, through one instance made and dropped).
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // The loaded shape; null without one.
    TSShape* shape() const;

    StringTableEntry shapeFile = nullptr;
    StringTableEntry sequence = nullptr;
    F32 sequenceRate = 1.0f;
    F32 alphaMult = 1.0f;
    bool useVertexAlpha = false;
    S32 forceOnMaterialFlags = 0;
    S32 forceOffMaterialFlags = 0;
    F32 sequenceOffset = 0.0f; // seconds
    bool textureFiltering = true;
    F32 fogMult = 1.0f;
    bool receiveSunLight = true;
    bool receiveLMLighting = true;
    bool useAdaptiveSelfIllumination = false;
    bool useCustomAmbientLighting = false;
    bool customAmbientSelfIllumination = false;
    ColorF customAmbientLighting = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    ColorF customAmbientLightingWhenOff = ColorF(0.0f, 0.0f, 0.0f, 1.0f);

    ResourceHandle shapeResource;
};

DECLARE_DATABLOCK_PTR_TYPE(spkModelData);

class spkModel : public GameBase, public spkResidueModel {
public:
    DECLARE_CONOBJECT(spkModel, GameBase);

    // A detail's name holds one of these (in lower case) to take part in collisions or in
    // line-of-sight tests.
    static constexpr const char* CollisionDetailMark = "collision-";
    static constexpr const char* LosDetailMark = "los-";
    // A collision detail's line-of-sight partner is named "LOS-" and its index plus this.
    static constexpr S32 LosPartnerOffset = 9;
    static constexpr F32 NearestDistance = 0.01f;
    static constexpr F32 FoggedOut = 0.99f;
    // Below this share of the screen (projected size / 350) textures may be drawn small.
    static constexpr F32 SmallTextureShare = 0.0625f;
    static constexpr F32 ScreenSizeDivisor = 350.0f;

    // A local object of the client.
    spkModel();
    ~spkModel() override;

    static void registerFields();

    // Clients only: refused without a connection to a server.
    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void advanceFrame(F32 seconds) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;

    SceneObject* residueObject() override { return this; }
    void setResidueFade(F32 fade) override { fadeValue = fade; }

    // The animation rate is this factor times the datablock's "sequenceRate".
    void setRateFactor(F32 factor);
    F32 rateFactor() const { return mRateFactor; }

    spkModelData* modelData() const { return mModelData; }
    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    TSAnimThread* animThread() const { return mThread; }
    bool sequenceAnimatesVisibility() const { return mSequenceVisibility; }
    const std::vector<S32>& collisionDetails() const { return mCollisionDetails; }
    const std::vector<S32>& losDetails() const { return mLosDetails; }

    // Set by the adapter: the effect's fade, its scope, and its place among translucent
    // images of equal depth (nonzero draws first).
    F32 fadeValue = 1.0f;
    bool visible = true;
    U8 sortPriority = 0;

private:
    void startSequence();
    void forceMaterialFlags();
    void findDetails();
    F32 drawAlpha() const;
    void queueImage(SceneRenderPass* pass, bool translucent);
    bool drawsSmall(SceneRenderPass* pass) const;
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image);

    spkModelData* mModelData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    std::unique_ptr<ShapeInstanceDetail> mShapeDetail;
    TSAnimThread* mThread = nullptr;
    bool mSequenceVisibility = false;
    F32 mRateFactor = 1.0f;
    std::vector<S32> mCollisionDetails;
    std::vector<S32> mLosDetails;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};

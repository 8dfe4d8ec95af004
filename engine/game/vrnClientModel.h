// VrnClientModel: a decoration that exists on one client only. Scripts create it locally; it
// plays one sequence of its shape in a loop, draws and answers ray casts, is never networked,
// and belongs to the client's connection to the server, going away with it.
#pragma once

#include "core/resManager.h"
#include "game/gameBase.h"
#include "game/gameBaseData.h"

#include <memory>

class ShapeInstanceDetail;
class TSAnimThread;
class TSShape;
class TSShapeInstance;

class VrnClientModelData : public GameBaseData {
public:
    DECLARE_CONOBJECT(VrnClientModelData, GameBaseData);

    // Only these bits of dynamicType reach a model's type mask.
    static constexpr U32 DynamicTypeBits = 0x40ffffff;

    static void registerFields();
    // After GameBaseData's part: the shape file, the sequence, the rate, the type bits and
    // the datablock's own name, which the client's copy takes.
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;
    // A client loads the shape, its collision and line-of-sight details and its textures.
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override;

    TSShape* shape() const;
    ResourceObject* shapeResource() const { return mShape.getEntry(); }

    StringTableEntry shapeFile = "";
    StringTableEntry sequence = "";
    F32 sequenceRate = 1.0f;
    S32 dynamicType = 0;

private:
    ResourceHandle mShape;
};

DECLARE_DATABLOCK_PTR_TYPE(VrnClientModelData);

class VrnClientModel : public GameBase {
public:
    DECLARE_CONOBJECT(VrnClientModel, GameBase);

    VrnClientModel();
    ~VrnClientModel() override;
    // "fullBright": scripts that make a model may light it fully.
    static void registerFields();

    bool onNewDataBlock(GameBaseData* dataBlock) override;
    // Fails without a connection to the server, which owns the model once it is added.
    bool onAdd() override;
    void onRemove() override;
    void advanceFrame(F32 seconds) override;
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // The scene's light, or full white while the model is full-bright.
    bool sampleSceneLighting(ColorF& out) override;

    // Non-zero ("fullBright"): the model is lit as by full white, whatever the scene's light.
    S32 getFullBright() const { return mFullBright; }

    TSShapeInstance* shapeInstance() const { return mShapeInstance.get(); }
    TSAnimThread* thread() const { return mThread; }

private:
    VrnClientModelData* mModelData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    std::unique_ptr<ShapeInstanceDetail> mShapeDetail;
    TSAnimThread* mThread = nullptr;
    F32 mRateMultiplier = 1.0f;
    S32 mFullBright = 0;
};

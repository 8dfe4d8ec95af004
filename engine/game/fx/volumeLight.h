// volumeLight: a shaft of light, such as sunlight through a window: additive translucent
// bands from a rectangular foot in the object's x-y plane along rays that spread from a
// virtual light point behind it, fading from a foot to a tail colour. It is also a static
// light of the lighting add-on, with that light's animation, flare and attachment.
//
// volumeLight.cpp holds its fields, life, setters and ghost update; volumeLightRender.cpp
// the drawing.
//
// Ghost update, after the static light's part and in every update: the transform and
// every shaft field.
#pragma once

#include "dgl/textureHandle.h"
#include "game/kvUniversalStaticLight.h"
#include "math/mColor.h"

class volumeLight : public kvUniversalStaticLight {
public:
    DECLARE_CONOBJECT(volumeLight, kvUniversalStaticLight);

    // One band's corners: the foot corners a and b, their rays' ends, the tail midpoint
    // and the foot midpoint.
    struct Band {
        Point3F a, b, tailA, tailB, tailMiddle, footMiddle;
    };

    volumeLight();
    ~volumeLight() override;
    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    void updateLightBox() override;

    void setLTexture(const char* name);
    void setlpDistance(F32 distance);
    void setShootDistance(F32 distance);
    void setXextent(F32 extent);
    void setYextent(F32 extent);
    void setSubdivideU(S32 count);
    void setSubdivideV(S32 count);
    void setfootColour(const ColorF& colour);
    void settailColour(const ColorF& colour);

    // ---- Drawing (volumeLightRender.cpp) ----
    // The static light's drawing, then the shaft in the object's space.
    void renderObject(SceneRenderPass* pass) override;
    void drawShaft();
    // The band across x at x (acrossX) or across y at y.
    Band bandAt(bool acrossX, F32 offset) const;

    const TextureHandle& shaftTexture() const { return mShaftTexture; }

    StringTableEntry texture;
    F32 lpDistance = 8.0f;
    F32 shootDistance = 15.0f;
    F32 xExtent = 6.0f;
    F32 yExtent = 6.0f;
    S32 subdivideU = 32;
    S32 subdivideV = 32;
    ColorF footColour = ColorF(1.0f, 1.0f, 1.0f, 0.2f);
    ColorF tailColour = ColorF(0.0f, 0.0f, 0.0f, 0.0f);

private:
    void stateChanged();

    TextureHandle mShaftTexture;
    U32 mLastShaftKey = 0;
};

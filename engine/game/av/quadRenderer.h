// QuadRenderer: the in-world screen: a networked scene object drawing one flat square in its
// x-z plane (a unit square, scaled by the object scale) with a picture and a colour. The
// server sends transform, scale, picture name and colour; only client ghosts load the
// picture. Base of the media screens, the advert screens and DCRenderer.
#pragma once

#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "sim/sceneObject.h"

class QuadRenderer : public SceneObject {
public:
    DECLARE_CONOBJECT(QuadRenderer, SceneObject);

    enum QuadMask : U32 {
        TransformMask = 0x4, // transform and scale
        PictureMask = 0x8,   // picture name and colour
    };

    QuadRenderer();
    ~QuadRenderer() override;

    static void registerFields();

    bool isClassQuadRenderer() const override { return true; }
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 getKindCode() const override { return 16; }
    U32 nextFreeMask() const override { return PictureMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const Matrix44F& transform) override;
    // The segment against the square's box; the normal is the square's world normal.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;

    // ---- Virtual operations introduced here, in their fixed order ----
    // The GL texture to draw, or 0 for a plain square.
    virtual U32 getTextureHandle();
    // The draw colour: colour x tint.
    virtual void applyDrawColour();

    // The server (or an object that is no ghost) only marks the name to be sent; a ghost
    // loads the picture.
    void setTextureFile(const char* name);
    void setColour(const ColorF& colour);
    // From 0 (the square faces away along the matrix's y axis) to pi (it faces along it).
    F32 viewAngleFactor(const Matrix44F& camera) const;
    // The share of the screen, 0 to 1, the square covers.
    F32 screenCoverage(const Matrix44F& worldToCamera, const Matrix44F& projection) const;
    // Draws the square with the current projection (the render step, without the pass).
    void drawQuad();

    StringTableEntry textureFileName() const { return mTextureFileName; }
    const ColorF& colour() const { return mColour; }
    F32 texExtentU() const { return mTexExtentU; }
    F32 texExtentV() const { return mTexExtentV; }

protected:
    StringTableEntry mTextureFileName;
    ColorF mColour = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    ColorF mTint = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
    TextureHandle mTextureHandle;
    F32 mTexExtentU = 1.0f;
    F32 mTexExtentV = 1.0f;
};

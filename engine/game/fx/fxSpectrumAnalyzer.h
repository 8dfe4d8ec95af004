// fxSpectrumAnalyzer: a square picture standing in the object's x-z plane, composed every
// drawn frame from the spectrum of the sound output: the spectrum is averaged into Bands
// values, and a mask picture (red = band, green = level, blue 255 = no bar) lights bars in
// the pen colour over a background picture. Scripts draw into the picture from "onRender"
// and read the bands. The server object holds and sends the fields; client ghosts read the
// spectrum (the radio backend's), compose and show the picture.
//
// fxSpectrumAnalyzer.cpp holds its fields, life, ghost update and script methods;
// fxSpectrumAnalyzerRender.cpp the bands, the composing and the drawing.
//
// Ghost update, after the SceneObject part: a flag (mask 0x2), then the transform and the
// fields.
#pragma once

#include "core/stringTable.h"
#include "dgl/textureHandle.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"

#include <vector>

class GBitmap;

class fxSpectrumAnalyzer : public SceneObject {
public:
    DECLARE_CONOBJECT(fxSpectrumAnalyzer, SceneObject);

    enum fxSpectrumMask : U32 {
        FieldsMask = 0x2,
    };
    static constexpr U32 SpectrumBins = 512;
    static constexpr U32 MaxFileLength = 255;
    static constexpr const char* DisplayTextureName = "Display Texture";
    // A larger canvas side is refused on reading an update: the picture is composed on the
    // processor every frame.
    static constexpr U32 MaxCanvasSide = 2048;
    // Bands above this are refused on reading an update: they would not fit in memory.
    static constexpr U32 MaxBands = 1u << 20;

    fxSpectrumAnalyzer();
    ~fxSpectrumAnalyzer() override;
    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // ---- Drawing (fxSpectrumAnalyzerRender.cpp) ----
    void renderObject(SceneRenderPass* pass);
    // The band values from the spectrum (all 0 without one).
    void updateBands();
    // The background copied over the display picture and the mask's bars lit.
    void composePicture();

    // ---- Script drawing; coordinates in pixels ----
    F32 band(S32 index) const;
    void clearPicture();
    void line(S32 x1, S32 y1, S32 x2, S32 y2);
    void circle(S32 x, S32 y, S32 radius);
    void rect(S32 x1, S32 y1, S32 x2, S32 y2);
    // The display picture's width, 0 without one.
    S32 pictureWidth() const;
    // The display picture, or null.
    GBitmap* displayPicture() const;
    U32 binsPerBand() const { return mBinsPerBand; }
    const TextureHandle& displayTexture() const { return mDisplayTexture; }

    Point2I canvasSize = Point2I(64, 64);
    StringTableEntry texture;
    StringTableEntry mask;
    U32 bands = 20;
    F32 multiplier = 1.0f;
    ColorI fillColor = ColorI(0, 0, 0, 1);

private:
    void rebuild();
    void plot(GBitmap* picture, S32 x, S32 y);
    static GBitmap* pictureOf(const TextureHandle& handle);

    std::vector<F32> mBandValues;
    U32 mBinsPerBand = 512 / 20 + 1;
    F32 mQuadSize = 3.0f;
    TextureHandle mBackgroundTexture;
    TextureHandle mDisplayTexture;
    TextureHandle mMaskTexture;
    U32 mLastRenderKey = 0;
};

// GuiBitmapCtrl: one picture over the control, stretched, rotated about a centre or tiled,
// with a tint. The picture is held only while the control is awake and by default loads at
// the next draw. GuiFadeinBitmapCtrl and the heads-up pictures derive from it.
#pragma once

#include "dgl/textureHandle.h"
#include "gui/guiControl.h"

class GuiBitmapCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiBitmapCtrl, GuiControl);
    static void registerFields();

    GuiBitmapCtrl();

    bool onWake() override;
    void onSleep() override;
    void inspectPostApply() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    // With resize the control takes the picture's size once it is loaded.
    void setBitmap(const char* name, bool resize);
    const char* getBitmap() const { return mBitmapName; }
    // The tiling start: half the picture's size added, each coordinate wrapped into 0..255.
    void setWrapStart(S32 x, S32 y);
    const Point2I& getWrapStart() const { return mWrapStart; }
    // Runs a pending load; the picture's width and height, 0 0 without one.
    Point2I pictureSize();
    void setModulationColor(const ColorI& color) { mModulationColor = color; }
    const ColorI& getModulationColor() const { return mModulationColor; }
    void setRotRadians(F32 radians) { mRotRadians = radians; }
    F32 getRotRadians() const { return mRotRadians; }

protected:
    void loadPending();

    StringTableEntry mBitmapName;
    U8 mWrap = 0;
    ColorI mModulationColor;
    F32 mRotRadians = 0.0f;
    Point2F mRotCenter;
    U8 mRotCenterNormalized = 1;
    U8 mLazyLoad = 1;

    TextureHandle mTexture;
    Point2I mWrapStart;
    bool mLoadPending = false;
    bool mResizeOnLoad = false;

private:
    void renderTiles(const Point2I& offset, const Point2I& size);
};

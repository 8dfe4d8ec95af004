// GuiBitmapButtonCtrl: a button drawn as one of four bitmaps named from a base name ("_n"
// normal, "_h" highlighted, "_d" pressed, "_i" inactive), tinted, with an optional caption.
// The textures exist only while the button is awake; by default they load at the next draw.
#pragma once

#include "dgl/textureHandle.h"
#include "gui/guiButtonCtrl.h"

class GuiBitmapButtonCtrl : public GuiButtonCtrl {
public:
    DECLARE_CONOBJECT(GuiBitmapButtonCtrl, GuiButtonCtrl);
    static void registerFields();

    GuiBitmapButtonCtrl();

    bool onWake() override;
    void onSleep() override;
    void inspectPostApply() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    // Stores the base name and loads now, or at the next draw with lazyLoad.
    void setBitmap(const char* name);
    const char* getBitmap() const { return mBitmapName; }
    void setDrawText(bool on);
    // The texture the current state shows; empty when none.
    const TextureHandle& stateTexture() const;
    const TextureHandle& getNormalTexture() const { return mNormalTexture; }

private:
    void loadTextures();

    StringTableEntry mBitmapName;
    U8 mDrawText = 0;
    ColorI mModulationColor;
    U8 mLazyLoad = 1;

    TextureHandle mNormalTexture;
    TextureHandle mHighlightTexture;
    TextureHandle mDepressedTexture;
    TextureHandle mInactiveTexture;
    bool mLoadPending = false;
};

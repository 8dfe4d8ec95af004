// GuiChunkedBitmapCtrl: a picture too large for one texture, held in 256-pixel tiles while
// the control is awake, stretched over the control or repeated at its own size. Its file
// name comes from "bitmap" or from the script variable the control's "variable" names.
#pragma once

#include "dgl/tiledTexture.h"
#include "gui/guiControl.h"

class ScreenShot;

class GuiChunkedBitmapCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiChunkedBitmapCtrl, GuiControl);
    static void registerFields();

    GuiChunkedBitmapCtrl();

    bool onWake() override;
    void onSleep() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

    // Reloads through a sleep and a wake when awake.
    void setBitmap(const char* name);
    // Shows a copy of the screenshot's memory capture as "tmp_transition_bitmap".
    void setScreenshotBitmap(const ScreenShot& shot);
    const TiledTextureHandle& getTexture() const { return mTexture; }

private:
    // The tiles stretched so that the picture fills the rectangle exactly.
    void drawPicture(const RectI& area);

    StringTableEntry mBitmapName;
    U8 mUseVariable = 0;
    U8 mTile = 0;
    TiledTextureHandle mTexture;
};

// GuiRoundWindowCtrl: a window drawn as a circular panel: a filled circle, the children
// clipped to an inner circle through the stencil buffer, a centred caption and an optional
// halo bitmap over the whole control. It can only be moved.
#pragma once

#include "dgl/textureHandle.h"
#include "gui/guiWindowCtrl.h"

class GuiRoundWindowCtrl : public GuiWindowCtrl {
public:
    DECLARE_CONOBJECT(GuiRoundWindowCtrl, GuiWindowCtrl);
    static void registerFields();

    // The children are drawn only inside this many pixels less than the radius.
    static constexpr S32 ClipInset = 10;

    GuiRoundWindowCtrl();

    void render(const Point2I& offset, const RectI& updateRect) override;
    bool onWake() override;
    void onMouseUp(const GuiEvent& event) override;
    void onMouseDown(const GuiEvent& event) override;
    void onMouseDragged(const GuiEvent& event) override;

    // "" releases the halo.
    void setBitmap(const char* name);
    bool hasHalo() const { return !mHaloTexture.isNull(); }
    bool isDragging() const { return mDragging; }

protected:
    StringTableEntry mHaloBitmapName;
    TextureHandle mHaloTexture;
    bool mDragging = false;
    Point2I mDownMouse;
    RectI mDownBounds;
};

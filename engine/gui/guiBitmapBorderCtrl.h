// GuiBitmapBorderCtrl: a frame built from eight pieces of the profile's bitmap array (four
// corners at their own size, four edges stretched between them), around an optional fill.
#pragma once

#include "dgl/textureHandle.h"
#include "gui/guiControl.h"

class GuiBitmapBorderCtrl : public GuiControl {
public:
    DECLARE_CONOBJECT(GuiBitmapBorderCtrl, GuiControl);

    // The pieces in array order.
    enum Piece : U32 {
        TopLeft = 0,
        TopRight = 1,
        Top = 2,
        Left = 3,
        Right = 4,
        BottomLeft = 5,
        Bottom = 6,
        BottomRight = 7,
        PieceCount = 8,
    };

    // Fails, so the control does not wake, when the bitmap has fewer than eight pieces.
    bool onWake() override;
    void onSleep() override;
    void render(const Point2I& offset, const RectI& updateRect) override;

private:
    TextureHandle mTexture;
    const Vector<RectI>* mPieces = nullptr;
};

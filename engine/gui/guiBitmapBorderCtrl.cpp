// GuiBitmapBorderCtrl: taking the profile's pieces on wake and drawing the frame.
#include "gui/guiBitmapBorderCtrl.h"

#include "dgl/draw2D.h"

// Draws a frame out of pieces of one profile bitmap. onWake copies the profile's texture handle
// and borrows its list of piece rectangles, and refuses to wake when the split gives fewer than
// eight. render works from those two until onSleep drops them. The corners fix where the edges
// begin and end, and the edges stretch over what is left.
IMPLEMENT_CONOBJECT(GuiBitmapBorderCtrl);

bool GuiBitmapBorderCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    GuiControlProfile* profile = getProfile();
    mTexture = profile->textureHandle;
    if (profile->splitBitmapArray() < PieceCount) {
        // The handle is given back on this failure, so a control that did not wake holds no
        // picture.
        mTexture = TextureHandle();
        return false;
    }
    // Borrowed, not copied: the vector belongs to the profile, which must stay in place until
    // onSleep clears the pointer.
    mPieces = &profile->bitmapArrayRects;
    return true;
}

void GuiBitmapBorderCtrl::onSleep() {
    mTexture = TextureHandle();
    mPieces = nullptr;
    Parent::onSleep();
}

void GuiBitmapBorderCtrl::render(const Point2I& offset, const RectI& updateRect) {
    renderChildren(offset, updateRect);
    GuiControlProfile* profile = getProfile();
    // The count is checked again because the list is the profile's and not this control's to keep
    // constant; the indexing below relies on all eight entries.
    if (!mPieces || mPieces->size() < PieceCount || !profile) {
        return;
    }
    const Vector<RectI>& piece = *mPieces;
    Draw2D::setViewArea(updateRect);
    const S32 left = offset.x;
    const S32 top = offset.y;
    const S32 right = offset.x + mBounds.extent.x;
    const S32 bottom = offset.y + mBounds.extent.y;
    if (profile->opaque) {
        // The fill is inset by the thickness of the edges, not by the size of the corners, so
        // larger corners are drawn over part of it.
        const S32 innerLeft = left + piece[Left].extent.x;
        const S32 innerTop = top + piece[Top].extent.y;
        Draw2D::solidRect(RectI(innerLeft, innerTop,
                                right - piece[Right].extent.x - innerLeft,
                                bottom - piece[Bottom].extent.y - innerTop),
                          profile->fillColor);
    }
    Draw2D::clearTint();
    Draw2D::bitmapRegion(mTexture, Point2I(left, top), piece[TopLeft]);
    Draw2D::bitmapRegion(mTexture, Point2I(right - piece[TopRight].extent.x, top),
                         piece[TopRight]);
    Draw2D::bitmapRegion(mTexture, Point2I(left, bottom - piece[BottomLeft].extent.y),
                         piece[BottomLeft]);
    Draw2D::bitmapRegion(mTexture,
                         Point2I(right - piece[BottomRight].extent.x,
                                 bottom - piece[BottomRight].extent.y),
                         piece[BottomRight]);
    // Each edge's first and last pixel along its length are left out of the stretch.
    const auto alongX = [](const RectI& r) {
        // A piece at x 20 that is 8 wide is read from 21 for 6 pixels, so a piece must be longer
        // than 2 pixels to leave any source.
        return RectI(r.point.x + 1, r.point.y, r.extent.x - 2, r.extent.y);
    };
    const auto alongY = [](const RectI& r) {
        return RectI(r.point.x, r.point.y + 1, r.extent.x, r.extent.y - 2);
    };
    // Right and bottom lie one past the last pixel. With left 10, right 110 and corners 8 wide,
    // the top edge starts at 18 and is 84 wide, ending where the right corner begins at 102.
    const S32 topStart = left + piece[TopLeft].extent.x;
    Draw2D::bitmapRegionStretched(
        mTexture,
        RectI(topStart, top, right - piece[TopRight].extent.x - topStart, piece[Top].extent.y),
        alongX(piece[Top]));
    const S32 bottomStart = left + piece[BottomLeft].extent.x;
    Draw2D::bitmapRegionStretched(mTexture,
                                  RectI(bottomStart, bottom - piece[Bottom].extent.y,
                                        right - piece[BottomRight].extent.x - bottomStart,
                                        piece[Bottom].extent.y),
                                  alongX(piece[Bottom]));
    const S32 leftStart = top + piece[TopLeft].extent.y;
    Draw2D::bitmapRegionStretched(mTexture,
                                  RectI(left, leftStart, piece[Left].extent.x,
                                        bottom - piece[BottomLeft].extent.y - leftStart),
                                  alongY(piece[Left]));
    const S32 rightStart = top + piece[TopRight].extent.y;
    Draw2D::bitmapRegionStretched(mTexture,
                                  RectI(right - piece[Right].extent.x, rightStart,
                                        piece[Right].extent.x,
                                        bottom - piece[BottomRight].extent.y - rightStart),
                                  alongY(piece[Right]));
}

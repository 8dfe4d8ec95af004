// GuiScrollCtrl's drawing: the bars from the profile's bitmap array elements, then the
// children clipped to the content area.
#include "gui/guiScrollCtrl.h"

#include "dgl/draw2D.h"
#include "gui/guiBorders.h"

namespace {

// First elements of each piece of a bar; the horizontal bar's are 18 further on.
enum Element : S32 {
    // A state is added to the first element of its piece: 0 + 1 is the pressed up arrow.
    ArrowStartElement = 0,  // up / left arrow: normal, pressed, disabled
    ArrowEndElement = 3,    // down / right arrow
    ThumbStartElement = 6,  // top / left cap: normal, pressed
    ThumbMiddleElement = 9, // middle: normal, pressed
    ThumbEndElement = 12,   // bottom / right cap
    // The disabled track, 15 + 2 = 17, is the last element of the vertical bar.
    TrackElement = 15,      // track: normal, pressed, disabled
    CornerElement = 36,
};
// The horizontal bar repeats the vertical layout from 18 to 35, just before the corner at 36. A
// pressed right arrow is 18 + 3 + 1 = 22.
constexpr S32 HorizontalElements = 18;

} // namespace

void GuiScrollCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const RectI bounds(offset, mBounds.extent);
    if (GuiControlProfile* profile = getProfile()) {
        if (profile->opaque) {
            Draw2D::solidRect(bounds, profile->fillColor);
        }
        // The tint stays in force through the border and the bars, and is cleared before the
        // children so that they don't inherit it.
        Draw2D::setTint(mModulationColor.toColorF());
        if (profile->border != 0) {
            drawProfileBorder(bounds, *profile, false);
        }
    }
    // The bar methods index mElements without checking it, so they run only behind this test.
    if (hasElements()) {
        if (mHasVBar) {
            drawVScrollBar(offset);
        }
        if (mHasHBar) {
            drawHScrollBar(offset);
        }
        if (mHasVBar && mHasHBar) {
            drawScrollCorner(offset);
        }
    }
    Draw2D::clearTint();
    // The content area is moved to the drawing offset and cut to the update rectangle. The
    // children get the cut rectangle, and are skipped when clipTo returns false.
    RectI content(mContentPosition + offset, mContentExtent);
    if (content.clipTo(updateRect)) {
        renderChildren(offset, content);
    }
}

// Gives the offset to add to a piece's first element. Pressed wins over disabled, so a held arrow
// on a disabled bar still gives 1.
S32 GuiScrollCtrl::pieceState(S32 region, bool disabled) const {
    if (mPressed && mHitRegion == region) {
        return 1;
    }
    return disabled ? 2 : 0;
}

// An empty or negative area draws nothing, which callers rely on when the thumb is shorter than
// its two caps or touches an end of the track. The fromFarEnd flag matters only for tiling;
// stretching ignores it.
void GuiScrollCtrl::drawPiece(S32 element, const RectI& area, bool fromFarEnd) {
    if (area.extent.x <= 0 || area.extent.y <= 0) {
        return;
    }
    GuiControlProfile* profile = getProfile();
    if (profile && profile->stretchBitmaps) {
        Draw2D::bitmapRegionStretched(mTexture, area, mElements[U32(element)]);
    } else {
        Draw2D::bitmapTiled(mTexture, area, mElements[U32(element)], fromFarEnd);
    }
}

// Draws from top to bottom: up arrow, track above the thumb, thumb, track below it, down arrow. A
// disabled bar has no thumb, only one length of track between the arrows.
void GuiScrollCtrl::drawVScrollBar(const Point2I& offset) {
    const bool disabled = !mCanScrollV;
    const Point2I up = mUpArrowRect.point + offset;
    const S32 x = up.x;
    Draw2D::bitmapRegion(mTexture, up, mElements[U32(ArrowStartElement + pieceState(UpArrow, disabled))]);
    const S32 trackTop = mVTrackRect.point.y + offset.y;
    const S32 downTop = mDownArrowRect.point.y + offset.y;
    // When disabled, this first track piece runs all the way to the down arrow; otherwise it stops
    // where the thumb starts.
    const S32 upperEnd = disabled ? downTop : mVThumbPos + offset.y;
    // The disabled track is chosen here, so pieceState is passed false and only tells pressed from
    // normal.
    const S32 upperTrack = disabled ? TrackElement + 2 : TrackElement + pieceState(UpPage, false);
    const S32 trackWidth = mElements[U32(upperTrack)].extent.x;
    drawPiece(upperTrack, RectI(x, trackTop, trackWidth, upperEnd - trackTop), false);
    if (!disabled) {
        const S32 pressed = mPressed && mHitRegion == VertThumb ? 1 : 0;
        const RectI& topCap = mElements[U32(ThumbStartElement + pressed)];
        const RectI& bottomCap = mElements[U32(ThumbEndElement + pressed)];
        const S32 thumbTop = mVThumbPos + offset.y;
        const S32 thumbEnd = thumbTop + mVThumbLength;
        Draw2D::bitmapRegion(mTexture, Point2I(x, thumbTop), topCap);
        // The middle fills what the caps leave. A thumb at 40 of length 30 with caps of 5 and 6
        // gets a middle from 45 to 64, 19 high.
        const S32 middleTop = thumbTop + topCap.extent.y;
        const S32 middleEnd = thumbEnd - bottomCap.extent.y;
        const S32 middle = ThumbMiddleElement + pressed;
        drawPiece(middle, RectI(x, middleTop, mElements[U32(middle)].extent.x,
                                middleEnd - middleTop), false);
        Draw2D::bitmapRegion(mTexture, Point2I(x, middleEnd), bottomCap);
        const S32 lower = TrackElement + (mPressed && mHitRegion == DownPage ? 1 : 0);
        drawPiece(lower, RectI(x, thumbEnd, mElements[U32(lower)].extent.x, downTop - thumbEnd),
                  true);
    }
    Draw2D::bitmapRegion(mTexture, Point2I(x, downTop),
                         mElements[U32(ArrowEndElement + pieceState(DownArrow, disabled))]);
}

// Same steps as drawVScrollBar with x and y exchanged and each element index moved on by 18, so a
// change to one method usually belongs in the other too.
void GuiScrollCtrl::drawHScrollBar(const Point2I& offset) {
    const bool disabled = !mCanScrollH;
    const S32 h = HorizontalElements;
    const Point2I left = mLeftArrowRect.point + offset;
    const S32 y = left.y;
    Draw2D::bitmapRegion(mTexture, left,
                         mElements[U32(h + ArrowStartElement + pieceState(LeftArrow, disabled))]);
    const S32 trackLeft = mHTrackRect.point.x + offset.x;
    const S32 rightLeft = mRightArrowRect.point.x + offset.x;
    const S32 leftEnd = disabled ? rightLeft : mHThumbPos + offset.x;
    // The shift applies to both cases: a disabled bar takes 18 + 15 + 2 = 35.
    const S32 leftTrack =
        h + (disabled ? TrackElement + 2 : TrackElement + pieceState(LeftPage, false));
    const S32 trackHeight = mElements[U32(leftTrack)].extent.y;
    drawPiece(leftTrack, RectI(trackLeft, y, leftEnd - trackLeft, trackHeight), false);
    if (!disabled) {
        const S32 pressed = mPressed && mHitRegion == HorizThumb ? 1 : 0;
        const RectI& leftCap = mElements[U32(h + ThumbStartElement + pressed)];
        const RectI& rightCap = mElements[U32(h + ThumbEndElement + pressed)];
        const S32 thumbLeft = mHThumbPos + offset.x;
        const S32 thumbEnd = thumbLeft + mHThumbLength;
        Draw2D::bitmapRegion(mTexture, Point2I(thumbLeft, y), leftCap);
        const S32 middleLeft = thumbLeft + leftCap.extent.x;
        const S32 middleEnd = thumbEnd - rightCap.extent.x;
        const S32 middle = h + ThumbMiddleElement + pressed;
        drawPiece(middle, RectI(middleLeft, y, middleEnd - middleLeft,
                                mElements[U32(middle)].extent.y), false);
        Draw2D::bitmapRegion(mTexture, Point2I(middleEnd, y), rightCap);
        const S32 right = h + TrackElement + (mPressed && mHitRegion == RightPage ? 1 : 0);
        drawPiece(right, RectI(thumbEnd, y, rightLeft - thumbEnd, mElements[U32(right)].extent.y),
                  true);
    }
    Draw2D::bitmapRegion(mTexture, Point2I(rightLeft, y),
                         mElements[U32(h + ArrowEndElement + pieceState(RightArrow, disabled))]);
}

// The corner starts where the right arrow ends and shares its top: an arrow at x 80 that is 16
// wide puts it at 96. It relies on the horizontal bar's layout, and render calls it only when both
// bars are present.
void GuiScrollCtrl::drawScrollCorner(const Point2I& offset) {
    const Point2I at(mRightArrowRect.point.x + mRightArrowRect.extent.x + offset.x,
                     mRightArrowRect.point.y + offset.y);
    Draw2D::bitmapRegion(mTexture, at, mElements[CornerElement]);
}

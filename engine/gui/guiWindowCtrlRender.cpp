// GuiWindowCtrl's drawing: the content fill, the frame pieces from the profile's bitmap
// array (stretched or tiled), the title text, the buttons and the children.
#include "gui/guiWindowCtrl.h"

#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"

// Draws the window back to front: content fill, frame, title text, buttons, then children. The
// sizes come from the bitmap elements themselves, and the pieces between the corners fill whatever
// length is left. Those pieces go through drawPiece, which skips an empty or negative rectangle,
// as when two title ends of 24 in a window 40 wide leave -8. The pressed look of a button combines
// the flag set by the mouse code with the current cursor position.
void GuiWindowCtrl::drawPiece(U32 index, const RectI& destination, bool stretchHorizontally) {
    if (destination.extent.x <= 0 || destination.extent.y <= 0) {
        return;
    }
    GuiControlProfile* profile = getProfile();
    // A copy, since the trimming below must not change the stored element. Stretched sideways, a
    // source 16 wide at x 10 becomes 14 wide at x 11.
    RectI source = element(index);
    if (profile && profile->stretchBitmaps) {
        // One pixel in at each end along the stretch, so the edge pixels do not smear.
        if (stretchHorizontally) {
            source.point.x += 1;
            source.extent.x -= 2;
        } else {
            source.point.y += 1;
            source.extent.y -= 2;
        }
        Draw2D::bitmapRegionStretched(mTextureHandle, destination, source);
    } else {
        Draw2D::bitmapTiled(mTextureHandle, destination, source);
    }
}

void GuiWindowCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControlProfile* profile = getProfile();
    // The indices below run up to the last element, so with a shorter array the frame is skipped
    // and only the children are drawn.
    if (!profile || mBitmapBounds.size() < ElementCount) {
        renderChildren(offset, updateRect);
        return;
    }
    GuiCanvas* root = getRoot();
    GuiControl* focus = root ? root->getFirstResponder() : nullptr;
    // With no first responder at all the title is still drawn as focused.
    const bool focused = !focus || isDescendant(focus);
    const U32 left = focused ? TitleLeftFocused : TitleLeft;
    const U32 right = focused ? TitleRightFocused : TitleRight;
    const U32 middle = focused ? TitleMiddleFocused : TitleMiddle;
    const Point2I& extent = mBounds.extent;

    // The area inside the frame. With sides 4 wide, a title 20 high and a bottom 4 high, a 200 x
    // 100 window leaves 192 x 76, starting at 4, 20 within the window.
    const RectI content(offset.x + element(LeftSide).extent.x, offset.y + element(middle).extent.y,
                        extent.x - element(LeftSide).extent.x - element(RightSide).extent.x,
                        extent.y - element(BottomSide).extent.y - element(middle).extent.y);
    Draw2D::solidRect(content, profile->fillColor);
    Draw2D::clearTint();

    // The frame: title ends and middle, sides, bottom corners and bottom.
    const RectI& leftEnd = element(left);
    const RectI& rightEnd = element(right);
    const S32 rightX = offset.x + extent.x - rightEnd.extent.x;
    const S32 bottomY = offset.y + extent.y;
    Draw2D::bitmapRegion(mTextureHandle, offset, leftEnd);
    Draw2D::bitmapRegion(mTextureHandle, Point2I(rightX, offset.y), rightEnd);
    drawPiece(middle,
              RectI(offset.x + leftEnd.extent.x, offset.y,
                    extent.x - leftEnd.extent.x - rightEnd.extent.x, element(middle).extent.y),
              true);
    const RectI& bottomLeft = element(BottomLeftCorner);
    const RectI& bottomRight = element(BottomRightCorner);
    // Each side starts below its own title end and stops above its own bottom corner, so the left
    // and right pieces may differ in height and still join.
    drawPiece(LeftSide,
              RectI(offset.x, offset.y + leftEnd.extent.y, element(LeftSide).extent.x,
                    extent.y - leftEnd.extent.y - bottomLeft.extent.y),
              false);
    drawPiece(RightSide,
              RectI(offset.x + extent.x - element(RightSide).extent.x, offset.y + rightEnd.extent.y,
                    element(RightSide).extent.x,
                    extent.y - rightEnd.extent.y - bottomRight.extent.y),
              false);
    Draw2D::bitmapRegion(mTextureHandle, Point2I(offset.x, bottomY - bottomLeft.extent.y),
                         bottomLeft);
    Draw2D::bitmapRegion(
        mTextureHandle,
        Point2I(offset.x + extent.x - bottomRight.extent.x, bottomY - bottomRight.extent.y),
        bottomRight);
    drawPiece(BottomSide,
              RectI(offset.x + bottomLeft.extent.x, bottomY - element(BottomSide).extent.y,
                    extent.x - bottomLeft.extent.x - bottomRight.extent.x,
                    element(BottomSide).extent.y),
              true);

    if (GFont* font = profile->getFont()) {
        const S32 textWidth = S32(font->widthOf(mText));
        // Text wider than the content keeps 0 and starts at the left whatever the justification.
        // Otherwise a text 80 wide in a content 200 wide is moved by 120 when right justified and
        // by 60 when centred.
        S32 dx = 0;
        if (textWidth <= content.extent.x) {
            if (profile->justify == GuiControlProfile::RightJustify) {
                dx = content.extent.x - textWidth;
            } else if (profile->justify == GuiControlProfile::CenterJustify) {
                dx = (content.extent.x - textWidth) / 2;
            }
        }
        Draw2D::setTint(profile->fontColors[GuiControlProfile::BaseColor].toColorF());
        Draw2D::text(
            font, Point2I(offset.x + profile->textOffset.x + dx, offset.y + profile->textOffset.y),
            mText, profile->fontColors, GuiControlProfile::FontColorCount - 1, profile->drawShadow);
    }

    // The tint set for the text would otherwise colour the button pictures.
    Draw2D::clearTint();
    // Button rectangles are local to the window, so the canvas cursor is brought into the same
    // space.
    const Point2I mouse = root ? root->getCursorPoint() - toCanvasPoint(Point2I(0, 0)) : Point2I();
    const auto drawButton = [&](const RectI& button, bool pressed, U32 normal) {
        // Relies on each pressed picture directly following its normal one in Element. It shows
        // only while the mouse is over the button, the same test onMouseUp makes before it acts.
        const U32 index = pressed && button.containsPoint(mouse) ? normal + 1 : normal;
        Draw2D::bitmapRegion(mTextureHandle, offset + button.point, element(index));
    };
    if (mCanClose) {
        drawButton(mCloseButton, mCloseButtonPressed, CloseNormal);
    }
    if (mCanMaximize) {
        // A maximised window offers the restore picture here, and a minimised one does the same on
        // the minimise button below.
        drawButton(mMaximizeButton, mMaximizeButtonPressed,
                   mMaximized ? RestoreNormal : MaximizeNormal);
    }
    if (mCanMinimize) {
        drawButton(mMinimizeButton, mMinimizeButtonPressed,
                   mMinimized ? RestoreNormal : MinimizeNormal);
    }
    // A minimised window shows only its frame, title and buttons.
    if (!mMinimized) {
        renderChildren(offset, updateRect);
    }
}

// GuiTextEditCtrl's drawing: the fill, the scrolled text in up to three runs around the
// selection, the highlight, the cursor and the border.
#include "gui/guiTextEditCtrl.h"

#include "dgl/draw2D.h"
#include "dgl/gFont.h"
#include "gui/guiBorders.h"

#include <algorithm>

// Draws the control from back to front: fill, text with highlight and cursor, border, then
// children. The text pass also updates state: it clamps the cursor, drops a selection that no
// longer fits and adjusts mTextOffsetX, the canvas x of the first character, so that the cursor is
// in view. That offset lasts from frame to frame, and the mouse code uses it to find characters.
void GuiTextEditCtrl::render(const Point2I& offset, const RectI& updateRect) {
    const RectI box(offset, mBounds.extent);
    GuiControlProfile* profile = getProfile();
    if (profile && profile->opaque) {
        Draw2D::solidRect(box, profile->fillColor);
    }
    const bool focused = isFirstResponder();
    renderText(box, focused);
    if (profile && profile->border != 0) {
        drawProfileBorder(box, *profile, focused);
    }
    renderChildren(offset, updateRect);
}

void GuiTextEditCtrl::renderText(const RectI& box, bool focused) {
    GuiControlProfile* profile = getProfile();
    GFont* font = getFont();
    if (!profile || !font) {
        return;
    }
    const S32 fontHeight = S32(font->fontHeight);
    const S32 left = box.point.x;
    const S32 right = box.point.x + box.extent.x;
    // Centres the line in the box: a 14-pixel font in a 20-pixel box starts 3 pixels down, plus
    // the profile's offset.
    mTextY = box.point.y + profile->textOffset.y + (box.extent.y - fontHeight) / 2;
    const std::string shown = displayText();
    const S32 length = S32(shown.size());
    // The cursor serves as a character count below, so it must not exceed the text about to be
    // drawn.
    mCursorPos = std::clamp(mCursorPos, 0, length);
    const ColorI& textColor =
        profile->fontColors[mActive ? GuiControlProfile::BaseColor : GuiControlProfile::ColorNA];

    // Scroll so that the cursor stays inside the box.
    if (mTextOffsetX == RecomputeOffset || S32(font->widthOf(shown.c_str())) < box.extent.x) {
        // Text that fits the box drops any earlier scroll and starts 3 pixels in from the left
        // edge.
        mTextOffsetX = left + 3;
    }
    S32 cursorX = mTextOffsetX + S32(font->widthOfChars(shown.c_str(), U32(mCursorPos)));
    const S32 cursorWidth =
        mCursorType == NoCursor || mCursorType == BarCursor ? 1 : S32(font->widthOf("n"));
    // The offset and cursorX move by the same amount, so they still agree: with left 100 and
    // cursorX 90, the text shifts right by 13 and the cursor lands on 103.
    if (cursorX < left) {
        mTextOffsetX += left + 3 - cursorX;
        cursorX = left + 3;
    }
    if (cursorX >= right) {
        const S32 moved = right - cursorWidth - 2;
        mTextOffsetX += moved - cursorX;
        cursorX = moved;
    }
    // Without focus, the start of the text is shown instead of the part around the cursor.
    if (!focused && mTextOffsetX < left) {
        mTextOffsetX = left + 3;
    }

    // The selection's ends index the shown text below, so one that reaches past its end is cleared
    // first.
    if (mSelectionEnd > length) {
        clearSelection();
    }
    const ColorI* colors = profile->fontColors;
    const U32 lastColor = GuiControlProfile::FontColorCount - 1;
    Point2I pen(mTextOffsetX, mTextY - 2);
    const char* text = shown.c_str();
    // Without a selection both ends equal length: the first run draws everything and the last
    // draws nothing. In "abcdef" with 2 to 4 selected, the runs are "ab", "cd" and "ef".
    const S32 selStart = hasSelection() ? mSelectionStart : length;
    const S32 selEnd = hasSelection() ? mSelectionEnd : length;
    Draw2D::setTint(textColor.toColorF());
    pen.x += S32(Draw2D::textN(font, pen, text, U32(selStart), colors, lastColor,
                               profile->drawShadow));
    if (selEnd > selStart) {
        const S32 width = S32(font->widthOfChars(text + selStart, U32(selEnd - selStart)));
        // The highlight goes down before the selected run, which would otherwise be covered by it.
        if (focused || mShowCursor) {
            Draw2D::solidRect(RectI(pen.x, box.point.y, width, box.extent.y),
                              profile->fillColorHL);
        }
        Draw2D::setTint(profile->fontColors[GuiControlProfile::ColorHL].toColorF());
        Draw2D::textN(font, pen, text + selStart, U32(selEnd - selStart), colors, lastColor,
                      profile->drawShadow);
        pen.x += width;
        Draw2D::setTint(textColor.toColorF());
    }
    Draw2D::textN(font, pen, text + selEnd, U32(length - selEnd), colors, lastColor,
                  profile->drawShadow);

    // With focus the cursor follows the blink state; without focus it shows steadily, and only if
    // mShowCursor is set.
    const bool drawCursor = mCursorType != NoCursor &&
                            ((mCursorOn && focused) || (mShowCursor && !focused));
    if (!drawCursor) {
        return;
    }
    const bool fontFits = fontHeight < box.extent.y;
    const S32 bottom = box.point.y + box.extent.y - 1;
    if (mCursorType == BarCursor) {
        const S32 x = cursorX > 0 ? cursorX - 1 : cursorX;
        // A 14-pixel font in a 20-pixel box at y 0 gives a bar from 4 to 15. A font as tall as the
        // box or taller gets a bar over the full height.
        const S32 y1 = fontFits ? box.point.y + (box.extent.y - fontHeight) / 2 + 1 : box.point.y;
        const S32 y2 = fontFits ? y1 + fontHeight - 3 : bottom;
        Draw2D::line(x, y1, x, y2, profile->cursorColor);
    } else {
        const S32 y = fontFits ? box.point.y + (box.extent.y + fontHeight) / 2 - 2 : bottom;
        Draw2D::line(cursorX, y, cursorX + cursorWidth, y, profile->cursorColor);
    }
}

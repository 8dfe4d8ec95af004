// GuiMLTextCtrl's drawing: bitmaps, highlighted lines and runs in up to three parts around
// the selection, with shadows, outlines, ellipses, strike-through and link underlines.
#include "gui/guiMLTextCtrl.h"

#include "dgl/draw2D.h"
#include "dgl/gFont.h"

#include <algorithm>

namespace {

constexpr const char* GuiMLTextRenderEllipsis = "...";
// The colour codes of the profile's table the text may select.
constexpr U32 LastColorCode = 8;

ColorI withAlpha(ColorI color, F32 factor) {
    // Alpha 200 at factor 0.5 becomes 100. The clamp comes before the conversion, since a float
    // outside the range of U8 has no defined result.
    color.alpha = U8(std::clamp(F32(color.alpha) * factor, 0.0f, 255.0f));
    return color;
}

// Rectangles that only touch do not overlap, because the right and bottom edges are exclusive.
bool overlaps(const RectI& a, const RectI& b) {
    return a.point.x < b.point.x + b.extent.x && b.point.x < a.point.x + a.extent.x &&
           a.point.y < b.point.y + b.extent.y && b.point.y < a.point.y + a.extent.y;
}

} // namespace

void GuiMLTextCtrl::render(const Point2I& offset, const RectI& updateRect) {
    GuiControl::render(offset, updateRect);
    // The placements and lines drawn below are products of the layout, so a stale one is rebuilt
    // before either list is walked.
    if (mLayoutDirty) {
        layoutText();
    }
    GuiControlProfile* profile = getProfile();
    if (!profile) {
        return;
    }
    for (const BitmapPlacement* placement = mPlacements; placement; placement = placement->next) {
        const RectI screen(placement->x + offset.x, placement->y + offset.y, placement->width,
                           placement->height);
        if (!overlaps(screen, updateRect)) {
            continue;
        }
        const BitmapEntry* entry = placement->bitmap;
        Draw2D::setTint(placement->modulationColor.toColorF());
        // Negative width and height mean the tag gave no size, and the bitmap is drawn unscaled.
        // One given dimension is enough to stretch it to the placement's rectangle.
        if (entry->width < 0 && entry->height < 0) {
            Draw2D::bitmapAt(entry->texture, screen.point);
        } else {
            Draw2D::bitmapStretched(entry->texture, screen);
        }
    }
    for (const LayoutLine* line = mLines; line; line = line->next) {
        const RectI area(offset.x, offset.y + line->y, mBounds.extent.x, line->height);
        if (!overlaps(area, updateRect)) {
            continue;
        }
        if (line->highlightId != 0) {
            Draw2D::solidRect(area, profile->fillColorHL);
        }
        for (const TextRun* run = line->runs; run; run = run->next) {
            const U32 start = run->textStart;
            const U32 end = start + run->length;
            const U32 first = U32(std::max(mSelectionStart, 0));
            // mSelectionEnd is inclusive, so one is added to get an exclusive end. For a run of
            // characters 10 to 19 and a selection from 12 to 14, the parts are 10-12, 12-15 and
            // 15-20, each without its last number.
            const U32 afterLast = U32(std::max(mSelectionEnd + 1, 0));
            if (mSelectionActive && first < end && afterLast > start) {
                const U32 selectedFrom = std::max(first, start);
                const U32 selectedTo = std::min(afterLast, end);
                drawTextRun(false, start, selectedFrom, *run, *line, offset);
                drawTextRun(true, selectedFrom, selectedTo, *run, *line, offset);
                drawTextRun(false, selectedTo, end, *run, *line, offset);
            } else {
                drawTextRun(false, start, end, *run, *line, offset);
            }
        }
    }
    // The bitmaps and runs leave their own tint behind; it is cleared so that later drawing starts
    // without it.
    Draw2D::clearTint();
}

void GuiMLTextCtrl::drawTextRun(bool selected, U32 from, U32 to, const TextRun& run,
                                const LayoutLine& line, const Point2I& offset) {
    // Only the part that reaches the run's end carries the ellipsis. An empty part is normally
    // skipped, but a truncated run cut down to no characters must still show its dots.
    const bool lastPart = to == run.textStart + run.length;
    if (from >= to && !(run.truncated && lastPart)) {
        return;
    }
    GuiControlProfile* profile = getProfile();
    const TextStyle& style = *run.style;
    GFont* font = style.font->getFont();
    // The part starts after the width of the run's characters before it, which keeps the up to
    // three parts in line. An outline shifts the text right by one pixel to make room for its left
    // edge.
    const S32 dx = S32(font->widthOfChars(mText + run.textStart, from - run.textStart));
    Point2I at(run.x + offset.x + dx + (style.outline ? 1 : 0), run.y + offset.y);
    ColorI color = style.color;
    if (run.link) {
        color = run.link->pressed || run.link == mHoverLink ? style.linkColorHL : style.linkColor;
    }
    const char* text = mText + from;
    const U32 count = to - from;
    const S32 width = S32(font->widthOfChars(text, count));
    const ColorI* table = mAllowColorChars ? profile->fontColors : nullptr;
    // Without permission for colour characters the table is null and the last code 0, so codes in
    // the text cannot change its colour.
    const U32 lastCode = mAllowColorChars ? LastColorCode : 0;
    ColorI shadow = style.shadowColor;
    // Selected text takes the profile's highlight colour on a filled box and gets neither shadow,
    // outline nor the control's alpha.
    if (selected) {
        color = profile->fontColors[GuiControlProfile::ColorHL];
        Draw2D::solidRect(RectI(at.x, line.y + offset.y - 1, width + 1, line.height + 1),
                          profile->fillColorHL);
    } else {
        color = withAlpha(color, mAlpha);
        shadow = withAlpha(shadow, mAlpha);
        if (style.shadowOffset != Point2I(0, 0)) {
            Draw2D::setTint(shadow.toColorF());
            Draw2D::textN(font, at + style.shadowOffset, text, count, table, lastCode,
                          profile->drawShadow);
        }
        if (style.outline) {
            Draw2D::setTint(shadow.toColorF());
            // The outline is the text drawn eight times in the shadow colour, once for each
            // neighbouring pixel. It has to come before the main text, which covers the centre.
            for (S32 y = -1; y <= 1; ++y) {
                for (S32 x = -1; x <= 1; ++x) {
                    if (x != 0 || y != 0) {
                        Draw2D::textN(font, at + Point2I(x, y), text, count);
                    }
                }
            }
        }
    }
    Draw2D::setTint(color.toColorF());
    Draw2D::textN(font, at, text, count, table, lastCode, profile->drawShadow);
    if (run.truncated && lastPart) {
        Draw2D::setTint(color.toColorF());
        Draw2D::textN(font, Point2I(at.x + width, at.y), GuiMLTextRenderEllipsis, 3);
    }
    if (style.strikethrough) {
        // The line lies at seven tenths of the ascent: 14 pixels down for an ascent of 20. With an
        // outline it gets a shadow line above and below.
        const S32 y = at.y + S32(0.7f * F32(run.ascent));
        if (style.outline) {
            Draw2D::line(at.x - 2, y - 1, at.x + width + 2, y - 1, shadow);
            Draw2D::line(at.x - 2, y + 1, at.x + width + 2, y + 1, shadow);
        }
        Draw2D::line(at.x - 2, y, at.x + width + 2, y, color);
    }
    // Game links are coloured like other links but not underlined.
    if (run.link && !run.link->gameLink) {
        const S32 y = at.y + run.ascent + 2;
        Draw2D::line(at.x, y, at.x + width, y, color);
    }
}

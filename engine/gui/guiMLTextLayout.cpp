// GuiMLTextCtrl's layout: the base style, lines closed at each line end with their inline
// bitmaps aligned, floating bitmaps placed in gaps of the flow list, and the resulting size.
#include "gui/guiMLTextCtrl.h"

#include "console/callbackText.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Drops all layout records at once. The pointers to styles, lines, links and placements are
// cleared with them, since they would otherwise point into freed memory.
void GuiMLTextCtrl::freeLayout() {
    mLayoutChunks.freeBlocks();
    mStyle = nullptr;
    mLines = nullptr;
    mLinesTail = nullptr;
    mPlacements = nullptr;
    mAnchors = nullptr;
    mOpenLink = nullptr;
    mPressedLink = nullptr;
    mRightPressedLink = nullptr;
    mHoverLink = nullptr;
    mLayout = LayoutState();
}

// Returns a style that may be changed. One that a run already points to is copied first, because a
// change would also restyle that run; an unused one is edited in place, so several changes in a
// row make one copy. A current style must exist.
GuiMLTextCtrl::TextStyle* GuiMLTextCtrl::writableStyle() {
    if (mStyle->used) {
        TextStyle* copy = newRecord<TextStyle>();
        *copy = *mStyle;
        copy->used = false;
        mStyle = copy;
    }
    return mStyle;
}

// Rebuilds the whole layout: base style and sentinel, then the parsed text, then the resulting
// size and the script callback. Without a usable font it leaves no lines, which the methods that
// read mLines must accept.
void GuiMLTextCtrl::layoutText() {
    freeLayout();
    // Cleared before the work, because the scrolling at the end reads the cursor's geometry, which
    // would start another layout if the flag were still set.
    mLayoutDirty = false;
    GuiControlProfile* profile = getProfile();
    if (!profile || !profile->fontType) {
        return;
    }
    FontEntry* font =
        findFont(profile->fontType, U32(std::strlen(profile->fontType)), profile->fontSize);
    if (!font) {
        return;
    }
    TextStyle* base = newRecord<TextStyle>();
    base->font = font;
    base->color = profile->fontColors[GuiControlProfile::BaseColor];
    base->shadowColor = base->color;
    base->linkColor = profile->fontColors[GuiControlProfile::ColorLink];
    base->linkColorHL = profile->fontColors[GuiControlProfile::ColorLinkHL];
    base->modulationColor = ColorI(255, 255, 255, 255);
    base->tooltip = gInternedEmpty;
    mStyle = base;
    mLayout.rightEdge = mBounds.extent.x;
    // A zero-width obstacle at the right edge closes the last span of each line. It is never
    // expired, so the flow list is not empty during a layout.
    BitmapPlacement* sentinel = newRecord<BitmapPlacement>();
    sentinel->x = mBounds.extent.x;
    sentinel->height = SentinelHeight;
    mLayout.flow = sentinel;
    mLayout.sentinel = sentinel;

    parseText();
    // Runs still pending go onto lines before the last one is closed. finishLine adds a line even
    // for an empty text, so the cursor has somewhere to stand.
    placePendingRuns();
    finishLine(mTextLength);
    if (mLineSpacing < 0) {
        mLayout.totalHeight -= mLineSpacing;
    }
    resize(mBounds.point, Point2I(mBounds.extent.x, mLayout.totalHeight));
    const Con::NumberText width{S32(mBounds.extent.x)};
    const Con::NumberText height{S32(mBounds.extent.y)};
    callIfDefined("onResize", 3, width.text, height.text);
    if (mMouseSelecting || mEditable) {
        scrollCursorIntoView();
    }
    if (mScrollToBottomRequest) {
        scrollToBottom();
    }
    mScrollToBottomRequest = false;
}

// Queues a stretch of text in the current style and link; placePendingRuns gives it a position
// later. Text is dropped when the margins leave no room between them.
void GuiMLTextCtrl::emitTextRun(U32 start, U32 length, BitmapPlacement* bitmap) {
    if (mLayout.leftMargin >= mLayout.rightEdge) {
        return;
    }
    TextRun* run = newRecord<TextRun>();
    GFont* font = mStyle->font->getFont();
    run->textStart = start;
    run->length = length;
    run->ascent = S32(font->baseline);
    // For a font 16 high with its baseline at 12, the ascent is 12 and the descent 4.
    run->descent = S32(font->fontHeight) - S32(font->baseline);
    run->style = mStyle;
    run->bitmap = bitmap;
    run->link = mOpenLink;
    // From here on writableStyle must copy this style instead of changing it.
    mStyle->used = true;
    if (mLayout.pendingTail) {
        mLayout.pendingTail->next = run;
    } else {
        mLayout.pending = run;
    }
    mLayout.pendingTail = run;
}

// Turns the gathered runs into a line, moves the pen down and back to the left margin, and resets
// the state that belongs to one line, such as the clip edge and tab index.
void GuiMLTextCtrl::finishLine(U32 textEnd) {
    mLayout.clipEdge = 0;
    LayoutLine* line = newRecord<LayoutLine>();
    // The height of a line without runs; alignInlineBitmaps replaces it when there are any.
    line->height = S32(mStyle->font->getFont()->fontHeight);
    line->y = mLayout.currentY + (mLineSpacing < 0 ? -mLineSpacing : 0);
    line->textStart = mLayout.nextLineStart;
    line->textLength = textEnd >= line->textStart ? textEnd - line->textStart : 0;
    mLayout.nextLineStart = textEnd;
    line->highlightId = mLayout.highlightId;
    line->runs = mLayout.lineRuns;
    if (mLinesTail) {
        mLinesTail->next = line;
    } else {
        mLines = line;
    }
    mLinesTail = line;
    mLayout.currentX = mLayout.leftMargin;
    mLayout.tabIndex = 0;
    if (line->runs) {
        U32 ascent = 0;
        U32 descent = 0;
        const TextRun* last = line->runs;
        for (const TextRun* run = line->runs; run; run = run->next) {
            ascent = std::max(ascent, U32(run->ascent));
            descent = std::max(descent, U32(run->descent));
            last = run;
        }
        // The line ends with its last run, whatever end the caller gave: starting at 0 with a last
        // run at 12 of length 8, it is 20 long and the next line starts at 20.
        line->textLength = last->textStart + last->length - line->textStart;
        mLayout.nextLineStart = last->textStart + last->length;
        // Must run before currentY advances, since the runs and floats are placed from the line's
        // top.
        alignInlineBitmaps(line, S32(ascent), S32(descent));
    }
    // Every line moves down at least one pixel, so no tag can end lines for ever in place.
    mLayout.currentY += std::max(1, line->height + mLineSpacing);
    // The stored height is one less than the usual step: 16 with a spacing of 2 moves the pen 18
    // and stores 17. Vertical cursor movement relies on that one pixel.
    line->height += mLineSpacing - 1;
    mLayout.lineRuns = nullptr;
    mLayout.lineRunsTail = nullptr;
    // Comes after the move down, so floats that end at or above the new line stop narrowing it.
    expireFloats();
    mLayout.totalHeight = std::max(mLayout.totalHeight, mLayout.currentY);
}

// The first pass sizes each inline bitmap against the font and grows the line; the second puts all
// runs on the common baseline, which is only known once the first is done.
void GuiMLTextCtrl::alignInlineBitmaps(LayoutLine* line, S32 fontAscent, S32 fontDescent) {
    U32 ascent = U32(fontAscent);
    U32 descent = U32(fontDescent);
    for (TextRun* run = line->runs; run; run = run->next) {
        if (!run->bitmap || !run->bitmap->bitmap->inlined) {
            continue;
        }
        const S32 height = run->bitmap->height;
        switch (run->bitmap->bitmap->verticalAlign) {
        case 2:
            run->ascent = height;
            run->descent = 0;
            break;
        // Centres the bitmap on the text: height 40 with font ascent 12 and descent 4 gives 56 / 2
        // - 4 = 24 above the baseline and 16 below it.
        case 1: {
            const S32 a =
                S32((U32(height) + U32(fontDescent) + U32(fontAscent)) >> 1) - fontDescent;
            run->ascent = a;
            run->descent = std::max(0, height - a);
            break;
        }
        default:
            // Measured from the top of the text: a height of 40 over a font ascent of 12 needs 28
            // pixels below the baseline.
            run->ascent = 0;
            run->descent = std::max(0, height - fontAscent);
            break;
        }
        ascent = std::max(ascent, U32(run->ascent));
        descent = std::max(descent, U32(run->descent));
    }
    line->height = S32(ascent + descent);
    for (TextRun* run = line->runs; run; run = run->next) {
        // A run with less ascent starts lower: in a line with ascent 24, a run with ascent 12
        // begins 12 pixels below the top.
        run->y = mLayout.currentY + S32(ascent) - run->ascent;
        BitmapPlacement* placement = run->bitmap;
        if (!placement || placement->bitmap->inlined) {
            continue;
        }
        // A later tag of the same name made the shared entry float: the placement moves.
        const BitmapEntry* entry = placement->bitmap;
        S32 y = mLayout.currentY;
        if (entry->verticalAlign == 1) {
            y -= (placement->height - fontAscent) / 2;
        } else if (entry->verticalAlign == 2) {
            y += fontAscent - placement->height;
        }
        placement->y = y + entry->verticalOffset;
    }
}

// Unlinks floats whose bottom is at or above the pen: one at 10 with height 30 goes when the pen
// reaches 40. The bitmap stays in mPlacements. The link moves on only past an obstacle that stays,
// so neighbours can go in the same walk.
void GuiMLTextCtrl::expireFloats() {
    BitmapPlacement** link = &mLayout.flow;
    while (*link) {
        BitmapPlacement* obstacle = *link;
        if (obstacle != mLayout.sentinel &&
            S64(obstacle->y) + obstacle->height <= S64(mLayout.currentY)) {
            *link = obstacle->nextObstacle;
        } else {
            link = &obstacle->nextObstacle;
        }
    }
}

void GuiMLTextCtrl::skipToNextFloatBottom() {
    S64 bottom = S64(S32_MAX);
    for (const BitmapPlacement* obstacle = mLayout.flow; obstacle;
         obstacle = obstacle->nextObstacle) {
        if (obstacle != mLayout.sentinel) {
            bottom = std::min(bottom, S64(obstacle->y) + obstacle->height);
        }
    }
    // Moves only downwards. Reaching the nearest bottom lets expireFloats remove at least that
    // float, which is why loops over hasFloats come to an end.
    if (hasFloats() && bottom > mLayout.currentY) {
        mLayout.currentY = S32(bottom);
    }
    expireFloats();
    mLayout.totalHeight = std::max(mLayout.totalHeight, mLayout.currentY);
}

// Closes the current line first, so its text stays beside the floats, then moves below them one
// after another.
void GuiMLTextCtrl::clearFloats(U32 textPosition) {
    if (!hasFloats()) {
        return;
    }
    finishLine(textPosition);
    while (hasFloats()) {
        skipToNextFloatBottom();
    }
}

void GuiMLTextCtrl::placeBitmap(BitmapEntry* entry, U32 textPosition, bool clearFloatsFirst) {
    const TextureEntry* texture = entry->texture.getEntry();
    const S32 textureWidth = texture ? S32(texture->bitmapWidth) : 0;
    const S32 textureHeight = texture ? S32(texture->bitmapHeight) : 0;
    if (mLayout.leftMargin >= mLayout.rightEdge ||
        mLayout.rightEdge - mLayout.leftMargin < textureWidth) {
        return;
    }
    BitmapPlacement* placement = newRecord<BitmapPlacement>();
    placement->bitmap = entry;
    // Products in 64 bits and sizes bounded by the flow's depth: the options come from the
    // text.
    S64 width = textureWidth;
    S64 height = textureHeight;
    if (entry->width >= 0 && entry->height >= 0) {
        width = entry->width;
        height = entry->height;
    } else if (entry->width >= 0) {
        // With one size given the other follows the texture's proportions: a 200 by 100 texture at
        // width 50 becomes 25 high. A texture without size gives 0 and avoids dividing by zero.
        width = entry->width;
        height = textureWidth > 0 ? S64(entry->width) * textureHeight / textureWidth : 0;
    } else if (entry->height >= 0) {
        height = entry->height;
        width = textureHeight > 0 ? S64(entry->height) * textureWidth / textureHeight : 0;
    }
    placement->width = S32(std::clamp<S64>(width, 0, SentinelHeight));
    placement->height = S32(std::clamp<S64>(height, 0, SentinelHeight));
    placement->modulationColor = mStyle->modulationColor;
    placement->tooltip = mStyle->tooltip;
    placement->next = mPlacements;
    mPlacements = placement;
    if (clearFloatsFirst) {
        clearFloats(textPosition);
    }

    // The gap: a free stretch of the current line wide enough, or any at the line's start.
    S32 gapStart = 0;
    S32 gapEnd = 0;
    BitmapPlacement** before = nullptr;
    for (bool lineFinished = false; !before;) {
        S32 x = mLayout.currentX;
        // Walks the links themselves, so that before marks where the new obstacle goes in ahead of
        // the one that ends the gap.
        for (BitmapPlacement** link = &mLayout.flow; *link; link = &(*link)->nextObstacle) {
            const BitmapPlacement* obstacle = *link;
            if (obstacle->x > x) {
                const S32 end = std::min(obstacle->x, mLayout.rightEdge);
                if ((end > x && end - x >= placement->width) || mLayout.currentX == 0) {
                    gapStart = x;
                    gapEnd = end;
                    before = link;
                    break;
                }
            }
            // The next gap starts after the widest reach so far, so overlapping obstacles do not
            // move it back to the left.
            x = S32(std::max<S64>(x, S64(obstacle->x) + obstacle->width));
        }
        if (before) {
            break;
        }
        // No gap: the next line, then below the floats one by one; a bitmap wider than the
        // line goes to the margin once nothing floats beside it.
        if (!lineFinished) {
            finishLine(textPosition);
            lineFinished = true;
        } else if (hasFloats()) {
            skipToNextFloatBottom();
        } else {
            // Goes in just before the final obstacle, which the loop can look for because the
            // sentinel keeps the list from being empty.
            BitmapPlacement** last = &mLayout.flow;
            while ((*last)->nextObstacle) {
                last = &(*last)->nextObstacle;
            }
            gapStart = mLayout.currentX;
            gapEnd = std::max(gapStart, mLayout.rightEdge);
            before = last;
        }
    }
    const S32 gap = gapEnd - gapStart;
    // For a gap from 100 to 300 and a width of 60, right justification gives x 240, centring 170
    // and the default 100.
    if (mLayout.justification == 1) {
        placement->x = gapStart + gap - placement->width;
    } else if (mLayout.justification == 2) {
        placement->x = gapStart + (gap - placement->width) / 2;
    } else {
        placement->x = gapStart;
    }
    placement->y = mLayout.currentY + entry->verticalOffset;
    placement->nextObstacle = *before;
    *before = placement;
    // An empty run carries the bitmap into the line, where alignInlineBitmaps can make the line
    // tall enough for it.
    if (entry->inlined && placement->width < gap) {
        emitTextRun(textPosition, 0, placement);
    }
    // A float may reach below the last line, so its bottom counts towards the height; the sum is
    // capped to fit 32 bits.
    mLayout.totalHeight = S32(std::min<S64>(
        std::max<S64>(mLayout.totalHeight, S64(placement->y) + placement->height), S32_MAX));
}

// GuiMLTextCtrl's layout: the base style, the runs the parser emits placed in order on the
// current line, lines closed at each line end, bitmap placements and the resulting size.
#include "gui/guiMLTextCtrl.h"

#include "core/stringTable.h"
#include "dgl/gFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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

GuiMLTextCtrl::TextStyle* GuiMLTextCtrl::writableStyle() {
    if (mStyle->used) {
        TextStyle* copy = newRecord<TextStyle>();
        *copy = *mStyle;
        copy->used = false;
        mStyle = copy;
    }
    return mStyle;
}

void GuiMLTextCtrl::layoutText() {
    freeLayout();
    mLayoutDirty = false;
    GuiControlProfile* profile = getProfile();
    if (!profile || !profile->fontType) {
        return;
    }
    FontEntry* font = findFont(profile->fontType, U32(std::strlen(profile->fontType)),
                               profile->fontSize);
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

    parseText();
    placePendingRuns();
    finishLine(mTextLength);
    if (mLineSpacing < 0) {
        mLayout.totalHeight -= mLineSpacing;
    }
    resize(mBounds.point, Point2I(mBounds.extent.x, mLayout.totalHeight));
    char width[16];
    char height[16];
    std::snprintf(width, sizeof(width), "%d", mBounds.extent.x);
    std::snprintf(height, sizeof(height), "%d", mBounds.extent.y);
    callIfDefined("onResize", 3, width, height);
    if (mScrollToBottomRequest) {
        scrollToBottom();
    }
    mScrollToBottomRequest = false;
}

void GuiMLTextCtrl::emitTextRun(U32 start, U32 length, BitmapPlacement* bitmap) {
    if (mLayout.leftMargin >= mLayout.rightEdge) {
        return;
    }
    TextRun* run = newRecord<TextRun>();
    GFont* font = mStyle->font->getFont();
    run->textStart = start;
    run->length = length;
    run->ascent = S32(font->baseline);
    run->descent = S32(font->fontHeight) - S32(font->baseline);
    run->style = mStyle;
    run->bitmap = bitmap;
    run->link = mOpenLink;
    mStyle->used = true;
    if (mLayout.pendingTail) {
        mLayout.pendingTail->next = run;
    } else {
        mLayout.pending = run;
    }
    mLayout.pendingTail = run;
}

void GuiMLTextCtrl::placePendingRuns() {
    for (TextRun* run = mLayout.pending; run; run = run->next) {
        GFont* font = run->style->font->getFont();
        run->x = mLayout.currentX;
        run->width = run->bitmap ? 0 : S32(font->widthOfChars(mText + run->textStart, run->length));
        mLayout.currentX += run->width;
    }
    if (mLayout.pending) {
        if (mLayout.lineRunsTail) {
            mLayout.lineRunsTail->next = mLayout.pending;
        } else {
            mLayout.lineRuns = mLayout.pending;
        }
        mLayout.lineRunsTail = mLayout.pendingTail;
    }
    mLayout.pending = nullptr;
    mLayout.pendingTail = nullptr;
}

void GuiMLTextCtrl::finishLine(U32 textEnd) {
    LayoutLine* line = newRecord<LayoutLine>();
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
        S32 ascent = 0;
        S32 descent = 0;
        const TextRun* last = line->runs;
        for (const TextRun* run = line->runs; run; run = run->next) {
            ascent = std::max(ascent, run->ascent);
            descent = std::max(descent, run->descent);
            last = run;
        }
        line->textLength = last->textStart + last->length - line->textStart;
        mLayout.nextLineStart = last->textStart + last->length;
        line->height = ascent + descent;
        for (TextRun* run = line->runs; run; run = run->next) {
            run->y = mLayout.currentY + ascent - run->ascent;
        }
    }
    mLayout.currentY += line->height + mLineSpacing;
    line->height += mLineSpacing - 1;
    mLayout.lineRuns = nullptr;
    mLayout.lineRunsTail = nullptr;
    mLayout.totalHeight = std::max(mLayout.totalHeight, mLayout.currentY);
}

// Bitmaps do not float beside the text yet, so the "k" form has nothing to clear first.
void GuiMLTextCtrl::placeBitmap(BitmapEntry* entry, U32 textPosition, bool) {
    const TextureEntry* texture = entry->texture.getEntry();
    const S32 textureWidth = texture ? S32(texture->bitmapWidth) : 0;
    const S32 textureHeight = texture ? S32(texture->bitmapHeight) : 0;
    if (mLayout.leftMargin >= mLayout.rightEdge ||
        mLayout.rightEdge - mLayout.leftMargin < textureWidth) {
        return;
    }
    BitmapPlacement* placement = newRecord<BitmapPlacement>();
    placement->bitmap = entry;
    // Products in 64 bits: the options come from the text.
    if (entry->width >= 0 && entry->height >= 0) {
        placement->width = entry->width;
        placement->height = entry->height;
    } else if (entry->width >= 0) {
        placement->width = entry->width;
        placement->height =
            textureWidth > 0 ? S32(S64(entry->width) * textureHeight / textureWidth) : 0;
    } else if (entry->height >= 0) {
        placement->height = entry->height;
        placement->width =
            textureHeight > 0 ? S32(S64(entry->height) * textureWidth / textureHeight) : 0;
    } else {
        placement->width = textureWidth;
        placement->height = textureHeight;
    }
    placement->modulationColor = mStyle->modulationColor;
    placement->tooltip = mStyle->tooltip;
    placement->x = mLayout.currentX;
    placement->y = mLayout.currentY + entry->verticalOffset;
    placement->next = mPlacements;
    mPlacements = placement;
    if (entry->inlined) {
        emitTextRun(textPosition, 0, placement);
    }
    mLayout.totalHeight = std::max(mLayout.totalHeight, placement->y + placement->height);
}

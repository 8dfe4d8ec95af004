// GuiMLTextCtrl's flowing of pending runs into the free spans between floating bitmaps:
// word wrapping, clipping with an ellipsis and justification within each span.
#include "gui/guiMLTextCtrl.h"

#include "dgl/gFont.h"

#include <algorithm>

namespace {

constexpr const char* Ellipsis = "...";

// Needs a run with a style and a font; emitTextRun gives each run the current style, and
// layoutText stops before making one when no font is found.
GFont* fontOf(const GuiMLTextCtrl::TextRun* run) {
    return run->style->font->getFont();
}

} // namespace

// Each round of the outer loop fills one line, walking the flow from left to right and giving
// fitRuns the stretch before each obstacle. When everything fits, the last line stays open in
// lineRuns, so later runs can continue it until finishLine is called.
void GuiMLTextCtrl::placePendingRuns() {
    TextRun* runs = mLayout.pending;
    mLayout.pending = nullptr;
    mLayout.pendingTail = nullptr;
    while (runs) {
        bool firstSpan = true;
        // With a float from 0 to 100 and the sentinel at 300, the pen first jumps to 100 and the
        // text then gets the 200 pixels up to the sentinel.
        for (BitmapPlacement* obstacle = mLayout.flow; obstacle && runs;
             obstacle = obstacle->nextObstacle) {
            const S32 left = obstacle->x;
            const S32 right = S32(std::min<S64>(S64(left) + obstacle->width, S32_MAX));
            if (mLayout.currentX >= right) {
                continue;
            }
            if (mLayout.currentX < left) {
                S32 end = std::min(left, mLayout.rightEdge);
                if (mLayout.clipEdge != 0) {
                    end = std::min(end, mLayout.clipEdge);
                }
                // The right margin or clip edge is already reached, and obstacles further right
                // cannot offer room either, so the line ends.
                if (end <= mLayout.currentX) {
                    break;
                }
                // An empty line's first span takes at least one character, so a control
                // narrower than a character still ends its lines.
                const bool atLeastOne = firstSpan && !mLayout.lineRuns;
                firstSpan = false;
                runs = fitRuns(runs, end - mLayout.currentX, atLeastOne);
                if (!runs) {
                    break;
                }
            }
            mLayout.currentX = right;
        }
        if (runs) {
            // Read before finishLine, which clears lineRuns.
            const bool blocked = !mLayout.lineRuns;
            finishLine(runs->textStart);
            // A line that offered no span at all: nothing changes until a float expires.
            if (blocked) {
                skipToNextFloatBottom();
            }
        }
    }
}

// Measures the runs for one span, shifts the pen for justification, gives the placed runs their x
// and appends them to the line. Returns the first run left over, or null.
GuiMLTextCtrl::TextRun* GuiMLTextCtrl::fitRuns(TextRun* runs, S32 span, bool atLeastOne) {
    S32 used = 0;
    TextRun* rest = nullptr;
    TextRun* tail = nullptr;
    if (mLayout.clipEdge == 0) {
        rest = fitWrapped(runs, span, atLeastOne, used, tail);
    } else {
        // Clipping shortens or empties runs but keeps them all on this line, so rest stays null
        // and the tail is simply the last run.
        fitClipped(runs, span, used);
        for (tail = runs; tail && tail->next; tail = tail->next) {
        }
    }
    if (!tail) {
        return rest;
    }
    // Spare room moves the start of the text: with a span of 200 and 150 used, centring adds 25
    // and right justification adds 50.
    if (used < span) {
        if (mLayout.justification == 2) {
            mLayout.currentX += S32(U32(span - used) >> 1);
        } else if (mLayout.justification == 1) {
            mLayout.currentX += span - used;
        }
    }
    // The loop stops at the tail and not at null, because the tail may still be linked to the runs
    // that belong to the next span; that link is cut afterwards.
    for (TextRun* run = runs;; run = run->next) {
        run->x = mLayout.currentX;
        mLayout.currentX += run->width;
        if (run == tail) {
            break;
        }
    }
    tail->next = nullptr;
    if (mLayout.lineRunsTail) {
        mLayout.lineRunsTail->next = runs;
    } else {
        mLayout.lineRuns = runs;
    }
    mLayout.lineRunsTail = tail;
    return rest;
}

GuiMLTextCtrl::TextRun* GuiMLTextCtrl::fitWrapped(TextRun* runs, S32 span, bool atLeastOne,
                                                  S32& used, TextRun*& tail) {
    TextRun* run = runs;
    while (run && used <= span) {
        // Bitmaps and empty runs take no width here, so they join the line even when the span is
        // full.
        if (run->bitmap || run->length == 0) {
            run->length = run->bitmap ? 0 : run->length;
            run->width = 0;
            tail = run;
            run = run->next;
            continue;
        }
        GFont* font = fontOf(run);
        const char* text = mText + run->textStart;
        U32 n = font->breakLine(text, run->length, U32(span - used), true);
        // Only the first visible item of an empty line is forced in; with 8-pixel characters in a
        // 4-pixel control each line takes one character instead of none.
        if (n == 0 && atLeastOne && !tail) {
            n = 1;
        }
        // A run that would be cut inside a word is left whole for the next span if something
        // already stands before it. With nothing before it, the word is cut. Testing n for 0 first
        // keeps text[n - 1] in range.
        if (n == 0 || (n < run->length && text[n - 1] != ' ' && tail)) {
            break;
        }
        run->width = S32(font->widthOfChars(text, n));
        used += run->width;
        tail = run;
        if (n < run->length) {
            // The remainder is a copy that keeps the style, link and following runs. A run of 20
            // characters cut at 8 leaves a split starting 8 later with length 12.
            TextRun* split = newRecord<TextRun>();
            *split = *run;
            split->textStart = run->textStart + n;
            split->length = run->length - n;
            run->length = n;
            run->next = split;
            return split;
        }
        run = run->next;
    }
    return run;
}

void GuiMLTextCtrl::fitClipped(TextRun* runs, S32 span, S32& used) {
    TextRun* lastComplete = nullptr;
    bool clipped = false;
    for (TextRun* run = runs; run; run = run->next) {
        if (run->bitmap || run->length == 0) {
            run->width = 0;
            continue;
        }
        GFont* font = fontOf(run);
        const char* text = mText + run->textStart;
        // Kept at 0 or more, since a negative room would become a huge width in the cast.
        const S32 room = std::max(0, span - used);
        const U32 n = font->breakLine(text, run->length, U32(room), false);
        if (n == run->length) {
            run->width = S32(font->widthOfChars(text, n));
            lastComplete = run;
        } else {
            const S32 ellipsis = S32(font->widthOf(Ellipsis));
            const S32 left = room - ellipsis;
            const U32 kept = left > 0 ? font->breakLine(text, run->length, U32(left), false) : 0;
            if (kept > 0) {
                // The shortened run claims all the room, ellipsis included, so later runs get none
                // and justification has nothing to shift. Clearing lastComplete prevents a second
                // ellipsis on an earlier run.
                run->length = kept;
                run->width = room;
                run->truncated = true;
                lastComplete = nullptr;
            } else {
                run->length = 0;
                run->width = 0;
                clipped = true;
            }
        }
        used += run->width;
    }
    // A run too narrow for even one character and the ellipsis was emptied, so the last complete
    // run gives up text instead: 60 pixels wide with a 12-pixel ellipsis, it keeps what fits in
    // 48. Its width stays 60, so positions are unaffected.
    if (clipped && lastComplete) {
        GFont* font = fontOf(lastComplete);
        const S32 left = lastComplete->width - S32(font->widthOf(Ellipsis));
        const U32 kept = left > 0 ? font->breakLine(mText + lastComplete->textStart,
                                                    lastComplete->length, U32(left), false)
                                  : 0;
        if (kept > 0) {
            lastComplete->length = kept;
            lastComplete->truncated = true;
        }
    }
}

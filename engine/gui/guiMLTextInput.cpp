// GuiMLTextCtrl's points and text positions, the cursor's place, and the mouse and keys:
// links are pressed and reported to script ("onURL", "onRightURL"), never opened here.
#include "gui/guiMLTextCtrl.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"
#include "gui/guiCanvas.h"
#include "gui/guiScrollCtrl.h"
#include "platform/inputEvent.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Matched with its exact case at the start of a link's address, and cut off before the address
// goes to script if mStripGamelink is set.
constexpr const char* GameLinkPrefix = "gamelink:";

// Tests only the bottom edge; callers have already returned for a point above the line's top.
bool insideLine(const GuiMLTextCtrl::LayoutLine* line, S32 y) {
    return y < line->y + line->height;
}

} // namespace

// Finds the run at a local point, or null in the gaps between lines and runs. It may lay out the
// text first, which frees the old runs and links, so pointers taken before the call must not be
// used after it.
const GuiMLTextCtrl::TextRun* GuiMLTextCtrl::findRunAt(S32 x, S32 y) {
    if (mLayoutDirty) {
        layoutText();
    }
    for (const LayoutLine* line = mLines; line; line = line->next) {
        if (y < line->y) {
            return nullptr;
        }
        if (!insideLine(line, y)) {
            continue;
        }
        for (const TextRun* run = line->runs; run; run = run->next) {
            // Runs stand from left to right, so a point before this one lies in a gap, such as the
            // space beside a float.
            if (x < run->x) {
                return nullptr;
            }
            if (x < run->x + run->width) {
                return run;
            }
        }
        return nullptr;
    }
    return nullptr;
}

// Placements are linked newest first, so where two overlap the later one in the text wins. This
// method does no layout itself; onMouseMove calls findRunAt before it, which does.
const GuiMLTextCtrl::BitmapPlacement* GuiMLTextCtrl::findBitmapAt(S32 x, S32 y) {
    for (const BitmapPlacement* placement = mPlacements; placement; placement = placement->next) {
        if (x >= placement->x && x < placement->x + placement->width && y >= placement->y &&
            y < placement->y + placement->height) {
            return placement;
        }
    }
    return nullptr;
}

S32 GuiMLTextCtrl::textPositionAt(const Point2I& point) {
    if (mLayoutDirty) {
        layoutText();
    }
    for (const LayoutLine* line = mLines; line; line = line->next) {
        // A point above a line, including the pixel between two lines, maps to that line's start.
        if (point.y < line->y) {
            return S32(line->textStart);
        }
        if (!insideLine(line, point.y)) {
            continue;
        }
        for (const TextRun* run = line->runs; run; run = run->next) {
            if (point.x < run->x) {
                return S32(run->textStart);
            }
            if (point.x < run->x + run->width) {
                GFont* font = run->style->font->getFont();
                // The characters that fit left of the point are added to the run's start: three
                // characters fitting in a run that starts at 20 give 23.
                return S32(run->textStart + font->breakLine(mText + run->textStart, run->length,
                                                            U32(point.x - run->x), false));
            }
        }
        return S32(line->textStart + line->textLength);
    }
    return S32(mTextLength) - 1;
}

// Below the last line textPositionAt gives the length minus one, which is -1 for an empty text;
// the clamp makes that 0.
S32 GuiMLTextCtrl::clampedPositionAt(const Point2I& point) {
    return std::clamp(textPositionAt(point), 0, S32(mTextLength));
}

// Works out the cursor's colour and its top and bottom points from the layout. Without any lines
// it falls back to the left edge and the height of the profile's font.
GuiMLTextCtrl::CursorGeometry GuiMLTextCtrl::cursorGeometry() {
    if (mLayoutDirty) {
        layoutText();
    }
    GuiControlProfile* profile = getProfile();
    CursorGeometry geometry;
    geometry.color = profile ? profile->cursorColor : ColorI(0, 0, 0, 255);
    GFont* profileFont = profile ? profile->getFont() : nullptr;
    geometry.top = Point2I(0, 1);
    geometry.bottom = Point2I(0, profileFont ? S32(profileFont->fontHeight) - 1 : 0);
    const LayoutLine* line = mLines;
    if (!line) {
        return geometry;
    }
    // A negative cursor is raised to 0 before the unsigned comparisons below.
    const U32 cursor = U32(std::max(mCursorPosition, 0));
    while (line->next && line->textStart + line->textLength < cursor) {
        line = line->next;
    }
    S32 x = 0;
    for (const TextRun* run = line->runs; run; run = run->next) {
        // The cursor may stand in text that has no run, between two runs; it is then shown at the
        // left edge of the next one.
        if (cursor < run->textStart) {
            x = run->x;
            break;
        }
        // A cursor at a run's end still belongs to that run and takes its colour: for a run
        // starting at 10 with length 5, position 15 counts as inside.
        if (cursor <= run->textStart + run->length) {
            GFont* font = run->style->font->getFont();
            x = run->x + S32(font->widthOfChars(mText + run->textStart, cursor - run->textStart));
            geometry.color = run->style->color;
            break;
        }
        // Remembers the right edge in case no later run holds the cursor, which puts it after the
        // line's last run.
        x = run->x + run->width;
    }
    geometry.top = Point2I(x, line->y + 1);
    geometry.bottom = Point2I(x, line->y + line->height - 1);
    return geometry;
}

// Does nothing unless the direct parent is a scroll control. layoutText calls this too, after
// clearing mLayoutDirty, so cursorGeometry does not start a second layout.
void GuiMLTextCtrl::scrollCursorIntoView() {
    if (auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent())) {
        const CursorGeometry cursor = cursorGeometry();
        scroll->scrollRectVisible(cursor.top.x, cursor.top.y, 1, cursor.bottom.y - cursor.top.y);
    }
}

// Repaints only when the link changes and calls script only when the tooltip changes. Tooltips are
// compared by pointer, so they must come from the string table.
void GuiMLTextCtrl::setHoverTarget(StringTableEntry tooltip, LinkRecord* link) {
    // No tooltip is the empty one, so leaving a run without one raises nothing more.
    if (!tooltip) {
        tooltip = gInternedEmpty;
    }
    if (link != mHoverLink) {
        mHoverLink = link;
        markDirty();
    }
    if (tooltip != mHoverTooltip) {
        mHoverTooltip = tooltip;
        callIfDefined("onMouseOverTooltip", 2, tooltip);
    }
}

bool GuiMLTextCtrl::linkUnder(const LinkRecord* link, const Point2I& point) {
    const TextRun* run = findRunAt(point.x, point.y);
    return run && run->link == link;
}

// ---- Mouse ---------------------------------------------------------------------------------

void GuiMLTextCtrl::onMouseDown(const GuiEvent& event) {
    if (!mActive) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    const TextRun* run = findRunAt(local.x, local.y);
    bool pressedLink = false;
    // Links react only in a control that is not editable; in an editable one the press just places
    // the selection anchor.
    if (run && run->link && !mEditable) {
        captureMouse();
        mPressedLink = run->link;
        mPressedLink->pressed = true;
        pressedLink = true;
    }
    becomeFirstResponder(false);
    captureMouse();
    mSelectionActive = 0;
    // The anchor is where onMouseDragged extends the selection from, and the press point lets
    // onMouseUp tell a click from a drag.
    mSelectionAnchor = clampedPositionAt(local);
    mMouseDownPoint = local;
    mMouseSelecting = true;
    mRememberedColumnValid = false;
    markDirty();
    if (!pressedLink) {
        GuiControl::onMouseDown(event);
    }
}

void GuiMLTextCtrl::onMouseDragged(const GuiEvent& event) {
    if (!mActive || !isMouseCaptured()) {
        return;
    }
    // Script is asked first and can take over the drag by returning true. It gets the event's own
    // point, not the local one.
    if (hasMethod("onMouseDragged")) {
        const Con::NumberText modifier{S32(event.modifier)};
        const Con::NumberText count{S32(event.mouseClickCount)};
        // Two 32-bit numbers take at most 11 characters each, so with the space and the terminator
        // 24 bytes are enough.
        char point[32];
        std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
        if (stringToBool(Con::executeObjectMethod(this, 4, "onMouseDragged", modifier.text, point,
                                                  count.text))) {
            return;
        }
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    const TextRun* run = findRunAt(local.x, local.y);
    if (mPressedLink) {
        // Leaving the link disarms it and coming back arms it again, so only the place of release
        // decides.
        mPressedLink->pressed = run && run->link == mPressedLink;
    }
    if (run && run->link != mPressedLink) {
        setHoverTarget(nullptr, nullptr);
    }
    if (!mPressedLink) {
        const S32 position = clampedPositionAt(local);
        // The end is inclusive: anchor 5 and position 9 select 5 to 8, and a drag back to the
        // anchor selects nothing.
        if (position == mSelectionAnchor) {
            mSelectionActive = 0;
        } else {
            mSelectionActive = 1;
            mSelectionStart = std::min(mSelectionAnchor, position);
            mSelectionEnd = std::max(mSelectionAnchor, position) - 1;
        }
        mCursorPosition = position;
        // The next layout scrolls the cursor into view while mMouseSelecting is set, so the view
        // follows the drag.
        mLayoutDirty = true;
    }
    markDirty();
}

void GuiMLTextCtrl::onMouseUp(const GuiEvent& event) {
    if (!mActive || !isMouseCaptured()) {
        return;
    }
    releaseMouse();
    mMouseSelecting = false;
    const Point2I local = toLocalPoint(event.mousePoint);
    if (mPressedLink && mPressedLink->pressed && linkUnder(mPressedLink, local)) {
        LinkRecord* link = mPressedLink;
        link->pressed = false;
        U32 start = link->addressStart;
        U32 length = link->addressLength;
        const U32 prefix = U32(std::strlen(GameLinkPrefix));
        // The length is checked first so the comparison stays within the address. A 15-character
        // address starting with the 9-character prefix is reported as its last 6 characters.
        if (mStripGamelink && length >= prefix &&
            std::memcmp(mText + start, GameLinkPrefix, prefix) == 0) {
            start += prefix;
            length -= prefix;
        }
        // The address is a slice of mText without a terminator, and the copy stays valid whatever
        // the script does to the text.
        const std::string address(mText + start, length);
        markDirty();
        mPressedLink = nullptr;
        callIfDefined("onURL", 2, address.c_str());
        return;
    }
    const S32 dx = local.x - mMouseDownPoint.x;
    const S32 dy = local.y - mMouseDownPoint.y;
    // A move of less than 3 pixels counts as a click: an offset of 2 and 2 gives 8 and drops the
    // selection, 3 and 0 gives 9 and keeps it.
    if (S64(dx) * dx + S64(dy) * dy < 9) {
        mSelectionActive = 0;
    }
    mCursorPosition = clampedPositionAt(local);
    mRememberedColumnValid = false;
    markDirty();
    GuiControl::onMouseUp(event);
}

void GuiMLTextCtrl::onMouseMove(const GuiEvent& event) {
    if (mEditable) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    // Text is tried before bitmaps. Bitmap runs have no width and are not found by findRunAt, so
    // their tooltips come from the placements.
    if (const TextRun* run = findRunAt(local.x, local.y)) {
        setHoverTarget(run->style->tooltip, run->link);
    } else if (const BitmapPlacement* placement = findBitmapAt(local.x, local.y)) {
        setHoverTarget(placement->tooltip, nullptr);
    } else {
        setHoverTarget(nullptr, nullptr);
    }
}

void GuiMLTextCtrl::onMouseLeave(const GuiEvent&) {
    setHoverTarget(nullptr, nullptr);
}

void GuiMLTextCtrl::onRightMouseDown(const GuiEvent& event) {
    // Called before the activity check, so script hears of the press even on an inactive control.
    callIfDefined("onRightMouseDown", 1);
    if (!mActive) {
        return;
    }
    const Point2I local = toLocalPoint(event.mousePoint);
    const TextRun* run = findRunAt(local.x, local.y);
    if (run && !mEditable) {
        captureMouse();
        mRightPressedLink = run->link;
        if (mRightPressedLink) {
            mRightPressedLink->pressed = true;
        }
    }
    becomeFirstResponder(false);
    captureMouse();
    markDirty();
}

void GuiMLTextCtrl::onRightMouseUp(const GuiEvent& event) {
    if (!isMouseCaptured()) {
        return;
    }
    releaseMouse();
    const Point2I local = toLocalPoint(event.mousePoint);
    const TextRun* run = findRunAt(local.x, local.y);
    if (mRightPressedLink) {
        if (!run) {
            return;
        }
        // The right button needs the same link at press and release, and passes its address whole,
        // with no prefix removed.
        if (run->link == mRightPressedLink && mRightPressedLink->pressed) {
            LinkRecord* link = mRightPressedLink;
            link->pressed = false;
            const std::string address(mText + link->addressStart, link->addressLength);
            mRightPressedLink = nullptr;
            markDirty();
            callIfDefined("onRightURL", 2, address.c_str());
            return;
        }
    }
    // With no link to report, script gets the text of the run under the pointer; a run without
    // text reports nothing.
    if (run && run->length > 0) {
        const std::string text(mText + run->textStart, run->length);
        callIfDefined("onRightMouseUp", 2, text.c_str());
    }
}

// Covers Ctrl+A and Ctrl+C and leaves other keys to the base control. Ctrl+C is consumed even
// without a selection.
bool GuiMLTextCtrl::onKeyDown(const GuiEvent& event) {
    if (event.modifier & InputEvent::Ctrl) {
        if (event.keyCode == InputEvent::KeyA) {
            selectAll();
            markDirty();
            return true;
        }
        if (event.keyCode == InputEvent::KeyA + ('C' - 'A')) {
            if (mSelectionActive) {
                copySelectionToClipboard(mSelectionStart, mSelectionEnd);
            }
            return true;
        }
    }
    return GuiControl::onKeyDown(event);
}

// GuiTextEditCtrl's mouse: characters under points, multiple clicks, drag selection and the
// per-frame cursor blink and drag scrolling.
#include "gui/guiTextEditCtrl.h"

#include "console/sim.h"
#include "console/simEvent.h"
#include "dgl/gFont.h"
#include "platform/platformString.h"
#include "platform/platformTime.h"

#include <algorithm>

namespace {

// Turns canvas points into character indices and builds the cursor, the selection and the drag
// state from them. A press sets the cursor, counts clicks and stores two drag anchors; drags
// stretch the selection from those anchors, and the release ends the drag. While the mouse is held
// beyond an edge, drags only store a direction, and frameUpdate moves the cursor by it.
bool isWordChar(char c) {
    return isAlnumChar(U8(c)) || c == '_';
}

constexpr U32 BlinkPeriodMs = 500;
constexpr S32 BlinkMinFrames = 4;

} // namespace

S32 GuiTextEditCtrl::wordStartBefore(S32 position) const {
    // The cursor may stand right after a space, and then nothing moves: in "ab cd" position 5
    // gives 3, and 3 stays 3.
    S32 p = std::clamp(position, 0, textLength());
    while (p > 0 && !isSpaceChar(U8(mText[p - 1]))) {
        --p;
    }
    return p;
}

S32 GuiTextEditCtrl::wordEndAfter(S32 position) const {
    const S32 length = textLength();
    S32 p = std::clamp(position, 0, length);
    while (p < length && !isSpaceChar(U8(mText[p]))) {
        ++p;
    }
    return p;
}

S32 GuiTextEditCtrl::characterAt(const Point2I& canvasPoint) {
    markDirty();
    const S32 x = canvasPoint.x - toCanvasPoint(Point2I(0, 0)).x;
    if (x < 0) {
        return LeftOfText;
    }
    if (x >= mBounds.extent.x) {
        return RightOfText;
    }
    GFont* font = getFont();
    const S32 length = textLength();
    if (!font) {
        return length;
    }
    if (mPasswordText) {
        const S32 starWidth = S32(font->widthOf("*"));
        for (S32 i = 0; i < length; ++i) {
            if ((i + 1) * starWidth > x) {
                return i;
            }
        }
        return length;
    }
    // mTextOffsetX is the canvas x where rendering put the first character, so scrolling is
    // already included. The answer is the first character whose right edge lies past the point:
    // with characters 8 wide and fromText 10, the sums 8 and 16 give index 1.
    const S32 fromText = canvasPoint.x - mTextOffsetX;
    S32 sum = 0;
    for (S32 i = 0; i < length; ++i) {
        const char c = mText[i] == '\n' ? ' ' : mText[i];
        sum += S32(font->widthOfChars(&c, 1));
        if (sum > fromText) {
            return i;
        }
    }
    return length;
}

void GuiTextEditCtrl::onMouseDown(const GuiEvent& event) {
    S32 index = characterAt(event.mousePoint);
    if (index == LeftOfText) {
        index = 0;
    } else if (index == RightOfText) {
        index = textLength();
    }
    const U32 now = getAccumulatedTimeMs();
    // A further click counts only on the same character and within the timeout. The unsigned
    // difference stays right when the timer wraps, and a timeout of zero or less turns multiple
    // clicks off. After three clicks the count restarts at 1.
    if (now - mLastClickTimeMs < U32(std::max(mDoubleClickTimeoutMs, 0)) &&
        index == mLastClickPosition && mClickCount < 3) {
        ++mClickCount;
    } else {
        mClickCount = 1;
    }
    mLastClickTimeMs = now;
    mLastClickPosition = index;
    clearSelection();
    mCursorPos = index;
    if (mClickCount == 2) {
        S32 start = index;
        S32 end = index;
        while (start > 0 && isWordChar(mText[start - 1])) {
            --start;
        }
        while (end < textLength() && isWordChar(mText[end])) {
            ++end;
        }
        setSelection(start, end);
    } else if (mClickCount == 3) {
        selectAll();
    }
    // The anchors span what the click selected, or are both the cursor when it selected nothing.
    mDragAnchorStart = hasSelection() ? mSelectionStart : mCursorPos;
    mDragAnchorEnd = hasSelection() ? mSelectionEnd : mCursorPos;
    captureMouse();
    mDragging = true;
    becomeFirstResponder(false);
}

void GuiTextEditCtrl::onMouseDragged(const GuiEvent& event) {
    const S32 index = characterAt(event.mousePoint);
    if (index == LeftOfText) {
        mDragScrollDirection = -1;
    } else if (index == RightOfText) {
        mDragScrollDirection = 1;
    } else {
        mDragScrollDirection = 0;
        mCursorPos = index;
    }
    // The clicked word stays selected whichever way the drag goes: with anchors 4 and 9, a cursor
    // at 2 selects 2 to 9 and one at 12 selects 4 to 12.
    mSelectionStart = std::min(mDragAnchorStart, mCursorPos);
    mSelectionEnd = std::max(mDragAnchorEnd, mCursorPos);
    if (!hasSelection()) {
        clearSelection();
    }
    GuiControl::onMouseDragged(event);
}

void GuiTextEditCtrl::onMouseUp(const GuiEvent&) {
    if (hasSelection()) {
        mCursorPos = mSelectionEnd;
    }
    mDragging = false;
    mDragScrollDirection = 0;
    releaseMouse();
}

void GuiTextEditCtrl::frameUpdate() {
    if (!isFirstResponder()) {
        return;
    }
    ++mBlinkFrames;
    const U32 now = Sim::currentTime();
    // Both limits must be met, so slow frames still show each cursor state for several frames: at
    // 200 ms a frame the cursor flips on the fourth, after 800 ms.
    if (now - mBlinkTimeMs > BlinkPeriodMs && mBlinkFrames >= BlinkMinFrames) {
        mCursorOn = !mCursorOn;
        mBlinkTimeMs = now;
        mBlinkFrames = 0;
        markDirty();
    }
    if (mDragging && mDragScrollDirection != 0) {
        mCursorPos = std::clamp(mCursorPos + mDragScrollDirection, 0, textLength());
    }
}

// GuiMessageVectorCtrl's drawing, hit test, mouse and script methods.
#include "gui/guiMessageVectorCtrl.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "core/log.h"
#include "dgl/draw2D.h"
#include "dgl/gFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// Paints the attached vector's messages from the wrapped layout in mElements, finds the marker
// under the mouse and reports a completed click on it to script. Drawing and hit testing walk the
// same chains with the same indent and widths, so a change to one must be matched in the other.
// Drawing rebuilds the layout when its line count differs from the vector's, while hit testing
// just misses. A press stores its hit in mPressed, and the release must land on the same line and
// marker to count.
void GuiMessageVectorCtrl::render(const Point2I& offset, const RectI& updateRect) {
    Parent::render(offset, updateRect);
    GuiControlProfile* profile = getProfile();
    GFont* shown = font();
    if (!mVector || !profile || !shown) {
        return;
    }
    if (mElements.size() != mVector->getNumLines()) {
        resynchronise();
    }
    const S32 height = physicalLineHeight();
    const S32 lastColor = std::clamp(mMaxColorIndex, 0, S32(GuiControlProfile::FontColorCount));
    const ColorI base = profile->fontColors[GuiControlProfile::BaseColor];
    for (U32 index = 0; index < mElements.size(); ++index) {
        const char* text = mVector->getLine(index).text;
        const S32 length = S32(std::strlen(text));
        // Each message starts again in the base colour, so a colour change in one message cannot
        // run on into the next.
        ColorI current = base;
        const LineElement& line = mElements[index];
        for (U32 physical = 0; physical < line.chains.size(); ++physical) {
            const S32 y = S32(line.firstPhysicalLine + physical) * height;
            // Skips lines wholly outside updateRect. With 16-pixel lines and a rect starting at y
            // 100, a line at 84 ends at 100 and is skipped, while one at 85 is drawn.
            if (offset.y + y + height <= updateRect.point.y ||
                offset.y + y >= updateRect.point.y + updateRect.extent.y) {
                continue;
            }
            S32 x = physical == 0 ? 0 : mLineContinuedIndex;
            for (const Element& element : line.chains[physical]) {
                // The end is inclusive, hence the + 1 in the count, and is cut to the last
                // character so that a stale layout cannot read past the text.
                const S32 end = std::min(element.end, length - 1);
                if (element.start > end) {
                    break;
                }
                const U32 count = U32(end - element.start + 1);
                const Point2I at(offset.x + x, offset.y + y);
                if (element.marker < 0) {
                    Draw2D::setTint(current.toColorF());
                    Draw2D::setTextAnchorColor(base.toColorF());
                    Draw2D::textN(shown, at, text + element.start, count, profile->fontColors,
                                  U32(std::max(0, lastColor - 1)), profile->drawShadow);
                    // Keeps whatever tint textN leaves behind, so the next element goes on in that
                    // colour.
                    current = Draw2D::getTint();
                } else {
                    Draw2D::setTint(mMatchColor.toColorF());
                    Draw2D::textN(shown, at, text + element.start, count);
                    // Puts the text colour back so that the match colour stays on the marker
                    // alone.
                    Draw2D::setTint(current.toColorF());
                    const S32 width = S32(shown->widthOfChars(text + element.start, count));
                    const S32 lineY = at.y + S32(shown->baseline) + 1;
                    Draw2D::line(at.x, lineY, at.x + width, lineY, mMatchColor);
                }
                x += S32(shown->widthOfChars(text + element.start, count));
            }
        }
    }
    Draw2D::clearTint();
}

GuiMessageVectorCtrl::Hit GuiMessageVectorCtrl::hitTest(const Point2I& local) {
    Hit hit;
    GFont* shown = font();
    const S32 height = physicalLineHeight();
    if (!mVector || mElements.empty() || !shown || height <= 0 || local.x < 0 || local.y < 0 ||
        local.x >= mBounds.extent.x || local.y >= mBounds.extent.y) {
        return hit;
    }
    if (mElements.size() != mVector->getNumLines()) {
        return hit;
    }
    const U32 physical = U32(local.y / height);
    U32 index = 0;
    while (index + 1 < mElements.size() && mElements[index + 1].firstPhysicalLine <= physical) {
        ++index;
    }
    const LineElement& line = mElements[index];
    const U32 part = physical - line.firstPhysicalLine;
    if (part >= line.chains.size()) {
        return hit;
    }
    S32 x = 0;
    if (part > 0) {
        if (local.x < mLineContinuedIndex) {
            return hit;
        }
        x = mLineContinuedIndex;
    }
    const char* text = mVector->getLine(index).text;
    const S32 length = S32(std::strlen(text));
    for (const Element& element : line.chains[part]) {
        const S32 end = std::min(element.end, length - 1);
        if (element.start > end) {
            break;
        }
        x += S32(shown->widthOfChars(text + element.start, U32(end - element.start + 1)));
        // x is now the element's right edge, which is exclusive. With widths 30 and 50, a local x
        // of 29 hits the first element and 30 the second.
        if (x > local.x) {
            hit.line = S32(index);
            hit.marker = element.marker;
            return hit;
        }
    }
    return hit;
}

void GuiMessageVectorCtrl::onMouseDown(const GuiEvent& event) {
    Parent::onMouseDown(event);
    // Drops any capture taken by the parent's handler; the click is judged by comparing two hits
    // and needs none.
    releaseMouse();
    mPressed = hitTest(toLocalPoint(event.mousePoint));
    mMousePressed = true;
}

void GuiMessageVectorCtrl::onMouseUp(const GuiEvent& event) {
    Parent::onMouseUp(event);
    releaseMouse();
    if (!mMousePressed) {
        return;
    }
    const Hit hit = hitTest(toLocalPoint(event.mousePoint));
    // The press is copied and cleared before the checks, so each way out below, and the script
    // callback, finds no press pending.
    const Hit pressed = mPressed;
    mMousePressed = false;
    mPressed = Hit();
    if (hit.line < 0 || hit.marker < 0 || hit.line != pressed.line ||
        hit.marker != pressed.marker) {
        return;
    }
    const Marker& marker = mMarkers[U32(hit.line)].markers[U32(hit.marker)];
    const char* text = mVector->getLine(U32(hit.line)).text;
    // Both marker ends are inclusive: 5 to 9 copies five characters. The copy also supplies the
    // terminator that the callback's C string needs.
    const std::string address(text + marker.start, size_t(marker.end - marker.start + 1));
    callIfDefined("urlClickCallback", 2, address.c_str());
}

ConsoleMethod(GuiMessageVectorCtrl, attach, bool, 3, 3, "(vector)") {
    // The cast gives null both for an unknown object and for one of another class, so both end in
    // the same error and a false result.
    auto* vector = dynamic_cast<MessageVector*>(Sim::lookupObject(argv[2]));
    if (!vector) {
        Con::logError("Could not find MessageVector: %s", argv[2]);
        return false;
    }
    return object->attach(vector);
}

ConsoleMethod(GuiMessageVectorCtrl, detach, void, 2, 2, "") {
    if (!object->getAttached()) {
        Con::logWarning("GuiMessageVectorCtrl: double detach");
        return;
    }
    object->detach();
}

ConsoleMethod(GuiMessageVectorCtrl, getAttached, S32, 2, 2, "") {
    MessageVector* vector = object->getAttached();
    return vector ? S32(vector->getId()) : 0;
}

// GuiMessageVectorCtrl's lines: address markers, wrapping, element chains, and attaching to
// a vector as its spectator.
#include "gui/guiMessageVectorCtrl.h"

#include "console/consoleTypes.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "dgl/gFont.h"
#include "gui/guiScrollCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_CONOBJECT(GuiMessageVectorCtrl);

namespace {

constexpr const char* SchemeEnd = "://";

// Counting the terminating zero as a blank is what stops buildLine's scan at the end of the text
// when an address is the last thing in a line.
bool endsMarker(char c) {
    return c == '\t' || c == '\n' || c == ' ' || c == '\0';
}

} // namespace

GuiMessageVectorCtrl::GuiMessageVectorCtrl() : MessageVectorSpectator("GuiMessageVectorCtrl") {
    for (StringTableEntry& match : mAllowedMatches) {
        // The array's pointers have no initialiser of their own. buildLine skips empty entries, so
        // no address is marked until a scheme is set.
        match = gInternedEmpty;
    }
}

void GuiMessageVectorCtrl::registerFields() {
    typedef GuiMessageVectorCtrl C;
    Parent::registerFields();
    declareScalarField("lineSpacing", TypeS32, Offset(mLineSpacing, C));
    declareScalarField("lineContinuedIndex", TypeS32, Offset(mLineContinuedIndex, C));
    declareField("allowedMatches", TypeString, Offset(mAllowedMatches, C), MatchCount);
    declareScalarField("matchColor", TypeColorI, Offset(mMatchColor, C));
    declareScalarField("maxColorIndex", TypeS32, Offset(mMaxColorIndex, C));
}

GFont* GuiMessageVectorCtrl::font() const {
    GuiControlProfile* profile = getProfile();
    return profile ? profile->getFont() : nullptr;
}

S32 GuiMessageVectorCtrl::physicalLineHeight() const {
    GFont* shown = font();
    // Without a font the height is the spacing alone, so renumber can still run then.
    return (shown ? S32(shown->fontHeight) : 0) + mLineSpacing;
}

bool GuiMessageVectorCtrl::onWake() {
    if (!Parent::onWake()) {
        return false;
    }
    return font() != nullptr;
}

void GuiMessageVectorCtrl::onSleep() {
    // onWake does not attach again, so a view that has slept needs a new attach call.
    if (mVector) {
        detach();
    }
    Parent::onSleep();
}

void GuiMessageVectorCtrl::onParentResized(const Point2I& oldParentExtent,
                                           const Point2I& newParentExtent) {
    Parent::onParentResized(oldParentExtent, newParentExtent);
    // Line breaks depend on the control's width, so wrappings made for the old width no longer
    // hold. The vector is kept in a local because it is needed again after detach.
    if (MessageVector* vector = mVector) {
        detach();
        attach(vector);
    }
}

void GuiMessageVectorCtrl::lineInserted(U32 index) {
    auto* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
    // Read before the line goes in, because renumber resizes this control and changes what counts
    // as the bottom. A reader who has scrolled up is left in place.
    const bool atBottom = scroll && scroll->isAtBottom(0);
    // Messages are trusted as they come (a replay or a removal announcement may arrive
    // while the vector holds every line); a count that still disagrees when drawing, after
    // removals that went unannounced, rebuilds everything then.
    if (index > mWrappings.size() || index >= mVector->getNumLines()) {
        resynchronise();
    } else {
        // The three vectors run in parallel, one entry per line at the same index, so they must
        // change together. buildLine appends to its entries and therefore needs them empty;
        // renumber comes last because it counts the wrapped parts. An index equal to the size
        // appends.
        mWrappings.insertAt(index, LineWrapping());
        mMarkers.insertAt(index, SpecialMarkers());
        mElements.insertAt(index, LineElement());
        buildLine(index);
        renumber();
    }
    if (atBottom) {
        scroll->scrollToBottom();
    }
}

void GuiMessageVectorCtrl::lineDeleted(U32 index) {
    if (index >= mWrappings.size()) {
        resynchronise();
        return;
    }
    // Nothing here reads the vector, so it makes no difference whether the line has already left
    // it.
    mWrappings.eraseAt(index);
    mMarkers.eraseAt(index);
    mElements.eraseAt(index);
    renumber();
}

void GuiMessageVectorCtrl::dropLines() {
    mWrappings.clear();
    mMarkers.clear();
    mElements.clear();
    mMousePressed = false;
    // A remembered press names a line by index, which means nothing once the lines are gone.
    mPressed = Hit();
    renumber();
}

void GuiMessageVectorCtrl::resynchronise() {
    const U32 count = mVector ? mVector->getNumLines() : 0;
    // Emptied first: every line is built again from nothing.
    mWrappings.clear();
    mMarkers.clear();
    mElements.clear();
    mWrappings.setSize(count);
    mMarkers.setSize(count);
    mElements.setSize(count);
    for (U32 index = 0; index < count; ++index) {
        buildLine(index);
    }
    mMousePressed = false;
    mPressed = Hit();
    renumber();
}

// Gives each line the number of physical lines before it and fits the control's height to the
// total, keeping position and width. Lines wrapped into 1, 3 and 2 parts start at 0, 1 and 4, and
// the height is six lines. With no lines it keeps the height of one. It must run after every
// change to the wrappings.
void GuiMessageVectorCtrl::renumber() {
    U32 physical = 0;
    for (U32 index = 0; index < mElements.size(); ++index) {
        mElements[index].firstPhysicalLine = physical;
        physical += U32(mWrappings[index].lines.size());
    }
    const S32 lines = S32(std::max<U32>(1, physical));
    resize(mBounds.point, Point2I(mBounds.extent.x, physicalLineHeight() * lines));
}

void GuiMessageVectorCtrl::buildLine(U32 index) {
    const char* text = mVector->getLine(index).text;
    const S32 length = S32(std::strlen(text));
    GFont* shown = font();

    // Markers: the earliest allowed scheme and "://" from the position on, up to the next
    // blank.
    std::string lower(text, size_t(length));
    // Folding A to Z byte by byte keeps the length, so positions found in the copy also hold in
    // text.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    Vector<Marker>& markers = mMarkers[index].markers;
    for (size_t position = 0; position < lower.size();) {
        size_t best = std::string::npos;
        S32 bestMatch = -1;
        for (U32 m = 0; m < MatchCount; ++m) {
            if (!mAllowedMatches[m] || !*mAllowedMatches[m]) {
                continue;
            }
            const size_t found = lower.find(std::string(mAllowedMatches[m]) + SchemeEnd, position);
            // npos is the largest size_t, so a scheme that is not found never wins; on a tie the
            // lower entry stays.
            if (found < best) {
                best = found;
                bestMatch = S32(m);
            }
        }
        if (bestMatch < 0) {
            break;
        }
        size_t end = best;
        while (!endsMarker(text[end])) {
            ++end;
        }
        markers.pushBack({bestMatch, S32(best), S32(end) - 1});
        position = end;
    }

    // Wrapping: split at newlines, then break each range where it gets too wide.
    Vector<Range>& wraps = mWrappings[index].lines;
    Vector<Range> pieces;
    // "ab\n" gives the single piece 0 to 1, since a newline at the very end opens no further
    // piece. An empty text gives 0 to -1, an empty piece that still takes up one physical line.
    for (S32 start = 0;;) {
        const char* newline =
            static_cast<const char*>(std::memchr(text + start, '\n', size_t(length - start)));
        const S32 end = newline ? S32(newline - text) : length;
        pieces.pushBack({start, end - 1});
        if (!newline || end + 1 >= length) {
            break;
        }
        start = end + 1;
    }
    for (const Range& piece : pieces) {
        Range range = piece;
        for (;;) {
            // The full width belongs to the first physical line of the whole message; parts after
            // a newline count as continued too. A width of 200 with an indent of 10 leaves 190 for
            // them.
            const S32 available =
                wraps.empty() ? mBounds.extent.x : mBounds.extent.x - mLineContinuedIndex;
            const S32 count = range.end - range.start + 1;
            // A single character is accepted however wide it is, and without a font pieces stay
            // unbroken.
            if (count <= 1 || !shown ||
                S32(shown->widthOfCharsTo(text + range.start, U32(count))) <= available) {
                wraps.pushBack(range);
                break;
            }
            // k counts the characters that fit, and the search for a blank runs back from the last
            // of them. If 8 characters of "hello world" fit, it goes from 7 back to the space at
            // 5, giving 0 to 5 and a rest from 6; the space stays on the upper line. With no blank
            // the word is cut after the last fitting character. At least one character is always
            // taken, so the loop ends even when none fits.
            S32 k = 0;
            while (k + 1 < count &&
                   S32(shown->widthOfCharsTo(text + range.start, U32(k + 1))) <= available) {
                ++k;
            }
            const S32 d = k > 0 ? k - 1 : 0;
            S32 breakAt = d;
            for (S32 i = d; i >= 0; --i) {
                const char c = text[range.start + i];
                if (c == ' ' || c == '\t') {
                    breakAt = i;
                    break;
                }
            }
            wraps.pushBack({range.start, range.start + breakAt});
            range.start += breakAt + 1;
        }
    }

    // Elements: each physical line split at marker starts and ends.
    LineElement& elements = mElements[index];
    for (const Range& range : wraps) {
        Vector<Element> chain;
        S32 position = range.start;
        while (position <= range.end) {
            S32 end = range.end;
            S32 marker = -1;
            for (U32 m = 0; m < markers.size(); ++m) {
                if (markers[m].start <= position && position <= markers[m].end) {
                    marker = S32(m);
                    end = std::min(end, markers[m].end);
                    break;
                }
                if (markers[m].start > position) {
                    end = std::min(end, markers[m].start - 1);
                }
            }
            chain.pushBack({position, end, marker});
            position = end + 1;
        }
        elements.chains.pushBack(std::move(chain));
    }
}

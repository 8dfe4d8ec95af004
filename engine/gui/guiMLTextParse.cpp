// GuiMLTextCtrl's parser of the mark-up language: text runs, tabs, line ends, automatic
// links and one function per tag. A tag whose arguments do not have its form is ordinary
// text, and no scan reads past the text's length.
#include "gui/guiMLTextCtrl.h"

#include "core/log.h"
#include "core/stringTable.h"
#include "dgl/gFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using MLTags::NoMatch;
using MLTags::Tag;
using MLTags::Text;

namespace {

// An option field of a bitmap tag: up to ":" or ">".
U32 scanOption(const Text& text, U32 start) {
    // The colon is tried first and the ">" only when no colon field is found, so the last option
    // of a tag still ends properly. The caller looks at the character found to learn which of the
    // two it was.
    const U32 end = MLTags::scanField(text, start, ':');
    return end != NoMatch ? end : MLTags::scanField(text, start, '>');
}

// The first c at or after start, or NoMatch; an empty stretch counts.
U32 findChar(const Text& text, U32 start, char c) {
    for (U32 at = start; at < text.length; ++at) {
        if (text.chars[at] == c) {
            return at;
        }
    }
    return NoMatch;
}

// The link branch of parseText and its run scanner share this test, so a run breaks off exactly
// where a link may begin.
bool isAddressStart(const Text& text, U32 position) {
    return text.matches(position, "http://") || text.matches(position, "orbly:/");
}

// The end of an address at an automatic link's start.
U32 addressEnd(const Text& text, U32 position) {
    const char* stops = text.matches(position, "http://") ? "<>() \t\n" : "<>\t\n";
    U32 at = position;
    // strchr also finds the terminator of its search string, so a zero character is tested first
    // and counts as part of the address instead of ending it.
    while (at < text.length && (text.chars[at] == '\0' || !std::strchr(stops, text.chars[at]))) {
        ++at;
    }
    return at;
}

// Saturates instead of wrapping; marginTag needs this because a large percentage times the width
// can leave the 32-bit range.
S32 clampToS32(S64 value) {
    return S32(std::clamp<S64>(value, S32_MIN, S32_MAX));
}

} // namespace

// text := { tag | tab | newline | link | run }
void GuiMLTextCtrl::parseText() {
    // Every pass of the loop consumes at least one character, which is what ends it. A "<" that
    // parseTag refuses drops through to the run branch and is taken as a plain character.
    const Text text{mText, mTextLength};
    U32 position = 0;
    while (position < mTextLength) {
        const char c = mText[position];
        if (c == '<' && parseTag(position)) {
            continue;
        }
        if (c == '\t') {
            placePendingRuns();
            // A stop at or left of the current position is used up without moving: with stops 50
            // and 100 and currentX 70, the first tab stays at 70 and the second goes to 100. Tabs
            // after the last stop only raise the index.
            if (mLayout.tabIndex < mLayout.tabStopCount &&
                mLayout.tabStops[mLayout.tabIndex] > mLayout.currentX) {
                mLayout.currentX = mLayout.tabStops[mLayout.tabIndex];
            }
            ++mLayout.tabIndex;
            ++position;
            continue;
        }
        if (c == '\n') {
            placePendingRuns();
            finishLine(position);
            // Cleared after finishLine, so a highlight set by a div tag covers the line it stands
            // in and does not carry over to the next.
            mLayout.highlightId = 0;
            ++position;
            continue;
        }
        if (c != '<' && mAutoDetectLinks && !mOpenLink && isAddressStart(text, position)) {
            // link := ("http://" | "orbly:/") address
            const U32 end = addressEnd(text, position);
            LinkRecord* link = newRecord<LinkRecord>();
            link->addressStart = position;
            link->addressLength = end - position;
            // The link is open just for this one emitTextRun call, which gets no link argument.
            // Inside an explicit link this branch is skipped, so a written address there keeps the
            // explicit target.
            mOpenLink = link;
            emitTextRun(position, end - position, nullptr);
            mOpenLink = nullptr;
            position = end;
            continue;
        }
        // run := any character { character not tab, newline, "<" or an address start }
        const U32 start = position++;
        // The first character was taken without a test. An address start inside an open link is
        // refused by the branch above, and testing it here as well would give an empty run and an
        // endless loop.
        while (position < mTextLength && mText[position] != '\t' && mText[position] != '\n' &&
               mText[position] != '<' && !(mAutoDetectLinks && isAddressStart(text, position))) {
            ++position;
        }
        emitTextRun(start, position - start, nullptr);
    }
}

// ---- Tags ---------------------------------------------------------------------------------

namespace {

// arguments := field ">"
bool oneField(const Text& text, GuiMLTextCtrl::TagScan& scan, U32& fieldEnd) {
    // On failure the end stored in scan means nothing; parseTag reads it only after a tag has
    // succeeded.
    fieldEnd = MLTags::scanField(text, scan.args, '>');
    scan.end = fieldEnd + 1;
    return fieldEnd != NoMatch;
}

// arguments := field ":" field ">"
bool twoFields(const Text& text, GuiMLTextCtrl::TagScan& scan, U32& firstEnd, U32& secondEnd) {
    firstEnd = MLTags::scanField(text, scan.args, ':');
    // The second search is skipped when the first fails, so NoMatch + 1 is never used as a start
    // position.
    secondEnd = firstEnd == NoMatch ? NoMatch : MLTags::scanField(text, firstEnd + 1, '>');
    scan.end = secondEnd + 1;
    return secondEnd != NoMatch;
}

// arguments := colour ">"
bool colorField(const Text& text, GuiMLTextCtrl::TagScan& scan, ColorI& color) {
    U32 end = 0;
    return oneField(text, scan, end) && MLTags::readColor(text, scan.args, end, color);
}

// arguments := number ">"
bool numberField(const Text& text, GuiMLTextCtrl::TagScan& scan, S32& value) {
    U32 end = 0;
    if (!oneField(text, scan, end)) {
        return false;
    }
    value = MLTags::readNumber(text, scan.args, end);
    return true;
}

} // namespace

// Keywords are tried in enum order and position moves only on success. A keyword that is the
// beginning of another must therefore come after the longer one in the enum, or it would hide it.
bool GuiMLTextCtrl::parseTag(U32& position) {
    const Text text = markup();
    for (U32 i = 0; i < MLTags::TagCount; ++i) {
        const Tag tag = Tag(i);
        const char* keyword = MLTags::keywordOf(tag);
        // While a link is open its opening keyword is passed over, so links do not nest; the inner
        // tag becomes ordinary text unless another keyword matches.
        if ((tag == Tag::Link && mOpenLink) || !text.matches(position + 1, keyword)) {
            continue;
        }
        // The first keyword that matches decides.
        const U32 args = position + 1 + U32(std::strlen(keyword));
        // The end starts out at the arguments, which is already right for tags without any, such
        // as "b>", whose keyword includes the closing bracket. The other tags move it on.
        TagScan scan{position, args, args};
        if (!applyTag(tag, scan)) {
            return false;
        }
        position = scan.end;
        return true;
    }
    return false;
}

// False makes parseText show the tag as text, so each case has to check its arguments before it
// changes the style or the layout. A case that fails after a change would leave both the effect
// and the visible tag.
bool GuiMLTextCtrl::applyTag(Tag tag, TagScan& scan) {
    const Text text = markup();
    ColorI color;
    S32 number = 0;
    switch (tag) {
    case Tag::Br:
        placePendingRuns();
        finishLine(scan.start);
        mLayout.highlightId = 0;
        return true;
    case Tag::Font:
        return fontTag(scan);
    case Tag::Tag:
        if (!numberField(text, scan, number)) {
            return false;
        }
        addLineAnchor(number);
        return true;
    case Tag::Color:
    case Tag::ShadowColor:
    case Tag::LinkColor:
    case Tag::LinkColorHL:
    case Tag::ModulationColor: {
        if (!colorField(text, scan, color)) {
            return false;
        }
        TextStyle* style = writableStyle();
        // Indexed by the distance from Tag::Color, so this order must follow the enum's order from
        // Color to ModulationColor.
        ColorI* slot[] = {&style->color, &style->shadowColor, &style->linkColor,
                          &style->linkColorHL, &style->modulationColor};
        *slot[U32(tag) - U32(Tag::Color)] = color;
        return true;
    }
    case Tag::Tip: {
        U32 end = 0;
        if (!oneField(text, scan, end)) {
            return false;
        }
        writableStyle()->tooltip =
            StringTable::global()->internN(mText + scan.args, end - scan.args, true);
        return true;
    }
    case Tag::Shadow: {
        U32 first = 0;
        U32 second = 0;
        if (!twoFields(text, scan, first, second)) {
            return false;
        }
        writableStyle()->shadowOffset.set(MLTags::readNumber(text, scan.args, first),
                                          MLTags::readNumber(text, first + 1, second));
        return true;
    }
    case Tag::Bitmap:
        return bitmapTag(scan);
    case Tag::SPush: {
        TextStyle* copy = newRecord<TextStyle>();
        *copy = *mStyle;
        // The assignment also copied the old style's flag and link, so both are set anew. next
        // must name the style just pushed, or spop would go back one level too far.
        copy->used = false;
        copy->next = mStyle;
        mStyle = copy;
        return true;
    }
    case Tag::SPop:
        // The bottom style is never popped; a surplus spop is consumed without effect.
        if (mStyle->next) {
            mStyle = mStyle->next;
        }
        return true;
    case Tag::SBreak:
        placePendingRuns();
        clearFloats(scan.start);
        return true;
    case Tag::JustLeft:
    case Tag::JustRight:
    case Tag::JustCenter:
        placePendingRuns();
        // Runs still pending were written under the old justification and are placed first. The
        // stored value is the distance from JustLeft, so the three enumerators must stay adjacent.
        mLayout.justification = S32(U32(tag) - U32(Tag::JustLeft));
        return true;
    case Tag::Strikethrough:
        writableStyle()->strikethrough = true;
        return true;
    case Tag::Outline:
        writableStyle()->outline = true;
        return true;
    case Tag::Bold:
        return boldTag();
    case Tag::Link:
        return linkTag(scan);
    case Tag::EndLink:
        mOpenLink = nullptr;
        return true;
    case Tag::LMarginPercent:
    case Tag::LMargin:
    case Tag::RMarginPercent:
    case Tag::RMargin:
        return marginTag(tag, scan);
    case Tag::Clip:
        return clipTag(scan);
    case Tag::EndClip:
        placePendingRuns();
        mLayout.clipEdge = 0;
        return true;
    case Tag::Div:
        if (!numberField(text, scan, number)) {
            return false;
        }
        mLayout.highlightId = number;
        return true;
    case Tag::Tab:
        return tabTag(scan);
    case Tag::Count:
        break;
    }
    return false;
}

// "font:" face ":" size ">", size 1-64
bool GuiMLTextCtrl::fontTag(TagScan& scan) {
    const Text text = markup();
    U32 faceEnd = 0;
    U32 sizeEnd = 0;
    if (!twoFields(text, scan, faceEnd, sizeEnd)) {
        return false;
    }
    const S32 size = MLTags::readNumber(text, faceEnd + 1, sizeEnd);
    // A size out of range turns the whole tag into text, while a font that findFont cannot supply
    // is accepted and leaves the current font in place.
    if (size < MinFontSize || size > MaxFontSize) {
        return false;
    }
    if (FontEntry* font = findFont(mText + scan.args, faceEnd - scan.args, size)) {
        writableStyle()->font = font;
    }
    return true;
}

// "b>": the current face's bold variant, when it has none in its name.
bool GuiMLTextCtrl::boldTag() {
    const FontEntry* current = mStyle->font;
    if (std::strstr(current->faceName, " bold")) {
        return true;
    }
    char name[BoldNameBytes];
    const S32 length = std::snprintf(name, sizeof(name), "%s bold", current->faceName);
    // snprintf returns the length the full name would need, so a value that reaches the buffer
    // size means the name was cut off.
    if (length < 0 || U32(length) >= sizeof(name)) {
        return true; // no room for the name: no bold face
    }
    if (FontEntry* bold = findFont(name, U32(length), current->size)) {
        writableStyle()->font = bold;
    }
    return true;
}

// "a:" address ">" | "a:tip " tip ":" address ">"
bool GuiMLTextCtrl::linkTag(TagScan& scan) {
    const Text text = markup();
    U32 tipStart = 0;
    U32 tipEnd = 0;
    U32 addressStart = scan.args;
    U32 addressEnd = 0;
    // In the plain form tipStart and tipEnd both stay 0, which gives a tip length of 0. The tip
    // form looks for its delimiters with findChar, so an empty tip or address is allowed there.
    if (text.matches(scan.args, "tip ")) {
        tipStart = scan.args + 4;
        tipEnd = findChar(text, tipStart, ':');
        if (tipEnd == NoMatch) {
            return false;
        }
        addressStart = tipEnd + 1;
        addressEnd = findChar(text, addressStart, '>');
    } else {
        addressEnd = MLTags::scanFree(text, scan.args, ">");
    }
    if (addressEnd == NoMatch) {
        return false;
    }
    // The record keeps offsets into mText, not copies, so it is meaningful only for the text it
    // was parsed from. It stays open for the runs that follow until the end tag clears mOpenLink.
    LinkRecord* link = newRecord<LinkRecord>();
    link->addressStart = addressStart;
    link->addressLength = addressEnd - addressStart;
    link->tipStart = tipStart;
    link->tipLength = tipEnd - tipStart;
    // The length test stops a shorter address from matching with characters that lie behind its
    // end.
    link->gameLink = link->addressLength >= 8 && text.matches(addressStart, "gamelink");
    mOpenLink = link;
    scan.end = addressEnd + 1;
    return true;
}

// "lmargin:" n ">" | "lmargin%:" p ">" | "rmargin:" n ">" | "rmargin%:" p ">"
bool GuiMLTextCtrl::marginTag(Tag tag, TagScan& scan) {
    S32 value = 0;
    if (!numberField(markup(), scan, value)) {
        return false;
    }
    const S32 width = mBounds.extent.x;
    if (tag == Tag::LMarginPercent || tag == Tag::RMarginPercent) {
        // 25 percent of a control 640 wide gives 160. The product is formed in 64 bits before the
        // division.
        value = clampToS32(S64(value) * width / 100);
    }
    placePendingRuns();
    if (tag == Tag::RMargin || tag == Tag::RMarginPercent) {
        mLayout.rightEdge = value;
        // Keeps the clip edge from lying beyond a right margin that has moved inwards.
        if (mLayout.clipEdge > value) {
            mLayout.clipEdge = value;
        }
        return true;
    }
    const S32 oldMargin = mLayout.leftMargin;
    // The left margin is held inside the control: at width 200 a value of 250 becomes 199.
    mLayout.leftMargin = value >= width ? width - 1 : value;
    // Standing at the old margin means the line is still empty, so the position follows the margin
    // in either direction. Otherwise it is only pushed right: with currentX 90, a new margin of 5
    // leaves it at 90.
    if (mLayout.currentX == oldMargin || mLayout.currentX < mLayout.leftMargin) {
        mLayout.currentX = mLayout.leftMargin;
    }
    return true;
}

// "clip:" n ">"
bool GuiMLTextCtrl::clipTag(TagScan& scan) {
    S32 width = 0;
    if (!numberField(markup(), scan, width)) {
        return false;
    }
    placePendingRuns();
    // Zero means no clipping here and in clipEdge, so it must not reach the sum below, which would
    // clip at the current position.
    if (width == 0) {
        mLayout.clipEdge = 0;
        return true;
    }
    // A sum below 0 counts as beyond the right edge, as an unsigned comparison finds.
    const S64 edge = S64(mLayout.currentX) + width;
    // With currentX 30 and a right edge of 200, a width of 100 clips at 130 and a width of 300 at
    // 200.
    const bool beyond = edge < 0 || edge > S64(U32(mLayout.rightEdge));
    mLayout.clipEdge = beyond ? mLayout.rightEdge : S32(edge);
    return true;
}

// "tab:" x { "," x } ">"; the list ends at the first empty entry
bool GuiMLTextCtrl::tabTag(TagScan& scan) {
    const Text text = markup();
    U32 end = 0;
    if (!oneField(text, scan, end)) {
        return false;
    }
    // Counts one entry more than the commas before the first doubled one: "10,20,,40" gives 2, and
    // the loop below then reads just 10 and 20.
    U32 count = 1;
    for (U32 at = scan.args; at < end; ++at) {
        if (text.at(at) == ',') {
            if (text.at(at + 1) == ',') {
                break;
            }
            ++count;
        }
    }
    // mLayout keeps a bare pointer to this array, so it comes from the layout's chunks and not
    // from the stack.
    S32* stops = static_cast<S32*>(mLayoutChunks.allocate(count * sizeof(S32)));
    U32 fieldStart = scan.args;
    for (U32 i = 0; i < count; ++i) {
        const char* comma =
            static_cast<const char*>(std::memchr(mText + fieldStart, ',', end - fieldStart));
        const U32 fieldEnd = comma ? U32(comma - mText) : end;
        stops[i] = MLTags::readNumber(text, fieldStart, fieldEnd);
        fieldStart = fieldEnd + 1;
    }
    // tabIndex is not reset, so the new list is entered at the number of tabs already counted.
    mLayout.tabStops = stops;
    mLayout.tabStopCount = count;
    return true;
}

void GuiMLTextCtrl::addLineAnchor(S32 id) {
    for (const LineAnchor* anchor = mAnchors; anchor; anchor = anchor->next) {
        if (anchor->id == id) {
            Con::logWarning("GuiMLTextCtrl - can't add duplicate line tags!");
            return;
        }
    }
    LineAnchor* anchor = newRecord<LineAnchor>();
    anchor->id = id;
    // A negative spacing is added back: at -3 the anchor lies 3 below currentY. The first anchor
    // with an id wins, and later ones are dropped with the warning.
    anchor->y = mLayout.currentY + (mLineSpacing < 0 ? -mLineSpacing : 0);
    anchor->next = mAnchors;
    mAnchors = anchor;
}

// "bitmap" (":" | "k:") name [":" inlined [":" align [":" offset]]] [":width=" w]
// [":height=" h] ">"
bool GuiMLTextCtrl::bitmapTag(TagScan& scan) {
    const Text text = markup();
    U32 at = scan.args;
    bool clearFloats = false;
    if (text.at(at) == ':') {
        at += 1;
    } else if (text.matches(at, "k:")) {
        clearFloats = true;
        at += 2;
    } else {
        return false;
    }
    const U32 nameStart = at;
    at = MLTags::scanFree(text, at, ":>");
    if (at == NoMatch) {
        return false;
    }
    const U32 nameEnd = at;
    BitmapEntry options;
    auto optionFollows = [&] {
        // A "w" or "h" after the colon begins the size options and ends the positional ones, so
        // any of these three may be left out from the right.
        return text.at(at) == ':' && text.at(at + 1) != 'w' && text.at(at + 1) != 'h';
    };
    const char* const aligns[] = {"top", "middle", "bottom"};
    for (U32 option = 0; option < 3 && optionFollows(); ++option) {
        // From here on, at stands on the delimiter that ended the previous field, and the next
        // field starts one after it.
        const U32 start = at + 1;
        at = scanOption(text, start);
        if (at == NoMatch) {
            return false;
        }
        if (option == 0) {
            options.inlined = (at - start == 4 && text.matches(start, "true")) ||
                              MLTags::readNumber(text, start, at) != 0;
        } else if (option == 1) {
            // Only the beginning of the field is compared, and the index of the word found, 0 to
            // 2, is the stored alignment. An unknown word makes the tag text.
            const char* const* found = std::find_if(
                aligns, aligns + 3, [&](const char* word) { return text.matches(start, word); });
            if (found == aligns + 3) {
                return false;
            }
            options.verticalAlign = S32(found - aligns);
        } else {
            options.verticalOffset = MLTags::readNumber(text, start, at);
        }
    }
    struct Size {
        char letter;
        const char* prefix;
        S32* value;
    };
    // The order is fixed. With height written before width, the width is left over and the test
    // for ">" below rejects the tag.
    const Size sizes[] = {{'w', "width=", &options.width}, {'h', "height=", &options.height}};
    for (const Size& size : sizes) {
        if (text.at(at) != ':' || text.at(at + 1) != size.letter) {
            continue;
        }
        const U32 start = at + 1;
        at = scanOption(text, start);
        if (at == NoMatch) {
            return false;
        }
        const U32 prefixLength = U32(std::strlen(size.prefix));
        // A field with the right letter but another prefix, or with nothing after the equals sign,
        // is skipped and keeps the default size.
        if (at - start > prefixLength && text.matches(start, size.prefix)) {
            *size.value = MLTags::readNumber(text, start + prefixLength, at);
        }
    }
    if (text.at(at) != '>') {
        return false;
    }
    // The whole tag has been accepted by now; nothing before this point has touched the layout, so
    // each earlier return can leave the tag as text.
    scan.end = at + 1;
    placePendingRuns();
    // The options go into the entry just before it is placed. A bitmap that is not found still
    // consumes the tag and shows nothing.
    if (BitmapEntry* entry = findBitmap(mText + nameStart, nameEnd - nameStart)) {
        entry->inlined = options.inlined;
        entry->verticalAlign = options.verticalAlign;
        entry->verticalOffset = options.verticalOffset;
        entry->width = options.width;
        entry->height = options.height;
        placeBitmap(entry, scan.start, clearFloats);
    }
    return true;
}

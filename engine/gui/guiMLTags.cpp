// The tag list, the argument scans, numbers, colours and the tag stripper.
#include "gui/guiMLTags.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

#include <cstring>

namespace MLTags {

namespace {

// Recognises mark-up tags in a text of known length and removes them. A table built from the
// shared tag list gives each keyword a form, and the form decides which scan must succeed after
// the keyword. The stripper walks the text, asks at each "<" where a tag ends, and either jumps
// there or keeps the "<" as an ordinary character. The scans report failure as NoMatch, which
// callers must test before adding to a position.
enum class Form : U8 { Exact, Field, Color, Two, ToClose, None };

struct TagForm {
    const char* keyword;
    U32 keywordLength;
    Form form;
};

constexpr U32 lengthOf(const char* text) {
    U32 n = 0;
    while (text[n] != '\0') {
        ++n;
    }
    return n;
}

// Built from the same list as the Tag enumeration, so Tags[U32(tag)] is that tag's entry.
const TagForm Tags[] = {
#define ML_TAG_FORM(name, keyword, form) {keyword, lengthOf(keyword), Form::form},
    ML_TAG_LIST(ML_TAG_FORM)
#undef ML_TAG_FORM
};
static_assert(sizeof(Tags) / sizeof(Tags[0]) == TagCount, "one form per tag");

char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The value of a colour digit: letters run on past F, as the language reads them.
S32 digitValue(char c) {
    // "G" gives 16 and "Z" gives 35; such letters are accepted, not refused.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 10;
    }
    return -1;
}

// The end of a tag of the form after its keyword at start, or NoMatch.
U32 formEnd(const Text& text, U32 start, Form form) {
    switch (form) {
    case Form::Exact:
        return start;
    case Form::Field: {
        const U32 end = scanField(text, start, '>');
        return end == NoMatch ? NoMatch : end + 1;
    }
    case Form::Color: {
        const U32 end = scanField(text, start, '>');
        ColorI ignored;
        // The colour is parsed just for its verdict, which depends on the length of the field, not
        // on its characters.
        return end != NoMatch && readColor(text, start, end, ignored) ? end + 1 : NoMatch;
    }
    case Form::Two: {
        const U32 first = scanField(text, start, ':');
        // For "font:Arial:14>" the first scan stops at the colon after "Arial" and the second
        // starts behind it. Both fields must be non-empty.
        const U32 second = first == NoMatch ? NoMatch : scanField(text, first + 1, '>');
        return second == NoMatch ? NoMatch : second + 1;
    }
    case Form::ToClose: {
        const U32 end = scanFree(text, start, ">");
        return end == NoMatch ? NoMatch : end + 1;
    }
    case Form::None:
        break;
    }
    return NoMatch;
}

} // namespace

const char* keywordOf(Tag tag) {
    return Tags[U32(tag)].keyword;
}

bool Text::matches(U32 position, const char* keyword) const {
    for (U32 i = 0; keyword[i] != '\0'; ++i) {
        // The bound is tested before the character is read, so a keyword cut off by the end of the
        // text does not match.
        if (position + i >= length || lowered(chars[position + i]) != lowered(keyword[i])) {
            return false;
        }
    }
    return true;
}

U32 scanField(const Text& text, U32 start, char delimiter) {
    U32 at = start;
    // No explicit bound is needed: at() yields NUL past the end, and NUL stops the loop.
    for (char c = text.at(at); c != delimiter && c != '\0' && c != '\n' && c != ':' && c != '>';
         c = text.at(at)) {
        ++at;
    }
    return text.at(at) == delimiter && at > start ? at : NoMatch;
}

U32 scanFree(const Text& text, U32 start, const char* set) {
    U32 at = start;
    while (at < text.length && std::strchr(set, text.chars[at]) == nullptr) {
        ++at;
    }
    // strchr finds the terminator too: a NUL byte is not part of any set.
    const bool stopped = at < text.length && text.chars[at] != '\0';
    return stopped && at > start ? at : NoMatch;
}

S32 readNumber(const Text& text, U32 start, U32 end) {
    U32 at = start;
    bool negative = false;
    if (at < end && (text.at(at) == '-' || text.at(at) == '+')) {
        negative = text.at(at) == '-';
        ++at;
    }
    S64 value = 0;
    for (; at < end && text.at(at) >= '0' && text.at(at) <= '9'; ++at) {
        value = value * 10 + (text.at(at) - '0');
        // Capping after each digit keeps the S64 from overflowing. The cap is one above S32_MAX so
        // that a negative number can reach the lowest S32: "-9999999999" reads -2147483648,
        // without the sign 2147483647.
        if (value > S64(S32_MAX) + 1) {
            value = S64(S32_MAX) + 1;
        }
    }
    value = negative ? -value : value;
    return value > S32_MAX ? S32_MAX : S32(value);
}

bool readColor(const Text& text, U32 start, U32 end, ColorI& color) {
    const U32 count = end - start;
    if (end < start || (count != 6 && count != 8)) {
        return false;
    }
    // Six characters leave alpha at 255: "FF8000" gives 255, 128, 0, 255.
    U8 bytes[4] = {0, 0, 0, 255};
    for (U32 i = 0; i < count / 2; ++i) {
        const S32 high = digitValue(text.at(start + 2 * i));
        const S32 low = digitValue(text.at(start + 2 * i + 1));
        // The cut to a byte wraps: "G0" is 16 x 16 + 0 = 256 and becomes 0.
        bytes[i] = U8(high * 16 + low);
    }
    color = ColorI(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

U32 strippedTagEnd(const Text& text, U32 position) {
    const U32 start = position + 1;
    for (U32 i = 0; i < TagCount; ++i) {
        const TagForm& tag = Tags[i];
        if (!text.matches(start, tag.keyword)) {
            continue;
        }
        // No two keywords match at one place: the first match decides.
        const U32 after = start + tag.keywordLength;
        if (Tag(i) == Tag::Bitmap) {
            // "bitmap:" and its content; the "k" form stays.
            return text.at(after) == ':' ? formEnd(text, after + 1, Form::ToClose) : NoMatch;
        }
        return formEnd(text, after, tag.form);
    }
    return NoMatch;
}

U32 stripInto(const Text& text, bool removeNewlines, char* out) {
    U32 written = 0;
    U32 at = 0;
    while (at < text.length) {
        const char c = text.chars[at];
        if (c == '<') {
            const U32 end = strippedTagEnd(text, at);
            if (end != NoMatch) {
                at = end;
                continue;
            }
        }
        ++at;
        // Newlines follow the flag alone. The cast to U8 keeps bytes from 128 up, which would be
        // negative where char is signed, from being dropped as control characters.
        if (c == '\n' ? removeNewlines : U8(c) < 32) {
            continue;
        }
        out[written++] = c;
    }
    out[written] = '\0';
    return written;
}

} // namespace MLTags

const char* stripMarkupTags(const char* text, bool removeNewlines) {
    if (!text) {
        return nullptr;
    }
    const U32 length = U32(std::strlen(text));
    // Stripping never lengthens the text, so its length plus the terminator is enough.
    char* out = Con::allocReturnString(length + 1);
    MLTags::stripInto(MLTags::Text{text, length}, removeNewlines, out);
    return out;
}

ConsoleFunction(StripMLControlChars, const char*, 2, 3, "(text [, removeNewlines])") {
    // Newlines are removed when the second argument is omitted.
    return stripMarkupTags(argv[1], argc < 3 || stringToBool(argv[2]));
}

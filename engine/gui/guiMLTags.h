// The mark-up tag language: the list of tags in the order they are tried, the two rules that
// scan their arguments, numbers and colours, and the tag stripper. Mark-up comes from other
// users, so every scan is bounded by the text's length and a tag that does not match its
// form exactly is ordinary text.
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

// Each tag with its keyword, as compared (case-insensitively) after the "<", in recognition
// order, and the form the stripper removes:
//   Exact:   the keyword is the whole tag (it ends with ">");
//   Field:   one non-empty field up to ">";
//   Color:   six or eight characters up to ">";
//   Two:     a field up to ":", then one up to ">";
//   ToClose: any non-empty text up to the first ">".
#define ML_TAG_LIST(X)                                                                      \
    X(Br, "br>", Exact)                                                                     \
    X(Font, "font:", Two)                                                                   \
    X(Tag, "tag:", Field)                                                                   \
    X(Color, "color:", Color)                                                               \
    X(ShadowColor, "shadowcolor:", Color)                                                   \
    X(LinkColor, "linkcolor:", Color)                                                       \
    X(LinkColorHL, "linkcolorhl:", Color)                                                   \
    X(ModulationColor, "modulationColor:", Color)                                           \
    X(Tip, "tip:", Field)                                                                   \
    X(Shadow, "shadow:", Two)                                                               \
    X(Bitmap, "bitmap", None)                                                               \
    X(SPush, "spush>", Exact)                                                               \
    X(SPop, "spop>", Exact)                                                                 \
    X(SBreak, "sbreak>", Exact)                                                             \
    X(JustLeft, "just:left>", Exact)                                                        \
    X(JustRight, "just:right>", Exact)                                                      \
    X(JustCenter, "just:center>", Exact)                                                    \
    X(Strikethrough, "strikethrough>", Exact)                                               \
    X(Outline, "outline>", Exact)                                                           \
    X(Bold, "b>", Exact)                                                                    \
    X(Link, "a:", ToClose)                                                                  \
    X(EndLink, "/a>", Exact)                                                                \
    X(LMarginPercent, "lmargin%:", Field)                                                   \
    X(LMargin, "lmargin:", Field)                                                           \
    X(RMarginPercent, "rmargin%:", Field)                                                   \
    X(RMargin, "rmargin:", Field)                                                           \
    X(Clip, "clip:", Field)                                                                 \
    X(EndClip, "/clip>", Exact)                                                             \
    X(Div, "div:", Field)                                                                   \
    X(Tab, "tab:", Field)

namespace MLTags {

enum class Tag : U32 {
#define ML_TAG_ENUM(name, keyword, form) name,
    ML_TAG_LIST(ML_TAG_ENUM)
#undef ML_TAG_ENUM
        Count
};
constexpr U32 TagCount = U32(Tag::Count);
static_assert(TagCount == 30, "the language has 30 tags");

const char* keywordOf(Tag tag);

// Returned by the scans when the field is not valid.
constexpr U32 NoMatch = 0xFFFFFFFFu;

// A text of explicit length; positions at or past the end read as NUL.
struct Text {
    const char* chars;
    U32 length;

    char at(U32 position) const { return position < length ? chars[position] : '\0'; }
    // The keyword's characters at the position, compared without regard to case.
    bool matches(U32 position, const char* keyword) const;
};

// Advances while the character is none of delimiter, NUL, newline, ":" or ">"; the end of
// the field when it stops on the delimiter after at least one character, else NoMatch.
U32 scanField(const Text& text, U32 start, char delimiter);
// Advances to a character of the set or the text's end; the position of that character when
// one was found after at least one other, else NoMatch.
U32 scanFree(const Text& text, U32 start, const char* set);
// Decimal with an optional sign over start..end; no digits read 0; saturates at the S32
// limits.
S32 readNumber(const Text& text, U32 start, U32 end);
// "RRGGBB" or "RRGGBBAA" over start..end, each pair high x 16 + low cut to a byte; digits
// 0-9 and letters count 0-35, other characters -1. False for another length.
bool readColor(const Text& text, U32 start, U32 end, ColorI& color);

// The tag the stripper removes at a "<" (position of the "<"): the position after it, or
// NoMatch.
U32 strippedTagEnd(const Text& text, U32 position);
// Writes the text without its tags, without tabs and other control characters, and without
// newlines when asked, into out (at least length + 1 bytes, NUL-terminated); the length
// written.
U32 stripInto(const Text& text, bool removeNewlines, char* out);

} // namespace MLTags

// The text without mark-up in a script return buffer; null for a null text.
const char* stripMarkupTags(const char* text, bool removeNewlines);

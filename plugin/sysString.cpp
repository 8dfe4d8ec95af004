// Conversions between narrow UTF-8 text and wide system strings.
#include "sysString.h"

#include <new>
#include <vector>

namespace {

// Converts text between UTF-8 and UTF-16 one code point at a time. allocSysString loops over
// decodeUtf8 and splits large code points into surrogate pairs; sysStringToNarrow joins pairs
// again and passes each code point to appendUtf8. Malformed input does not stop a conversion: it
// turns into Replacement and the loop goes on. The caller owns what allocSysString returns until
// it hands it on or calls freeSysString.
constexpr char32_t Replacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[at]; advances at past it.
char32_t decodeUtf8(const unsigned char* text, U32 length, U32& at) {
    // The lead is consumed before any check, so each call moves on by at least one byte and the
    // caller's loop ends on malformed text too.
    const unsigned char lead = text[at++];
    if (lead < 0x80) {
        return lead;
    }
    U32 extra = 0;
    char32_t code = 0;
    // The smallest code that needs this many bytes. Overlong forms fall below it: C0 80 decodes to
    // 0, under 0x80, and gives Replacement.
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        return Replacement;
    }
    for (U32 i = 0; i < extra; ++i) {
        // The offending byte stays unread and becomes the next lead: E2 41 gives U+FFFD, then 'A'.
        if (at >= length || (text[at] & 0xC0) != 0x80) {
            return Replacement;
        }
        code = (code << 6) | (text[at++] & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return (code < minimum || code > 0x10FFFF || surrogate) ? Replacement : code;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

SysChar* allocSysString(const char* text, U32 length) {
    std::vector<SysChar> wide;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (U32 at = 0; text && at < length;) {
        const char32_t code = decodeUtf8(bytes, length, at);
        if (code >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its top bits 0x3D give D83D, its low ten bits 0x200
            // give DE00.
            wide.push_back(static_cast<SysChar>(0xD800 + ((code - 0x10000) >> 10)));
            wide.push_back(static_cast<SysChar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            wide.push_back(static_cast<SysChar>(code));
        }
    }
    // One more unit for the terminator, so null or empty text gives an empty string; null is left
    // to mean out of memory.
    SysChar* result = new (std::nothrow) SysChar[wide.size() + 1];
    if (!result) {
        return nullptr;
    }
    for (size_t i = 0; i < wide.size(); ++i) {
        result[i] = wide[i];
    }
    result[wide.size()] = 0;
    return result;
}

void freeSysString(SysChar* text) {
    delete[] text;
}

std::string sysStringToNarrow(const SysChar* text) {
    std::string out;
    for (size_t i = 0; text && text[i]; ++i) {
        const char32_t unit = text[i];
        // Reading text[i + 1] stays in bounds because text[i] is not the terminator.
        if (unit >= 0xD800 && unit <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, Replacement);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// Windows-1252 conversions: the code page's table of its 0x80..0x9F row, a strict UTF-8
// decoder and the wide-text conversion.
#include "platform/textEncoding.h"

#include "platform/platformMemory.h"

#include <cstring>

namespace {

// The characters Windows-1252 places at 0x80..0x9F; 0xA0..0xFF are U+00A0..U+00FF.
struct HighRowChar {
    U32 codePoint;
    U8 byte;
};
const HighRowChar HighRow[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

struct DecodedChar {
    U32 codePoint;
    U32 length; // 0 when the bytes are not a well-formed sequence
};

// Bytes of the sequence a lead byte opens; 0 for continuation bytes and bytes never used.
U32 sequenceLength(U8 lead) {
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

bool isScalarValue(U32 codePoint, U32 length) {
    const U32 shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint >= shortest[length] && codePoint <= 0x10FFFF && !surrogate;
}

// The multi-byte sequence at text. Stops at the first byte that is not a continuation
// (the terminating NUL among them), so it never reads past the text.
DecodedChar decodeUtf8(const U8* text) {
    U32 length = sequenceLength(text[0]);
    if (length == 0) {
        return {0, 0};
    }
    U32 codePoint = text[0] & (0x7Fu >> length);
    for (U32 i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80) {
            return {0, 0};
        }
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    return isScalarValue(codePoint, length) ? DecodedChar{codePoint, length} : DecodedChar{0, 0};
}

bool isSurrogatePair(const U16* units, U32 index, U32 count) {
    return index + 1 < count && units[index] >= 0xD800 && units[index] <= 0xDBFF &&
           units[index + 1] >= 0xDC00 && units[index + 1] <= 0xDFFF;
}

char wideUnitToWindows1252(U16 unit) {
    if (unit < 0x80) {
        return static_cast<char>(unit);
    }
    U8 byte = unicodeToWindows1252(unit);
    return byte ? static_cast<char>(byte) : '?';
}

} // namespace

U8 unicodeToWindows1252(U32 codePoint) {
    if (codePoint >= 0xA0 && codePoint <= 0xFF) {
        return static_cast<U8>(codePoint);
    }
    for (const HighRowChar& c : HighRow) {
        if (c.codePoint == codePoint) {
            return c.byte;
        }
    }
    return 0;
}

U32 windows1252ToUnicode(U8 byte) {
    if (byte < 0x80 || byte >= 0xA0) {
        return byte;
    }
    for (const HighRowChar& c : HighRow) {
        if (c.byte == byte) {
            return c.codePoint;
        }
    }
    return '?';
}

bool utf8ToWindows1252InPlace(char* text) {
    if (!text) {
        return true;
    }
    // Every sequence shrinks to one byte, so writing never overtakes reading.
    const U8* read = reinterpret_cast<const U8*>(text);
    char* write = text;
    bool clean = true;
    while (*read) {
        if (*read < 0x80) {
            *write++ = static_cast<char>(*read++);
            continue;
        }
        DecodedChar decoded = decodeUtf8(read);
        U8 byte = decoded.length ? unicodeToWindows1252(decoded.codePoint) : 0;
        if (byte == 0) {
            byte = '@';
            clean = false;
        }
        *write++ = static_cast<char>(byte);
        read += decoded.length ? decoded.length : 1;
    }
    *write = '\0';
    return clean;
}

char* bstrToAnsi(const U16* wideText) {
    if (!wideText) {
        return nullptr;
    }
    U32 sizeBytes = 0;
    std::memcpy(&sizeBytes, reinterpret_cast<const U8*>(wideText) - sizeof(sizeBytes),
                sizeof(sizeBytes));
    U32 unitCount = sizeBytes / sizeof(U16);
    char* text = static_cast<char*>(ENV_ALLOC(std::size_t(unitCount) + 1));
    U32 length = 0;
    for (U32 i = 0; i < unitCount; ++i) {
        if (isSurrogatePair(wideText, i, unitCount)) {
            // A character beyond U+FFFF: the code page has none.
            text[length++] = '?';
            ++i;
            continue;
        }
        text[length++] = wideUnitToWindows1252(wideText[i]);
    }
    text[length] = '\0';
    return text;
}

// The script text functions for the web and for UTF-8: URL encoding and decoding,
// absolute addresses, and conversion between UTF-8 and single-byte text.
#include "console/stringFunctions.h"

#include "console/consoleFunctions.h"
#include "console/scriptEscapes.h"
#include "platform/platformString.h"

namespace {

// ---- URL encoding -------------------------------------------------------------------------

struct UrlEncodeTable {
    bool encoded[256];
    UrlEncodeTable() {
        const char* reserved = "\"#$%&+,:;<=>?@[\\]^`{|}";
        for (U32 c = 0; c < 256; ++c) {
            encoded[c] = c <= 32 || c >= 128 || stringFindChar(reserved, char(c)) != nullptr;
        }
    }
};

bool needsEncoding(char c) {
    static const UrlEncodeTable table;
    return table.encoded[U8(c)];
}

void writeEscape(char* out, char c) {
    static const char hexDigits[] = "0123456789ABCDEF";
    out[0] = '%';
    out[1] = hexDigits[U8(c) >> 4];
    out[2] = hexDigits[U8(c) & 15];
}

// Drops a "%" or "%" and one digit left dangling at the end of a cut encoding ("%" itself
// is always encoded, so every "%" starts an escape).
U32 lengthWithoutPartialEscape(const char* encoded, U32 length) {
    if (length >= 1 && encoded[length - 1] == '%') {
        return length - 1;
    }
    if (length >= 2 && encoded[length - 2] == '%') {
        return length - 2;
    }
    return length;
}

// ---- Schemes ------------------------------------------------------------------------------

// Both forms of each accepted scheme: complete, and with one slash only.
struct Scheme {
    const char* complete;
    const char* oneSlash;
};
const Scheme Schemes[] = {{"http://", "http:/"}, {"https://", "https:/"}};
constexpr U32 LongestSchemeLength = 8;

bool startsWithNoCase(const char* text, const char* prefix) {
    return stringCompareNoCaseN(text, prefix, stringLength(prefix)) == 0;
}

bool isAbsoluteUrl(const char* text) {
    if (text[0] == '/') {
        return true;
    }
    for (const Scheme& scheme : Schemes) {
        if (startsWithNoCase(text, scheme.oneSlash)) {
            return true;
        }
    }
    return false;
}

// The room httpifyInto needs for text, its NUL included.
U64 httpifiedSize(const char* text) {
    return U64(stringLength(text)) + LongestSchemeLength + 1;
}

// The text with a complete scheme: unchanged when it has one, with the missing slash
// when it has one slash only, else with "http://" in front ("http:/" before a "/").
void httpifyInto(char* out, U32 size, const char* text) {
    for (const Scheme& scheme : Schemes) {
        if (startsWithNoCase(text, scheme.complete)) {
            stringConcat(out, size, text, static_cast<const char*>(nullptr));
            return;
        }
    }
    for (const Scheme& scheme : Schemes) {
        if (startsWithNoCase(text, scheme.oneSlash)) {
            S32 schemeLength = S32(stringLength(scheme.oneSlash));
            formatBuffer(out, size, "%.*s/%s", schemeLength, text, text + schemeLength);
            return;
        }
    }
    stringConcat(out, size, text[0] == '/' ? "http:/" : "http://", text,
                 static_cast<const char*>(nullptr));
}

// ---- UTF-8 --------------------------------------------------------------------------------

bool isContinuation(U8 c) {
    return c >= 0x80 && c <= 0xBF;
}

bool continuationsFollow(const U8* at, U32 count) {
    for (U32 i = 1; i <= count; ++i) {
        if (!isContinuation(at[i])) {
            return false;
        }
    }
    return true;
}

// Decodes the sequence at at into one byte; returns its length, or 0 when none fits.
// Characters that one byte cannot hold (beyond U+00FF) become a space.
U32 decodeUtf8Sequence(const U8* at, char* byte) {
    if (at[0] >= 0xF0 && at[0] <= 0xF4 && continuationsFollow(at, 3)) {
        *byte = ' ';
        return 4;
    }
    if (at[0] >= 0xE0 && at[0] <= 0xEF && continuationsFollow(at, 2)) {
        *byte = ' ';
        return 3;
    }
    if (at[0] >= 0xC2 && at[0] <= 0xDF && continuationsFollow(at, 1)) {
        U32 codePoint = (U32(at[0] & 0x1F) << 6) | (at[1] & 0x3F);
        *byte = codePoint <= 0xFF ? char(codePoint) : ' ';
        return 2;
    }
    if (at[0] < 0x80) {
        *byte = char(at[0]);
        return 1;
    }
    return 0;
}

} // namespace

U32 urlEncodedLength(const char* text) {
    U32 length = 0;
    for (const char* c = text; *c; ++c) {
        length += needsEncoding(*c) ? 3 : 1;
    }
    return length;
}

U32 urlEncodeInto(char* buffer, const char* text, U32 size) {
    if (!buffer) {
        return urlEncodedLength(text) + 1;
    }
    U32 written = 0;
    for (const char* c = text; *c; ++c) {
        U32 width = needsEncoding(*c) ? 3 : 1;
        if (U64(written) + width + 1 > size) {
            break;
        }
        if (width == 3) {
            writeEscape(buffer + written, *c);
        } else {
            buffer[written] = *c;
        }
        written += width;
    }
    if (size > 0) {
        buffer[written] = '\0';
    }
    return written;
}

// ---- Script functions ---------------------------------------------------------------------

// A negative maximum reads as 0.
ConsoleFunction(urlEncode, const char*, 2, 3, "") {
    U64 size = U64(stringLength(argv[1])) * 3 + 1;
    char* result = allocResultText(size, "urlEncode");
    if (!result) {
        return "";
    }
    U32 length = urlEncodeInto(result, argv[1], U32(size));
    S32 maximum = argc > 2 ? stringToInt(argv[2]) : S32(length);
    if (maximum < 0) {
        maximum = 0;
    }
    if (U32(maximum) < length) {
        result[lengthWithoutPartialEscape(result, U32(maximum))] = '\0';
    }
    return result;
}

ConsoleFunction(urlDecode, const char*, 2, 2, "") {
    char* result = allocResultText(U64(stringLength(argv[1])) + 1, "urlDecode");
    if (!result) {
        return "";
    }
    char* out = result;
    for (const char* c = argv[1]; *c; ++c) {
        S32 high = c[0] == '%' ? hexDigitValue(c[1]) : -1;
        S32 low = high >= 0 ? hexDigitValue(c[2]) : -1;
        if (low >= 0) {
            *out++ = char(high * 16 + low);
            c += 2;
        } else {
            *out++ = *c == '+' ? ' ' : *c;
        }
    }
    *out = '\0';
    return result;
}

ConsoleFunction(isAbsoluteURL, bool, 2, 2, "") {
    return isAbsoluteUrl(argv[1]);
}

ConsoleFunction(httpify, const char*, 2, 2, "") {
    U64 size = httpifiedSize(argv[1]);
    char* result = allocResultText(size, "httpify");
    if (!result) {
        return "";
    }
    httpifyInto(result, U32(size), argv[1]);
    return result;
}

// The relative part goes after the base and one "/": no path resolution is done.
ConsoleFunction(absoluteURL, const char*, 3, 3, "") {
    if (isAbsoluteUrl(argv[2])) {
        return argv[2];
    }
    U64 baseSize = httpifiedSize(argv[1]);
    char* result = allocResultText(baseSize + 1 + stringLength(argv[2]), "absoluteURL");
    if (!result) {
        return "";
    }
    httpifyInto(result, U32(baseSize), argv[1]);
    U32 length = stringLength(result);
    if (length == 0 || result[length - 1] != '/') {
        result[length++] = '/';
    }
    stringCopy(result + length, argv[2]);
    return result;
}

ConsoleFunction(utf8Encode, const char*, 2, 2, "") {
    char* result = allocResultText(U64(stringLength(argv[1])) * 2 + 1, "utf8Encode");
    if (!result) {
        return "";
    }
    char* out = result;
    for (const U8* c = reinterpret_cast<const U8*>(argv[1]); *c; ++c) {
        if (*c < 0x80) {
            *out++ = char(*c);
        } else {
            *out++ = char(0xC0 | (*c >> 6));
            *out++ = char(0x80 | (*c & 0x3F));
        }
    }
    *out = '\0';
    return result;
}

// Text that is not UTF-8 at some position gives the empty text.
ConsoleFunction(utf8Decode, const char*, 2, 2, "") {
    char* result = allocResultText(U64(stringLength(argv[1])) + 1, "utf8Decode");
    if (!result) {
        return "";
    }
    char* out = result;
    for (const U8* at = reinterpret_cast<const U8*>(argv[1]); *at;) {
        U32 span = decodeUtf8Sequence(at, out);
        if (span == 0) {
            return "";
        }
        ++out;
        at += span;
    }
    *out = '\0';
    return result;
}

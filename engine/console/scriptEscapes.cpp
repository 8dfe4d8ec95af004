// Decoding and encoding of the escape sequences of script string literals.
#include "console/scriptEscapes.h"

#include "core/log.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

S32 hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

namespace {

// The longest escape one byte encodes to: "\xHH".
constexpr S64 MaxEscapeLength = 4;

bool decodeColour(char code, U8* byte) {
    if (code >= '0' && code <= '9') {
        *byte = ColourEscapeBytes[code - '0'];
        return true;
    }
    switch (code) {
    case 'r':
        *byte = ColourResetByte;
        return true;
    case 'p':
        *byte = ColourPushByte;
        return true;
    case 'o':
        *byte = ColourPopByte;
        return true;
    default:
        return false;
    }
}

// Decodes the escape whose backslash is escape[0] into *byte. Returns the count of
// characters it spans, or 0 when it is invalid.
U32 decodeEscape(const char* escape, U8* byte) {
    switch (escape[1]) {
    case '\0':
        return 0;
    case 'n':
        *byte = '\n';
        return 2;
    case 'r':
        *byte = '\r';
        return 2;
    case 't':
        *byte = '\t';
        return 2;
    case 'x': {
        S32 high = hexDigitValue(escape[2]);
        S32 low = high < 0 ? -1 : hexDigitValue(escape[3]);
        if (low < 0) {
            return 0;
        }
        *byte = static_cast<U8>(high * 16 + low);
        return 4;
    }
    case 'c':
        return decodeColour(escape[2], byte) ? 3 : 0;
    default:
        *byte = static_cast<U8>(escape[1]);
        return 2;
    }
}

// The letter after the backslash for bytes with a one-letter escape, else 0.
char escapeLetter(U8 c) {
    switch (c) {
    case '"':
        return '"';
    case '\'':
        return '\'';
    case '\\':
        return '\\';
    case '\r':
        return 'r';
    case '\n':
        return 'n';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

// The code after "\c" for a colour byte, else 0.
char colourCode(U8 c) {
    switch (c) {
    case ColourResetByte:
        return 'r';
    case ColourPushByte:
        return 'p';
    case ColourPopByte:
        return 'o';
    default:
        break;
    }
    for (U32 i = 0; i < sizeof(ColourEscapeBytes); ++i) {
        if (ColourEscapeBytes[i] == c) {
            return static_cast<char>('0' + i);
        }
    }
    return 0;
}

// Writes the escaped form of c at out; returns its length (1 to MaxEscapeLength).
U32 encodeByte(U8 c, char* out) {
    static const char hexDigits[] = "0123456789ABCDEF";
    if (char letter = escapeLetter(c)) {
        out[0] = '\\';
        out[1] = letter;
        return 2;
    }
    if (char code = colourCode(c)) {
        out[0] = '\\';
        out[1] = 'c';
        out[2] = code;
        return 3;
    }
    if (c >= 32) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    out[0] = '\\';
    out[1] = 'x';
    out[2] = hexDigits[c >> 4];
    out[3] = hexDigits[c & 15];
    return 4;
}

} // namespace

bool collapseEscapeInPlace(char* text) {
    U32 read = 0;
    U32 write = 0;
    while (text[read]) {
        if (text[read] != '\\') {
            text[write++] = text[read++];
            continue;
        }
        U8 byte = 0;
        U32 span = decodeEscape(text + read, &byte);
        if (span == 0) {
            memoryMove(text + write, text + read, stringLength(text + read) + 1);
            return false;
        }
        // A leading byte 1 would mark the text as a tagged string.
        if (write == 0 && byte == ColourEscapeBytes[0] && text[read + 1] == 'c') {
            text[write++] = static_cast<char>(ColourEscapeBytes[1]);
        }
        text[write++] = static_cast<char>(byte);
        read += span;
    }
    text[write] = '\0';
    return true;
}

void expandEscape(char* destination, const char* source, S32 sizeBytes) {
    S64 size = sizeBytes < 0 ? S64(stringLength(source)) * MaxEscapeLength + 1 : sizeBytes;
    if (size == 0) {
        return;
    }
    // Room for the longest escape and the NUL is checked before every byte.
    S64 lastStart = size - 1 - MaxEscapeLength;
    S64 position = 0;
    const char* rest = source;
    for (; *rest && position <= lastStart; ++rest) {
        position += encodeByte(static_cast<U8>(*rest), destination + position);
    }
    destination[position] = '\0';
    if (*rest) {
        Con::logError("Buffer overflow in expandEscape(). String truncated. Lost chars = [%s]",
                      rest);
    }
}

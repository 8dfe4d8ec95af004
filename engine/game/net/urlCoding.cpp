// URL coding of request parameters.
#include "game/net/urlCoding.h"

#include "console/scriptEscapes.h"
#include "console/stringFunctions.h"

#include <vector>

// Escapes and unescapes the texts of request parameters. urlEncoded calls urlEncodeInto twice,
// first without a buffer to learn the size and then to fill one; appendEncodedPair builds on it
// for both halves of a pair. A null or empty text encodes to an empty string.
std::string urlEncoded(const char* text) {
    if (!text || !text[0]) {
        return std::string();
    }
    const U32 size = urlEncodeInto(nullptr, text, 0);
    std::vector<char> buffer(size);
    const U32 length = urlEncodeInto(buffer.data(), text, size);
    return std::string(buffer.data(), length);
}

std::string urlDecoded(const char* text, std::string::size_type length) {
    std::string decoded;
    decoded.reserve(length);
    for (std::string::size_type at = 0; at < length; ++at) {
        // Both digits must lie inside the length, so a final "%4" is copied as it is. "%41"
        // becomes 4 * 16 + 1 = 65, the letter "A".
        const bool escape = text[at] == '%' && at + 2 < length;
        const S32 high = escape ? hexDigitValue(text[at + 1]) : -1;
        const S32 low = high >= 0 ? hexDigitValue(text[at + 2]) : -1;
        if (low >= 0) {
            decoded += char(high * 16 + low);
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

// With "a=1" in pairs, the name "b" and the value "x&y" give "a=1&b=x%26y".
void appendEncodedPair(std::string& pairs, const char* name, const char* value) {
    if (!pairs.empty()) {
        pairs += '&';
    }
    pairs += urlEncoded(name);
    pairs += '=';
    pairs += urlEncoded(value);
}

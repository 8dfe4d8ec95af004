// The BitStream string encoding: presence, the prefix reused from the previous string, and
// the Huffman-coded rest.
#include "core/bitStream.h"

#include "core/bitStreamHuffman.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Prefixes of up to this many characters are not worth their 8-bit length.
constexpr U32 ShortestReusedPrefix = 3;

// The characters text shares with history from the start, up to maxLength.
U32 commonPrefixLength(const char* text, const char* history, U32 maxLength) {
    U32 length = 0;
    while (length < maxLength && text[length] != '\0' && text[length] == history[length]) {
        ++length;
    }
    return length;
}

// The history's length, whatever the caller's buffer holds.
U32 historyLength(const char* history) {
    U32 length = 0;
    while (length < BitStream::StringHistorySize && history[length] != '\0') {
        ++length;
    }
    return length;
}

} // namespace

bool BitStream::writeSizedString(const char* text, U32 maxLength) {
    const char* rest = text ? text : "";
    U32 limit = maxLength < MaxSizedStringLength ? maxLength : MaxSizedStringLength;
    if (!writeBool(rest[0] != '\0')) {
        return !mError;
    }
    if (mStringHistory) {
        const U32 prefix = commonPrefixLength(rest, mStringHistory, limit);
        stringCopyN(mStringHistory, rest, limit);
        mStringHistory[limit] = '\0';
        if (writeBool(prefix >= ShortestReusedPrefix)) {
            writeUnsigned(prefix, 8);
            rest += prefix;
            limit -= prefix;
        }
    }
    HuffmanCoder::instance().writeString(*this, rest, limit);
    return !mError;
}

// Decodes into a local copy first, so that a malformed string changes neither the
// destination nor the history. A reused prefix longer than the history, or a prefix and
// rest that would not fit in StringHistorySize bytes with the NUL, set the error flag.
void BitStream::readSizedString(char* destination) {
    destination[0] = '\0';
    if (!readBool()) {
        return;
    }
    char decoded[StringHistorySize];
    U32 prefix = 0;
    if (mStringHistory && readBool()) {
        prefix = readUnsigned(8);
        if (prefix > historyLength(mStringHistory)) {
            mError = true;
            return;
        }
        memoryCopy(decoded, mStringHistory, prefix);
    }
    if (!HuffmanCoder::instance().readString(*this, decoded + prefix, StringHistorySize - prefix)) {
        mError = true;
        return;
    }
    if (mError) {
        return;
    }
    stringCopy(destination, decoded);
    if (mStringHistory) {
        stringCopy(mStringHistory, decoded);
    }
}

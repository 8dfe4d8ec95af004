// EncodedDict's search in its file, and the script function "fixBadWords".
#include "console/encodedDict.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "math/mRandom.h"

#include <cstring>
#include <string>

// Searches a word tree straight from its file, reading one four-byte record at a time instead of
// loading it. Sibling letters lie in consecutive records, and each record points to the list of
// letters that may follow. isWord needs the whole text to match, while censor overwrites matches
// found anywhere in a word. fixBadWords splits a text at separators and uses one dictionary to
// find bad words and another to spare good ones.
IMPLEMENT_CONOBJECT(EncodedDict);

namespace {

// A record of 0x000005C2 reads as letter 2, "c", with both the last-in-list and word-ends bits
// set, and its following list at record 5.
constexpr U32 LetterMask = 0x3F;
constexpr U32 LastInListBit = 0x40;
constexpr U32 WordEndsBit = 0x80;
constexpr U32 FollowingShift = 8;

constexpr char Separators[] = "!?.,-; ";
constexpr char Replacements[] = "!@#$%^&*";
constexpr U32 ReplacementCount = sizeof(Replacements) - 1;

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

char letterOf(U32 record) {
    return char('a' + (record & LetterMask));
}

bool isSeparator(char c) {
    // strchr also finds the terminating zero, so without the first test the end of a text would
    // count as a separator and fixBadWords would read past it.
    return c != '\0' && std::strchr(Separators, c) != nullptr;
}

} // namespace

bool EncodedDict::open(const char* path) {
    return mStream.open(path, File::Read);
}

bool EncodedDict::readRecord(U32 index, U32& record) {
    U8 bytes[4];
    // The index counts records, hence the factor of 4. A failed seek or read ends the caller's
    // search.
    if (!mStream.seek(index * 4) || !mStream.readBytes(sizeof(bytes), bytes)) {
        return false;
    }
    // The bytes are stored highest first and assembled by shifts, so the result does not depend on
    // the machine's byte order.
    record = (U32(bytes[0]) << 24) | (U32(bytes[1]) << 16) | (U32(bytes[2]) << 8) | bytes[3];
    return true;
}

S32 EncodedDict::findLetter(U32 listStart, char letter) {
    if (letter == '\0') {
        return NotFound;
    }
    U32 record = 0;
    // The list index fits 24 bits, so a list ending at the file's end stops the walk there.
    for (U32 index = listStart; readRecord(index, record); ++index) {
        if (letterOf(record) == letter) {
            return S32(index);
        }
        if (record & LastInListBit) {
            return NotFound;
        }
    }
    return NotFound;
}

bool EncodedDict::isWord(const char* text) {
    if (!text[0]) {
        return false;
    }
    U32 list = 0;
    for (const char* letter = text; *letter; ++letter) {
        const S32 index = findLetter(list, lowerCase(*letter));
        U32 record = 0;
        if (index == NotFound || !readRecord(U32(index), record)) {
            return false;
        }
        list = record >> FollowingShift;
        if (letter[1] == '\0') {
            return (record & WordEndsBit) != 0;
        }
        // List 0 holds the first letters of all words, so as a following list it means there is
        // none. Going on would accept two words run together.
        if (list == 0) {
            return false;
        }
    }
    return false;
}

void EncodedDict::censor(char* word) {
    const U32 length = U32(std::strlen(word));
    for (U32 start = 0; start < length;) {
        U32 list = 0;
        U32 cursor = start;
        // The end of the longest match so far. With "ab" and "abcd" listed, "abcx" has its first
        // two characters overwritten, fails at "x", and the search resumes at "c".
        S32 resume = -1;
        for (U32 p = start; p < length; ++p) {
            const S32 index = findLetter(list, lowerCase(word[p]));
            U32 record = 0;
            if (index == NotFound || !readRecord(U32(index), record)) {
                break;
            }
            if (record & WordEndsBit) {
                // cursor keeps its place between matches, so a longer match overwrites only the
                // characters added since the shorter one. Those lie behind p, so the walk never
                // reads a replacement.
                for (; cursor <= p; ++cursor) {
                    word[cursor] = Replacements[ProcessRandom.nextRaw() % ReplacementCount];
                }
                resume = S32(p);
            }
            // A letter with no list of its own continues from the first letters.
            list = record >> FollowingShift;
        }
        start = resume >= 0 ? U32(resume) + 1 : start + 1;
    }
}

ConsoleMethod(EncodedDict, open, bool, 3, 3, "dict.open(path)") {
    return object->open(argv[2]);
}

ConsoleMethod(EncodedDict, isWord, bool, 3, 3, "dict.isWord(text)") {
    return object->isWord(argv[2]);
}

namespace {

// The two product word lists, opened on first use and kept for the program's life.
struct WordLists {
    EncodedDict bad;
    EncodedDict good;
    WordLists() {
        bad.open("bad_words.bin");
        good.open("good_words.bin");
    }
};

WordLists& wordLists() {
    static WordLists* lists = new WordLists;
    return *lists;
}

} // namespace

// The text with every bad word inside a word that is not a known good word overwritten.
ConsoleFunction(fixBadWords, const char*, 2, 2, "fixBadWords(text)") {
    WordLists& lists = wordLists();
    const char* text = argv[1];
    std::string result;
    std::string word;
    for (U32 position = 0;;) {
        while (isSeparator(text[position])) {
            result += text[position++];
        }
        word.clear();
        while (text[position] && !isSeparator(text[position])) {
            word += text[position++];
        }
        // Separators were consumed just before, so an empty word can only mean the end of the
        // text.
        if (word.empty()) {
            break;
        }
        // The bad list is asked first and wins: a word in both lists is still censored. Being in
        // the good list alone spares a word that merely contains a bad one.
        if (lists.bad.isWord(word.c_str()) || !lists.good.isWord(word.c_str())) {
            lists.bad.censor(word.data());
        }
        result += word;
    }
    // result is destroyed on return, so the text is copied, with its terminator, into a return
    // buffer.
    char* buffer = Con::allocReturnString(U32(result.size()) + 1);
    std::memcpy(buffer, result.c_str(), result.size() + 1);
    return buffer;
}

// EncodedDict: a read-only word list stored as a letter tree of 32-bit big-endian records
// and searched in its file record by record; and the word filter built on two of them.
//
// Record bits: 0-5 the letter ('a' + value), 6 last record of its sibling list, 7 a word
// ends here, 8-31 the first record of the list of letters that can follow (0: none). The
// first letters of all words form the list at record 0.
#pragma once

#include "console/simObject.h"
#include "core/fileStream.h"

class EncodedDict : public SimObject {
public:
    DECLARE_CONOBJECT(EncodedDict, SimObject);

    // Opens the file for reading (closing any earlier one); false when it cannot be opened,
    // and the dictionary then finds no word.
    bool open(const char* path);
    // Whether the word, lower-cased, is in the list; an empty text is not a word.
    bool isWord(const char* text);
    // Overwrites with symbol characters every stretch of the word that spells a word of
    // this list; a longer word found from the same start extends the stretch.
    void censor(char* word);

private:
    static constexpr S32 NotFound = -1;

    // The record in host order; false when the read fails.
    bool readRecord(U32 index, U32& record);
    // The index of the letter in the list starting at listStart; NotFound when absent.
    S32 findLetter(U32 listStart, char letter);

    FileStream mStream;
};

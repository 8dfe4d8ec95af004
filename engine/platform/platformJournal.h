// The journal's entries besides its event records: words and blocks that a subsystem writes
// at the moment it takes an input that is not an event (a seed, say) while a journal
// records, and reads back in the same order in place of that input while one plays
// (GameInterface::journalMode tells which). The file holds them between the records, in
// the order things happened.
#pragma once

#include "platform/types.h"

class Stream;

// One 4-byte little-endian word at the journal's position; false, with the word unchanged,
// when no journal is open or it ends first.
bool readJournalWord(U32* word);
// Writes and flushes the word; false when no journal is open or the write fails. Any thread
// may write: entries and records are each written whole.
bool writeJournalWord(U32 word);
// count raw bytes, read and written as the words are.
bool readJournalBlock(U32 count, void* buffer);
bool writeJournalBlock(U32 count, const void* buffer);
// The journal itself, or null while none is open; main thread only, and not while another
// thread may record.
Stream* journalStream();

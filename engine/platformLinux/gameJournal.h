// The journal file: every posted event record in posting order, written while recording
// and dispatched again, one record per main-loop iteration, while playing. The words and
// blocks of platform/platformJournal.h lie between the records.
#pragma once

#include "platform/platformEvent.h"
#include "platform/types.h"

// The largest record playback reads.
constexpr U32 JournalRecordBufferSize = 3080;

// Opens the journal for writing or reading, replacing one that is open; false when the file
// cannot be opened.
bool openJournal(const char* path, bool forWriting);
// Appends the whole record and flushes it to the file.
void recordJournalEvent(const PlatformEvent& event);
// The next record; false at the end of the journal, and, with an error logged, for a record
// that is cut short or whose size its kind does not allow.
bool readJournalRecord(U8 (&record)[JournalRecordBufferSize]);
// True when the last record has been read.
bool journalAtEnd();
void closeJournal();

// The journal: recording, playback, the entries besides the records, and its script
// functions.
#include "platformLinux/gameJournal.h"

#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformDebug.h"
#include "platform/platformJournal.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"

namespace {

// Keeps at most one journal file open and moves event records, words and blocks into or out of it.
// startJournal opens the file and then sets the mode that the event queue and main loop act on:
// recording appends each accepted event, while playback reads a record per step and dispatches it
// directly, bypassing the queue. A null pointer means no journal is open, and reads and writes
// then report false. Writes take the mutex; reads do not.
FileStream* gJournal = nullptr;

// Held by every write and while the journal is opened or closed, so that a record posted by
// another thread and an entry the main thread writes never interleave in the file.
Mutex& journalMutex() {
    static Mutex mutex;
    return mutex;
}

// Writes and flushes; false when no journal is open or the write fails.
bool writeToJournal(U32 count, const void* bytes) {
    ScopedMutexLock lock(journalMutex());
    if (!gJournal) {
        return false;
    }
    const bool written = gJournal->writeBytes(count, bytes);
    // The flush comes first in the expression so that it is tried even after a failed write.
    return gJournal->flush() && written;
}

const char* journalModeName(U32 mode) {
    return mode == GameInterface::JournalRecording ? "recording" : "playing";
}

// A journal, once open, stays with its mode for the rest of the run or of the playback.
void startJournal(const char* caller, const char* path, U32 mode, bool breakAtEnd) {
    GameInterface* application = GameInterface::get();
    if (application->journalMode() != GameInterface::JournalNone) {
        Con::logError("%s: a journal is already %s; %s not opened", caller,
                      journalModeName(application->journalMode()), path);
        return;
    }
    // The file is opened before the mode changes, so events are not sent to a journal that failed
    // to open.
    if (!openJournal(path, mode == GameInterface::JournalRecording)) {
        Con::logError("%s: cannot open journal file %s", caller, path);
        return;
    }
    application->setJournalBreakAtEnd(breakAtEnd);
    application->setJournalMode(mode);
}

} // namespace

// The previous journal is closed first, so a failed open leaves none. The new stream is published
// under the mutex only once it is open, and a writer on another thread cannot meet a half-prepared
// one.
bool openJournal(const char* path, bool forWriting) {
    closeJournal();
    FileStream* journal = new FileStream;
    if (!journal->open(path, forWriting ? File::Write : File::Read)) {
        delete journal;
        return false;
    }
    ScopedMutexLock lock(journalMutex());
    gJournal = journal;
    return true;
}

void recordJournalEvent(const PlatformEvent& event) {
    writeToJournal(event.size(), event.bytes());
}

bool readJournalWord(U32* word) {
    return gJournal && gJournal->read(word);
}

bool writeJournalWord(U32 word) {
    // Least significant byte first, whatever the machine's own order: 0x12345678 is written as 78
    // 56 34 12.
    const U8 bytes[4] = {U8(word), U8(word >> 8), U8(word >> 16), U8(word >> 24)};
    return writeToJournal(sizeof(bytes), bytes);
}

bool readJournalBlock(U32 count, void* buffer) {
    return gJournal && gJournal->readBytes(count, buffer);
}

bool writeJournalBlock(U32 count, const void* buffer) {
    return writeToJournal(count, buffer);
}

Stream* journalStream() {
    return gJournal;
}

static_assert(PlatformEvent::MaxSize <= JournalRecordBufferSize, "every valid record fits");

bool readJournalRecord(U8 (&record)[JournalRecordBufferSize]) {
    if (!gJournal || journalAtEnd()) {
        return false;
    }
    const U32 position = gJournal->tell();
    // The event is a view of the buffer made before it is filled; its kind and size mean something
    // only after the header has been read.
    const PlatformEvent event(record);
    if (!gJournal->readBytes(PlatformEvent::HeaderSize, record)) {
        Con::logError("GameInterface::playJournalStep: record header at %u is cut short; "
                      "playback ends",
                      position);
        return false;
    }
    // The size comes from the file, so it is checked before it decides how many bytes go into the
    // fixed buffer.
    if (!PlatformEvent::sizeFitsKind(event.kind(), event.size())) {
        Con::logError("GameInterface::playJournalStep: record of kind %u and size %u at %u is "
                      "not valid; playback ends",
                      event.kind(), event.size(), position);
        return false;
    }
    // The full check has to wait for the body, since only then can a missing terminator show.
    if (!gJournal->readBytes(event.size() - PlatformEvent::HeaderSize,
                             record + PlatformEvent::HeaderSize) ||
        !event.isWellFormed()) {
        Con::logError("GameInterface::playJournalStep: record of kind %u at %u is cut short or "
                      "unterminated; playback ends",
                      event.kind(), position);
        return false;
    }
    return true;
}

// Also false when no journal is open, which is why readJournalRecord tests the pointer separately.
bool journalAtEnd() {
    return gJournal && gJournal->tell() == gJournal->size();
}

void closeJournal() {
    ScopedMutexLock lock(journalMutex());
    delete gJournal;
    gJournal = nullptr;
}

void GameInterface::playJournalStep() {
    if (journalMode() != JournalPlaying) {
        return;
    }
    U8 record[JournalRecordBufferSize];
    if (!readJournalRecord(record)) {
        endJournalPlayback();
        return;
    }
    // The position is already past the record just read, so this stops the debugger before the
    // last event is dispatched, while its effects can still be stepped through.
    if (journalAtEnd() && mJournalBreakAtEnd && isDebuggerAttached()) {
        debugBreak();
    }
    dispatchEvent(PlatformEvent(record));
}

// With the break option, the end of the journal, or a bad record, ends the whole run. Otherwise
// the mode returns to none and live events are accepted again; the file itself is not closed here.
void GameInterface::endJournalPlayback() {
    if (mJournalBreakAtEnd) {
        mRunning.store(false);
    } else {
        setJournalMode(JournalNone);
    }
}

ConsoleFunction(saveJournal, void, 2, 2, "") {
    startJournal("saveJournal", argv[1], GameInterface::JournalRecording, false);
}

ConsoleFunction(playJournal, void, 2, 3, "") {
    // The optional second argument counts as false when left out.
    const bool breakAtEnd = argc > 2 && stringToBool(argv[2]);
    startJournal("playJournal", argv[1], GameInterface::JournalPlaying, breakAtEnd);
}

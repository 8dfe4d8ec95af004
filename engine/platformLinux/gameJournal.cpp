// The journal: recording, playback and its script functions.
#include "platformLinux/gameJournal.h"

#include "console/consoleFunctions.h"
#include "core/fileStream.h"
#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformDebug.h"
#include "platform/platformString.h"

namespace {

FileStream* gJournal = nullptr;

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
    if (!openJournal(path, mode == GameInterface::JournalRecording)) {
        Con::logError("%s: cannot open journal file %s", caller, path);
        return;
    }
    application->setJournalBreakAtEnd(breakAtEnd);
    application->setJournalMode(mode);
}

} // namespace

bool openJournal(const char* path, bool forWriting) {
    closeJournal();
    gJournal = new FileStream;
    if (!gJournal->open(path, forWriting ? File::Write : File::Read)) {
        closeJournal();
        return false;
    }
    return true;
}

void recordJournalEvent(const PlatformEvent& event) {
    if (gJournal) {
        gJournal->writeBytes(event.size(), event.bytes());
        gJournal->flush();
    }
}

static_assert(PlatformEvent::MaxSize <= JournalRecordBufferSize, "every valid record fits");

bool readJournalRecord(U8 (&record)[JournalRecordBufferSize]) {
    if (!gJournal || journalAtEnd()) {
        return false;
    }
    const U32 position = gJournal->tell();
    const PlatformEvent event(record);
    if (!gJournal->readBytes(PlatformEvent::HeaderSize, record)) {
        Con::logError("GameInterface::playJournalStep: record header at %u is cut short; "
                      "playback ends",
                      position);
        return false;
    }
    if (!PlatformEvent::sizeFitsKind(event.kind(), event.size())) {
        Con::logError("GameInterface::playJournalStep: record of kind %u and size %u at %u is "
                      "not valid; playback ends",
                      event.kind(), event.size(), position);
        return false;
    }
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

bool journalAtEnd() {
    return gJournal && gJournal->tell() == gJournal->size();
}

void closeJournal() {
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
    if (journalAtEnd() && mJournalBreakAtEnd && isDebuggerAttached()) {
        debugBreak();
    }
    dispatchEvent(PlatformEvent(record));
}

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
    const bool breakAtEnd = argc > 2 && stringToBool(argv[2]);
    startJournal("playJournal", argv[1], GameInterface::JournalPlaying, breakAtEnd);
}

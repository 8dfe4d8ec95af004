// The journal: a recorded run replayed to the same result, the words and blocks between its
// records, broken journals, and journal files that cannot be opened.
#include "gameFixture.h"

#include "console/consoleCall.h"
#include "core/stream.h"
#include "platform/platformJournal.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

using GameTest::gCalls;
using GameTest::gNowMs;

namespace {

// What the scripts could see of a run: the simulated time after each record, the script
// calls made, and how the run ended.
struct RunTrace {
    // One entry for each record, measured from the start of the run, because the simulated clock
    // need not begin at 0.
    std::vector<U32> simulatedMs;
    std::vector<std::string> calls;
    S32 exitCode = 0;
    bool running = true;

    // A replay has to agree in all four fields; two runs that end alike but differ in one step are
    // not equal.
    bool operator==(const RunTrace& other) const {
        return simulatedMs == other.simulatedMs && calls == other.calls &&
               exitCode == other.exitCode && running == other.running;
    }
};

void writeFile(const std::string& path, const std::vector<U8>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<U8> joined(std::initializer_list<std::vector<U8>> records) {
    std::vector<U8> bytes;
    for (const std::vector<U8>& record : records) {
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// A file that cannot be opened gives an empty vector, which the size checks of the callers then
// catch.
std::vector<U8> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<U8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Only the four header bytes are made, so a test can state a size that does not fit the bytes it
// puts behind them.
std::vector<U8> header(U16 kind, U16 size) {
    std::vector<U8> bytes(4);
    writeEventHeader(bytes.data(), kind, size);
    return bytes;
}

} // namespace

class GameJournalTest : public GameInterfaceTest {
protected:
    // A new application object, as a new run of the program has.
    void restart() {
        // The order is that of TearDown: the application object goes before its journal is closed.
        // Events still pending in the simulation are dropped so that they cannot fire in the new
        // run. The old mApp is invalid from here until it is fetched again.
        GameInterface::destroy();
        closeJournal();
        Sim::clearEventQueue();
        gCalls.clear();
        mApp = GameInterface::get();
    }

    // As a member it outlives TearDown, so the journal is closed before the folder object is
    // destroyed.
    WorkingFolder mFolder;
};

TEST_F(GameJournalTest, ReplayGivesTheRecordedRunsResult) {
    // The count includes the function's name, so one argument makes 2.
    Con::executeFunction(2, "saveJournal", "run.jrn");
    ASSERT_EQ(mApp->journalMode(), U32(GameInterface::JournalRecording));
    RunTrace recorded;
    U32 start = Sim::currentTime();
    auto liveStep = [&](U32 elapsedMs) {
        gNowMs += elapsedMs;
        mApp->postTimeEvent();
        recorded.simulatedMs.push_back(Sim::currentTime() - start);
    };
    // The 1500 ms step is cut to 1024, so the simulated times are 5, 22, 1046, 1049 and 1089. The
    // replay has to arrive at the same numbers.
    for (U32 elapsedMs : {5u, 17u, 1500u, 3u, 40u}) {
        liveStep(elapsedMs);
    }
    post(GameTest::makeQuitRecord(2));
    mApp->drainEvents();
    // The quit event is a record of its own and gets an entry too, with the time unchanged.
    // Without it the replay, which adds an entry per step, would have one more.
    recorded.simulatedMs.push_back(Sim::currentTime() - start);
    for (U32 elapsedMs : {1000u, 1000u, 1000u, 1000u}) {
        liveStep(elapsedMs);
    }
    recorded.calls = gCalls;
    recorded.exitCode = mApp->exitCode();
    recorded.running = mApp->isRunning();
    ASSERT_FALSE(recorded.running); // the final quit came 4000 ms after the quit event

    restart();
    Con::executeFunction(2, "playJournal", "run.jrn");
    ASSERT_EQ(mApp->journalMode(), U32(GameInterface::JournalPlaying));
    RunTrace replayed;
    start = Sim::currentTime();
    // The limit keeps a replay that never ends its run from looping forever; the recorded run has
    // far fewer records.
    for (U32 iteration = 0; iteration < 100 && mApp->isRunning(); ++iteration) {
        mApp->playJournalStep();
        replayed.simulatedMs.push_back(Sim::currentTime() - start);
        // If this time were let in, the next simulated time would differ from the recorded one,
        // and the key press below would add "GlobalActionMap" to the calls.
        gNowMs += 700; // live time and input are not part of a replayed run
        mApp->postTimeEvent();
        post(GameTest::makeInputRecord(PlatformEvent::KeyboardDevice, 1, 40, 0));
        mApp->drainEvents();
    }
    replayed.calls = gCalls;
    replayed.exitCode = mApp->exitCode();
    replayed.running = mApp->isRunning();
    EXPECT_EQ(replayed.simulatedMs, recorded.simulatedMs);
    // The literal list makes sure that the comparison below does not pass on two runs that both
    // called nothing.
    EXPECT_EQ(replayed.calls, std::vector<std::string>{"quitApp"});
    EXPECT_TRUE(replayed == recorded);
}

TEST_F(GameJournalTest, BadRecordsEndThePlaybackWithALogLine) {
    std::vector<U8> unterminatedLine = GameTest::makeConsoleLineRecord("echo(1);");
    unterminatedLine.back() = 'x';
    struct Case {
        const char* what;
        std::vector<U8> badRecord;
        const char* message;
    };
    // The good time record in front takes 8 bytes, so the messages place the bad one at 8. The
    // rows with sizes 4000 and 12 supply their full bodies, so they fail for the size and not for
    // missing bytes. The row cut short states 8 bytes but has only 6.
    const Case cases[] = {
        {"size below the header", header(PlatformEvent::Time, 3),
         "record of kind 3 and size 3 at 8 is not valid"},
        {"size above the record buffer",
         joined({header(PlatformEvent::Time, 4000), std::vector<U8>(3996, 0)}),
         "record of kind 3 and size 4000 at 8 is not valid"},
        {"size its kind does not allow",
         joined({header(PlatformEvent::Time, 12), std::vector<U8>(8, 0)}),
         "record of kind 3 and size 12 at 8 is not valid"},
        {"unknown kind", joined({header(12, 8), std::vector<U8>(4, 0)}),
         "record of kind 12 and size 8 at 8 is not valid"},
        {"body cut short", joined({header(PlatformEvent::Time, 8), std::vector<U8>(2, 0)}),
         "record of kind 3 at 8 is cut short or unterminated"},
        {"header cut short", std::vector<U8>(2, 0), "record header at 8 is cut short"},
        {"console line without its NUL", unterminatedLine,
         "record of kind 5 at 8 is cut short or unterminated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This also closes the journal of the case before, whose file is about to be written
        // again.
        restart();
        writeFile("bad.jrn", joined({GameTest::makeTimeRecord(5), c.badRecord}));
        Con::executeFunction(2, "playJournal", "bad.jrn");
        const U32 start = Sim::currentTime();
        mApp->playJournalStep();
        EXPECT_EQ(Sim::currentTime() - start, 5u);
        // The capture starts after the good record, so the one expected line belongs to the bad
        // one.
        CapturedLog log;
        mApp->playJournalStep();
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        EXPECT_EQ(mApp->journalMode(), U32(GameInterface::JournalNone)); // goes on live
        EXPECT_TRUE(mApp->isRunning());
        // The bad record added no time: the 5 ms are those of the good record.
        EXPECT_EQ(Sim::currentTime() - start, 5u);
    }
}

TEST_F(GameJournalTest, BreakFlagEndsTheRunAtTheEndOfTheJournal) {
    struct Case {
        const char* flag;
        bool runsOn;
    };
    const Case cases[] = {{"0", true}, {"true", false}, {"1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        restart();
        writeFile("short.jrn", GameTest::makeTimeRecord(5));
        Con::executeFunction(3, "playJournal", "short.jrn", c.flag);
        // This plays the only record. The end of the journal is not acted on until the next step,
        // so the run is still going whatever the flag says.
        mApp->playJournalStep();
        EXPECT_TRUE(mApp->isRunning());
        mApp->playJournalStep();
        EXPECT_EQ(mApp->isRunning(), c.runsOn);
    }
}

TEST_F(GameJournalTest, JournalThatCannotBeOpenedLeavesTheRunLive) {
    struct Case {
        S32 count;
        const char* function;
        const char* path;
    };
    const Case cases[] = {
        {2, "saveJournal", "no/such/folder/run.jrn"},
        {3, "playJournal", "missing.jrn"}, // with the break flag, which must not end the run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        CapturedLog log;
        // The count decides how many words are used: with 2 for "saveJournal" the final "1" is not
        // passed on, with 3 for "playJournal" it is the break flag.
        Con::executeFunction(c.count, c.function, c.path, "1");
        EXPECT_EQ(
            log.containing(std::string(c.function) + ": cannot open journal file " + c.path).size(),
            1u);
        EXPECT_EQ(mApp->journalMode(), U32(GameInterface::JournalNone));
        // A step without an open journal must change nothing; in particular it must not be taken
        // for the end of a journal, which the break flag would turn into the end of the run.
        mApp->playJournalStep();
        EXPECT_TRUE(mApp->isRunning());
    }
}

TEST_F(GameJournalTest, SecondJournalIsRefusedWhileOneIsOpen) {
    Con::executeFunction(2, "saveJournal", "first.jrn");
    CapturedLog log;
    // The refusal must leave the first journal as it was, which the mode below shows.
    Con::executeFunction(2, "playJournal", "first.jrn");
    EXPECT_EQ(log.containing("playJournal: a journal is already recording").size(), 1u);
    EXPECT_EQ(mApp->journalMode(), U32(GameInterface::JournalRecording));
}

// Entries that a subsystem writes when it takes an input come back, in their order, to the
// same subsystem while the journal plays.
TEST_F(GameJournalTest, WordsAndBlocksReadBackBetweenTheRecords) {
    Con::executeFunction(2, "saveJournal", "entries.jrn");
    gNowMs += 5;
    mApp->postTimeEvent();
    EXPECT_TRUE(writeJournalWord(0x01020304));
    gNowMs += 7;
    mApp->postTimeEvent();
    EXPECT_TRUE(writeJournalBlock(5, "seed!"));
    EXPECT_TRUE(writeJournalWord(42));
    const std::vector<U8> written = readFile("entries.jrn"); // flushed as they are written
    // The parts are a time record, a word, a time record, the block and a word, 29 bytes in all.
    // The block is stored without a length, so its reader has to ask for the same 5 bytes.
    ASSERT_EQ(written.size(), 8u + 4u + 8u + 5u + 4u);
    EXPECT_EQ(std::vector<U8>(written.begin() + 8, written.begin() + 12),
              (std::vector<U8>{4, 3, 2, 1})); // little-endian

    restart();
    Con::executeFunction(2, "playJournal", "entries.jrn");
    ASSERT_NE(journalStream(), nullptr);
    const U32 start = Sim::currentTime();
    mApp->playJournalStep();
    EXPECT_EQ(Sim::currentTime() - start, 5u);
    U32 word = 0;
    // The word lies between two records and has no mark of its own. It must be read before the
    // next step, which would otherwise take its bytes for a record header.
    EXPECT_TRUE(readJournalWord(&word));
    EXPECT_EQ(word, 0x01020304u);
    mApp->playJournalStep();
    // The two recorded steps of 5 and 7 ms.
    EXPECT_EQ(Sim::currentTime() - start, 12u);
    // One byte more than the block, left at zero, ends the text for the string comparison.
    char block[6] = {};
    EXPECT_TRUE(readJournalBlock(5, block));
    EXPECT_STREQ(block, "seed!");
    EXPECT_TRUE(readJournalWord(&word));
    EXPECT_EQ(word, 42u);
    // Nothing may be left over: a read of the wrong length would leave the position elsewhere.
    EXPECT_EQ(journalStream()->tell(), journalStream()->size());
    EXPECT_FALSE(readJournalWord(&word)); // the journal has ended
    // A failed read leaves the caller's value alone.
    EXPECT_EQ(word, 42u);
}

TEST_F(GameJournalTest, EntriesNeedAnOpenJournal) {
    // The value 7 shows at the end that the failed read did not write to it.
    U32 word = 7;
    char block[4] = {};
    EXPECT_EQ(journalStream(), nullptr);
    EXPECT_FALSE(writeJournalWord(1));
    EXPECT_FALSE(writeJournalBlock(4, "abcd"));
    EXPECT_FALSE(readJournalWord(&word));
    EXPECT_FALSE(readJournalBlock(4, block));
    EXPECT_EQ(word, 7u);
}

// Records posted by another thread and words written by the main thread at the same time
// each reach the file whole.
TEST_F(GameJournalTest, EntriesAndRecordsFromTwoThreadsNeverInterleave) {
    constexpr U32 Count = 2000;
    // Its four bytes are equal, so the comparison with the bytes of the file does not depend on
    // byte order.
    constexpr U32 Marker = 0xA5A5A5A5u; // read as a header: kind 0xA5A5, which no record has
    Con::executeFunction(2, "saveJournal", "threads.jrn");
    const std::vector<U8> input =
        GameTest::makeInputRecord(PlatformEvent::KeyboardDevice, 1, 40, 0);
    std::thread poster([&] {
        for (U32 i = 0; i < Count; ++i) {
            mApp->queueEvent(input.data());
        }
    });
    for (U32 i = 0; i < Count; ++i) {
        writeJournalWord(Marker);
    }
    // The poster has to be finished before the journal is closed, or its last records would be
    // missing from the file.
    poster.join();
    closeJournal();

    const std::vector<U8> bytes = readFile("threads.jrn");
    U32 records = 0;
    U32 words = 0;
    // The file is walked entry by entry, and each entry's first four bytes tell which kind it is.
    // An entry split by the other thread's bytes would match neither form.
    for (size_t at = 0; at + 4 <= bytes.size();) {
        U32 head = 0;
        std::memcpy(&head, bytes.data() + at, 4);
        if (head == Marker) {
            ++words;
            at += 4;
        } else if (at + input.size() <= bytes.size() &&
                   std::equal(input.begin(), input.end(), bytes.begin() + at)) {
            ++records;
            at += input.size();
        } else {
            // FAIL returns from the test, so the walk does not go on from a position that is no
            // longer the start of an entry.
            FAIL() << "unexpected bytes at " << at;
        }
    }
    EXPECT_EQ(words, Count);
    EXPECT_EQ(records, Count);
    // The walk stops when fewer than four bytes remain; this total shows that no such remainder
    // exists.
    EXPECT_EQ(bytes.size(), Count * (4 + input.size()));
}

// Tests of named threads, the thread map and the lifetimes of detached threads.
#include "platform/platformThread.h"

#include "support/capturedLog.h"
#include "platform/platformSemaphore.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// Runs Thread with small entry functions that report through their void* argument, and then checks
// the record, the log and the return value. Where timing matters, the entry posts one semaphore on
// arrival and waits on another, so the test knows the thread is inside and decides when it may
// leave. Joined threads are checked after join; detached ones cannot be joined, so a thread-local
// object posts a semaphore as they exit. The argument lives on the test's stack and must outlast
// the thread that uses it.
constexpr S32 NoteSelfResult = 7;

struct SelfView {
    const ThreadRecord* record = nullptr;
    // Linux limits a thread name to 15 characters and the terminating null, which is why
    // "ResourceManager Loader" is expected back as "ResourceManager".
    char systemName[16] = {};
};

S32 noteSelf(void* argument) {
    SelfView* view = static_cast<SelfView*>(argument);
    view->record = currentThreadRecord();
    pthread_getname_np(pthread_self(), view->systemName, sizeof(view->systemName));
    return NoteSelfResult;
}

struct HeldRun {
    UnnamedSemaphore entered{0};
    UnnamedSemaphore proceed{0};
    std::atomic<S32> runs{0};
};

// Returns the number of this run, 1 for the first and 2 for the second, so join can show which run
// its result came from.
S32 holdUntilAllowed(void* argument) {
    HeldRun* run = static_cast<HeldRun*>(argument);
    const S32 number = ++run->runs;
    run->entered.release();
    run->proceed.acquire();
    return number;
}

// Posts its semaphore when the thread that set it exits: after the entry has returned and
// the thread has dealt with its record.
struct ExitNotice {
    UnnamedSemaphore* exited = nullptr;
    ~ExitNotice() {
        // Stays null in a thread that never set it, such as the main thread, whose exit then posts
        // nothing.
        if (exited != nullptr) {
            exited->release();
        }
    }
};
// Each thread has its own copy, destroyed when that thread exits and not when its entry returns.
thread_local ExitNotice exitNotice;

struct DetachedRun {
    UnnamedSemaphore entered{0};
    UnnamedSemaphore proceed{0};
    UnnamedSemaphore exited{0};
};

S32 runDetached(void* argument) {
    DetachedRun* run = static_cast<DetachedRun*>(argument);
    // Set before entered is posted, so once the test goes on the exit notice is certain to come.
    exitNotice.exited = &run->exited;
    run->entered.release();
    run->proceed.acquire();
    return 0;
}

// Has no handshake, so the thread may end before, during or after the destruction of its Thread
// object.
S32 noteExitOnly(void* argument) {
    exitNotice.exited = static_cast<UnnamedSemaphore*>(argument);
    return 0;
}

// Also takes formats without %p: printf ignores surplus arguments, so "'Worker' thread started"
// comes out unchanged.
std::string formatAddress(const char* format, const void* address) {
    char text[128];
    std::snprintf(text, sizeof(text), format, address);
    return text;
}

} // namespace

TEST(Thread, RunsWithItsRecordInTheMapAndItsSystemName) {
    struct Case {
        const char* name;
        const char* recordName;
        const char* systemName; // null: inherited, not checked
    };
    const Case cases[] = {
        {"Network", "Network", "Network"},
        {"ResourceManager Loader", "ResourceManager Loader", "ResourceManager"},
        {nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordName);
        SelfView view;
        // Starts at once, since the optional start flag is left out. The object stays in scope to
        // the end of the pass because its record is still read after join.
        Thread thread(c.name, noteSelf, &view);
        S32 result = 0;
        ASSERT_TRUE(thread.join(&result));
        EXPECT_EQ(result, NoteSelfResult);
        ASSERT_NE(view.record, nullptr);
        EXPECT_EQ(view.record->name, c.recordName);
        EXPECT_EQ(view.record->owner, &thread);
        EXPECT_EQ(view.record->entry, noteSelf);
        if (c.systemName != nullptr) {
            EXPECT_STREQ(view.systemName, c.systemName);
        }
    }
}

TEST(Thread, MainIsRegisteredWithoutRenamingTheProcess) {
    char nameBefore[16] = {};
    pthread_getname_np(pthread_self(), nameBefore, sizeof(nameBefore));
    registerThreadName();
    // The second call must change nothing: the record is still "Main", and it has neither an owner
    // nor an entry.
    registerThreadName();
    const ThreadRecord* mainRecord = currentThreadRecord();
    ASSERT_NE(mainRecord, nullptr);
    EXPECT_EQ(mainRecord->name, "Main");
    EXPECT_EQ(mainRecord->owner, nullptr);
    EXPECT_EQ(mainRecord->entry, nullptr);
    char nameAfter[16] = {};
    pthread_getname_np(pthread_self(), nameAfter, sizeof(nameAfter));
    EXPECT_STREQ(nameAfter, nameBefore);

    // Starts as the main record, so a null afterwards proves that the other thread ran and found
    // no record of its own.
    const ThreadRecord* foreign = mainRecord;
    std::thread([&] { foreign = currentThreadRecord(); }).join();
    EXPECT_EQ(foreign, nullptr);
}

TEST(Thread, LogsStartAndJoinOnceEach) {
    struct Case {
        const char* name;
        const char* started; // formats for the record's address when anonymous
        const char* joined;
    };
    const Case cases[] = {
        {"Worker", "'Worker' thread started", "'Worker' thread joined"},
        {nullptr, "<'anonymous:%p>' thread started", "'<anonymous:%p>' thread joined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.started);
        CapturedLog log;
        SelfView view;
        {
            // The inner scope destroys the Thread before the log is read, so a second "joined"
            // line from the destructor would be counted as well.
            Thread thread(c.name, noteSelf, &view);
            ASSERT_TRUE(thread.join());
        }
        for (const char* format : {c.started, c.joined}) {
            // The record may be gone by now; only its address is used, never its contents.
            const std::string expected = formatAddress(format, view.record);
            const std::vector<CapturedLog::Line> lines = log.containing(expected);
            ASSERT_EQ(lines.size(), 1u) << expected;
            EXPECT_EQ(lines[0].level, Con::LevelDebug);
            EXPECT_NE(lines[0].systems & Con::LogSystem::Threads, 0u);
        }
    }
}

TEST(Thread, RunsOnceAtATimeAndStartsAgainWhenFinished) {
    HeldRun run;
    Thread thread("Worker", holdUntilAllowed, &run, false);
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.join()); // never started: nothing to join

    for (S32 number = 1; number <= 2; ++number) {
        SCOPED_TRACE(number);
        ASSERT_TRUE(thread.start());
        // From here until proceed is posted the entry is certainly running, so isRunning must be
        // true and a second start must be refused.
        run.entered.acquire();
        EXPECT_TRUE(thread.isRunning());
        EXPECT_FALSE(thread.start());
        run.proceed.release();
        S32 result = 0;
        ASSERT_TRUE(thread.join(&result));
        EXPECT_EQ(result, number);
        EXPECT_FALSE(thread.isRunning());
    }
    EXPECT_EQ(run.runs.load(), 2);
}

TEST(Thread, NeverStartedThreadIsNeverJoined) {
    CapturedLog log;
    {
        // If this thread did start, noteSelf would write through a null argument, so the test
        // guards against a start as well as a join.
        Thread thread("Idle", noteSelf, nullptr, false);
    }
    EXPECT_TRUE(log.containing("thread joined").empty());
}

// Run under AddressSanitizer: a record freed twice, or used after it was freed, fails here.
TEST(Thread, DetachedThreadOutlivesItsOwnerSafely) {
    for (bool ownerGoesFirst : {true, false}) {
        SCOPED_TRACE(ownerGoesFirst ? "owner destroyed while running" : "owner destroyed after");
        DetachedRun run;
        // The two flags start the thread at once and make it detached.
        auto thread = std::make_unique<Thread>("Detached", runDetached, &run, true, true);
        run.entered.acquire();
        if (ownerGoesFirst) {
            thread.reset(); // must not wait: the run waits for us
            run.proceed.release();
            run.exited.acquire();
        } else {
            run.proceed.release();
            run.exited.acquire();
            thread.reset();
        }
    }
}

TEST(Thread, DetachedThreadsDestroyedAtOnceRaceCleanly) {
    constexpr U32 ThreadCount = 64;
    UnnamedSemaphore exited(0);
    for (U32 i = 0; i < ThreadCount; ++i) {
        // Destroyed at the end of each pass, while its thread may not have begun, may be running
        // or may have ended; 64 passes give these orders a chance to occur.
        Thread thread("Short", noteExitOnly, &exited, true, true);
    }
    // One acquire per thread keeps exited alive until every thread has posted it; a thread that
    // never exits would block the test here.
    for (U32 i = 0; i < ThreadCount; ++i) {
        exited.acquire();
    }
}

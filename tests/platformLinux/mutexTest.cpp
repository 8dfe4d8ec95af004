// Tests of the recursive mutex and its scoped holder.
#include "platform/platformMutex.h"

#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Tries the mutex from a fresh thread; a lock it gets is given back at once.
bool tryLockFromOtherThread(Mutex& mutex) {
    // The other thread writes this and it is read only after join, which orders the two accesses,
    // so a plain bool is enough.
    bool locked = false;
    std::thread other([&] {
        locked = mutex.lock(false);
        if (locked) {
            mutex.unlock();
        }
    });
    other.join();
    return locked;
}

void tryWhileHeldElsewhere(Mutex& mutex) {
    mutex.lock();
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    mutex.unlock();
}

// The inner thread's unlock fails and leaves the caller as owner, so the last unlock is a valid
// one and logs nothing. The two lines the table expects come from the failed one alone.
void unlockHeldElsewhere(Mutex& mutex) {
    mutex.lock();
    std::thread([&] { mutex.unlock(); }).join();
    mutex.unlock();
}

void unlockUnlocked(Mutex& mutex) {
    mutex.unlock();
}

} // namespace

// Locks are counted: after two locks the first unlock leaves one level held, so the other thread
// still fails, and only the second unlock lets it in.
TEST(Mutex, OtherThreadsGetItOnlyAfterTheLastUnlock) {
    Mutex mutex;
    ASSERT_TRUE(mutex.lock());
    ASSERT_TRUE(mutex.lock());
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    mutex.unlock();
    EXPECT_FALSE(tryLockFromOtherThread(mutex));
    mutex.unlock();
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

TEST(Mutex, FailuresLogTheCodeThenItsText) {
    struct Case {
        const char* what;
        void (*act)(Mutex&);
        const char* codeLine;
        const char* textLine;
    };
    const Case cases[] = {
        {"try while held elsewhere", tryWhileHeldElsewhere, "Mutex::lock error: 16",
         "mutex is already locked"},
        {"unlock held elsewhere", unlockHeldElsewhere, "Mutex::unlock error: 1",
         "this thread does not own the mutex"},
        {"unlock unlocked", unlockUnlocked, "Mutex::unlock error: 1",
         "this thread does not own the mutex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mutex mutex;
        // A fresh mutex and log for each case keep the expected count at exactly two lines, the
        // code first and its text second.
        CapturedLog log;
        c.act(mutex);
        const std::vector<CapturedLog::Line> lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_NE(lines[0].text.find(c.codeLine), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[1].text.find(c.textLine), std::string::npos) << lines[1].text;
        EXPECT_EQ(lines[0].level, Con::LevelError);
        EXPECT_EQ(lines[1].level, Con::LevelError);
    }
}

TEST(ScopedMutexLock, UnlocksExactlyWhatItTook) {
    Mutex mutex;
    CapturedLog log;
    mutex.lock();
    std::thread([&] {
        // The acquire fails here, so the holder's destructor has nothing to give back. An unlock
        // from this thread would fail as not the owner and log the error that is searched for
        // after the join.
        ScopedMutexLock held;
        EXPECT_FALSE(held.acquire(mutex, false));
    }).join();
    mutex.unlock();
    EXPECT_TRUE(log.containing("Mutex::unlock error").empty());

    std::thread([&] {
        // The constructor takes the lock and the destructor releases one level. Had acquire added
        // a second level, the mutex would stay locked after this thread ended and the final try
        // would fail.
        ScopedMutexLock held(mutex);
        EXPECT_TRUE(held.acquire(mutex, false)); // taking it again keeps one level, not two
    }).join();
    EXPECT_TRUE(tryLockFromOtherThread(mutex));
}

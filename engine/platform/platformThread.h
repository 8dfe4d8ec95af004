// Named engine threads and the process-wide thread map. A thread runs its entry once per
// start, is listed in the map while the entry runs, and carries its name for debuggers,
// ps and top.
#pragma once

#include "platform/platformSemaphore.h"
#include "platform/types.h"

#include <memory>
#include <string>

class Thread;
struct ThreadNative;

typedef S32 (*ThreadEntry)(void* argument);

// One per Thread, and one for the main thread (named "Main", without entry or owner).
struct ThreadRecord {
    ThreadRecord(const char* name, ThreadEntry entry, void* argument, Thread* owner, bool detached);
    ~ThreadRecord();
    ThreadRecord(const ThreadRecord&) = delete;
    ThreadRecord& operator=(const ThreadRecord&) = delete;

    std::unique_ptr<ThreadNative> native; // the system handle and run state
    const std::string name;               // empty for an anonymous thread
    const ThreadEntry entry;
    void* const argument;
    Thread* const owner;   // no longer valid once a detached owner has let its thread go
    UnnamedSemaphore gate; // count 1, taken while a run is going
    const bool detached;
};

// start, join, cancel and the destructor are for the owning thread; isRunning may be asked
// from any thread.
//
// The destructor of an ordinary thread waits for a run still going. A detached thread is
// not waited for: if it still runs, it is let go and frees its own record when its entry
// returns.
class Thread {
public:
    Thread(const char* name, ThreadEntry entry, void* argument, bool startNow = true,
           bool detached = false);
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts a run unless one is going; a finished run is joined first. True when a new
    // run started.
    bool start();
    bool isRunning() const;
    // Waits for the last run to end and stores the entry's result when result is not
    // null. False for a detached thread and when there is no run left to join.
    bool join(S32* result = nullptr);
    // Asks the system to cancel the run; true when the request was accepted. Nothing in the
    // engine relies on it: a cancelled run skips its own end, so the Thread stays marked
    // running and cannot be started again.
    bool cancel();

private:
    ThreadRecord* mRecord;
};

// Lists the main thread in the thread map under "Main" (once). The system name of the main
// thread is the process name and is left alone.
void registerThreadName();
// The calling thread's record; null for a thread not created through Thread, and for the
// main thread before registerThreadName.
const ThreadRecord* currentThreadRecord();
// An identity of the calling thread that compares equal only for the same thread.
U64 currentThreadIdentity();

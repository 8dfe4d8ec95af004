// Named threads over POSIX threads, the process-wide thread map and the main thread's
// record.
#include "platform/platformThread.h"

#include "core/log.h"
#include "platform/platformCrash.h"
#include "platform/platformMutex.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <pthread.h>

// The system side of a record. joinable is touched by the owner only; the atomics are
// shared with the running thread.
struct ThreadNative {
    pthread_t handle{};
    bool joinable = false; // a run was created and is neither joined nor let go
    std::atomic<bool> running{false};
    // Set by the end of a run and by a detached owner's destructor; whichever comes second
    // knows the other is done with the record.
    std::atomic<bool> handedOff{false};
};

namespace {

constexpr U32 SystemNameLength = 15; // system thread names hold 15 characters

// The map and its mutex (a leaf lock) are made on first use and never destroyed, so
// threads still running at exit, and static constructors, can use them.
Mutex& threadMapMutex() {
    static Mutex* mutex = new Mutex;
    return *mutex;
}

// Keyed by pthread_t, which is an integer on Linux and so totally ordered.
std::map<pthread_t, ThreadRecord*>& threadMap() {
    static std::map<pthread_t, ThreadRecord*>* map = new std::map<pthread_t, ThreadRecord*>;
    return *map;
}

ThreadRecord& mainThreadRecord() {
    static ThreadRecord* record = new ThreadRecord("Main", nullptr, nullptr, nullptr, false);
    return *record;
}

// Static construction runs on the main thread.
const pthread_t MainThreadHandle = pthread_self();

void rememberThread(pthread_t handle, ThreadRecord* record) {
    ScopedMutexLock lock(threadMapMutex());
    threadMap()[handle] = record;
}

// Removes the entry only while it still belongs to this record: a joined thread's handle
// may already serve a new thread.
void forgetThread(pthread_t handle, const ThreadRecord* record) {
    ScopedMutexLock lock(threadMapMutex());
    auto found = threadMap().find(handle);
    if (found != threadMap().end() && found->second == record) {
        threadMap().erase(found);
    }
}

void logThreadEvent(const ThreadRecord& record, const char* namedFormat,
                    const char* anonymousFormat) {
    if (record.name.empty()) {
        Con::logDebugIn(Con::LogSystem::Threads, anonymousFormat,
                        static_cast<const void*>(&record));
    } else {
        Con::logDebugIn(Con::LogSystem::Threads, namedFormat, record.name.c_str());
    }
}

void nameSystemThread(const std::string& name) {
    if (name.empty()) {
        return;
    }
    char shortName[SystemNameLength + 1] = {};
    std::strncpy(shortName, name.c_str(), SystemNameLength);
    pthread_setname_np(pthread_self(), shortName);
}

// The end of a run. An owner that joins waits until this has returned; a detached owner
// destroyed meanwhile settles through the hand-off which side frees the record.
void finishRun(ThreadRecord* record) {
    forgetThread(pthread_self(), record);
    ThreadNative& native = *record->native;
    record->gate.release();
    native.running.store(false);
    if (native.handedOff.exchange(true)) {
        delete record; // its detached owner is gone
    }
}

void* runThread(void* argument) {
    ThreadRecord* record = static_cast<ThreadRecord*>(argument);
    rememberThread(pthread_self(), record);
    nameSystemThread(record->name);
    S32 result = 0;
    {
        ThreadCrashStack crashStack;
        result = record->entry(record->argument);
    }
    finishRun(record);
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(result));
}

bool createThread(ThreadRecord& record) {
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
        error = pthread_create(&record.native->handle, &attributes, runThread, &record);
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) {
        Con::logError("Thread::start: unable to create thread '%s', error: %d", record.name.c_str(),
                      error);
        return false;
    }
    record.native->joinable = true;
    return true;
}

// Joins a run that was created and not yet joined; false when there is none.
bool reapRun(ThreadRecord& record, S32* result) {
    ThreadNative& native = *record.native;
    if (!native.joinable) {
        return false;
    }
    void* value = nullptr;
    const int error = pthread_join(native.handle, &value);
    if (error != 0) {
        Con::logError("Thread::join: unable to join thread '%s', error: %d", record.name.c_str(),
                      error);
        return false;
    }
    native.joinable = false;
    forgetThread(native.handle, &record); // a cancelled run never removed itself
    logThreadEvent(record, "'%s' thread joined", "'<anonymous:%p>' thread joined");
    if (result != nullptr) {
        *result = static_cast<S32>(reinterpret_cast<std::intptr_t>(value));
    }
    return true;
}

// A detached owner's end: a run still going is let go to free its own record. False when
// the record is the owner's to free.
bool letRunningThreadGo(ThreadRecord& record) {
    ThreadNative& native = *record.native;
    if (!native.joinable) {
        return false;
    }
    const pthread_t handle = native.handle; // the record may be freed once handed off
    if (native.handedOff.exchange(true)) {
        return false; // the run has ended
    }
    pthread_detach(handle);
    return true;
}

} // namespace

ThreadRecord::ThreadRecord(const char* name, ThreadEntry entry, void* argument, Thread* owner,
                           bool detached)
    : native(new ThreadNative), name(name != nullptr ? name : ""), entry(entry), argument(argument),
      owner(owner), gate(1), detached(detached) {}

ThreadRecord::~ThreadRecord() = default;

Thread::Thread(const char* name, ThreadEntry entry, void* argument, bool startNow, bool detached)
    : mRecord(new ThreadRecord(name, entry, argument, this, detached)) {
    if (startNow) {
        start();
    }
}

Thread::~Thread() {
    if (mRecord->detached && letRunningThreadGo(*mRecord)) {
        return;
    }
    reapRun(*mRecord, nullptr);
    delete mRecord;
}

bool Thread::start() {
    if (!mRecord->gate.acquire(false)) {
        return false; // a run is going
    }
    reapRun(*mRecord, nullptr);
    ThreadNative& native = *mRecord->native;
    native.running.store(true);
    native.handedOff.store(false);
    if (!createThread(*mRecord)) {
        native.running.store(false);
        mRecord->gate.release();
        return false;
    }
    logThreadEvent(*mRecord, "'%s' thread started", "<'anonymous:%p>' thread started");
    return true;
}

// Reads the run state rather than probing the gate: taking the gate even briefly would
// make a concurrent start do nothing.
bool Thread::isRunning() const {
    return mRecord->native->running.load();
}

bool Thread::join(S32* result) {
    if (mRecord->detached) {
        return false;
    }
    return reapRun(*mRecord, result);
}

bool Thread::cancel() {
    ThreadNative& native = *mRecord->native;
    return native.joinable && pthread_cancel(native.handle) == 0;
}

void registerThreadName() {
    ScopedMutexLock lock(threadMapMutex());
    threadMap().emplace(MainThreadHandle, &mainThreadRecord());
}

const ThreadRecord* currentThreadRecord() {
    ScopedMutexLock lock(threadMapMutex());
    auto found = threadMap().find(pthread_self());
    return found != threadMap().end() ? found->second : nullptr;
}

U64 currentThreadIdentity() {
    return static_cast<U64>(pthread_self());
}

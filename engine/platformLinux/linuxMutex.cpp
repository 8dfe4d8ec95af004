// Recursive mutex over a POSIX mutex.
#include "platform/platformMutex.h"

#include "core/log.h"

#include <cerrno>
#include <iterator>
#include <pthread.h>

// Holds the native mutex behind Mutex and turns pthread error codes into log lines. The
// constructor records in ready whether the mutex could be set up; lock and unlock check it first
// and report EINVAL without touching the mutex when it is false. A failure in either goes through
// loggedErrorCode and then logErrorText, which searches the table belonging to that operation.
struct MutexData {
    pthread_mutex_t mutex{};
    bool ready = false; // false when creation failed: every operation then fails
};

// Condition waits on the native mutex; linuxCondition.cpp declares this again.
pthread_mutex_t* nativeMutex(MutexData* data) {
    return &data->mutex;
}

namespace {

struct ErrorText {
    S32 code;
    const char* text;
};

// Keyed by logged codes, not raw ones, which is why deadlock appears as 36 although EDEADLK is 35
// on Linux.
const ErrorText LockErrorTexts[] = {
    {11, "mutex locks exceeded"},
    {16, "mutex is already locked"},
    {22, "mutex is not initialized"},
    {36, "the current thread already owns the mutex"},
};

const ErrorText UnlockErrorTexts[] = {
    {1, "this thread does not own the mutex"},
    {22, "mutex is not initialized"},
};

// Logged codes keep the numbering readers of our logs know, in which the deadlock code is
// 36; the others agree with Linux.
S32 loggedErrorCode(int error) {
    return error == EDEADLK ? 36 : error;
}

// A code without an entry adds nothing; the caller has already logged its number.
void logErrorText(S32 code, const ErrorText* texts, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (texts[i].code == code) {
            Con::logError("%s", texts[i].text);
            return;
        }
    }
}

bool initRecursiveMutex(pthread_mutex_t* mutex) {
    pthread_mutexattr_t attributes;
    int error = pthread_mutexattr_init(&attributes);
    if (error != 0) {
        Con::logError("unable to initialize new mutex attributes, error: %d",
                      loggedErrorCode(error));
        return false;
    }
    // Lets the owning thread lock again without deadlocking; two locks then need two unlocks
    // before another thread gets in.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    error = pthread_mutex_init(mutex, &attributes);
    // The attributes matter only during pthread_mutex_init, so they are released whether or not it
    // succeeded.
    pthread_mutexattr_destroy(&attributes);
    if (error != 0) {
        Con::logError("unable to initialize mutex, error: %d", loggedErrorCode(error));
        return false;
    }
    return true;
}

} // namespace

Mutex::Mutex() : mData(new MutexData) {
    mData->ready = initRecursiveMutex(&mData->mutex);
}

Mutex::~Mutex() {
    // Destroying a mutex that was never initialized is undefined.
    if (mData->ready) {
        pthread_mutex_destroy(&mData->mutex);
    }
    delete mData;
}

bool Mutex::lock(bool block) {
    int error = EINVAL;
    if (mData->ready) {
        // A non-blocking attempt on a mutex held by another thread gives EBUSY, 16, so it is
        // logged as an error and returns false.
        error = block ? pthread_mutex_lock(&mData->mutex) : pthread_mutex_trylock(&mData->mutex);
    }
    if (error == 0) {
        return true;
    }
    const S32 code = loggedErrorCode(error);
    Con::logError("Mutex::lock error: %d", code);
    logErrorText(code, LockErrorTexts, std::size(LockErrorTexts));
    return false;
}

void Mutex::unlock() {
    const int error = mData->ready ? pthread_mutex_unlock(&mData->mutex) : EINVAL;
    if (error == 0) {
        return;
    }
    const S32 code = loggedErrorCode(error);
    Con::logError("Mutex::unlock error: %d", code);
    logErrorText(code, UnlockErrorTexts, std::size(UnlockErrorTexts));
}

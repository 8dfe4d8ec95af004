// Counting semaphores over POSIX unnamed semaphores.
#include "platform/platformSemaphore.h"

#include "core/log.h"

#include <cerrno>
#include <semaphore.h>

// Wraps one POSIX semaphore behind a pointer that stays null when creation fails. The constructor
// publishes that pointer only after sem_init succeeds, so acquire returns false and release does
// nothing on an object without a semaphore. The destructor destroys the semaphore before freeing
// its memory, so no thread may still be waiting on it then.
struct SemaphoreData {
    sem_t semaphore;
};

bool Semaphore::acquire(bool block) {
    if (mData == nullptr) {
        return false;
    }
    // A count of zero is an ordinary outcome here, so a failed try returns false without logging.
    if (!block) {
        return sem_trywait(&mData->semaphore) == 0;
    }
    // A signal handler running on this thread interrupts the wait; wait again.
    while (sem_wait(&mData->semaphore) != 0) {
        if (errno != EINTR) {
            Con::logError("Semaphore::acquire: wait failed, error: %d", errno);
            return false;
        }
    }
    return true;
}

void Semaphore::release() {
    if (mData != nullptr && sem_post(&mData->semaphore) != 0) {
        Con::logError("Semaphore::release: post failed, error: %d", errno);
    }
}

UnnamedSemaphore::UnnamedSemaphore(U32 initialCount) {
    SemaphoreData* data = new SemaphoreData;
    if (sem_init(&data->semaphore, 0, initialCount) != 0) {
        Con::logError("UnnamedSemaphore: unable to create a semaphore with count %u, error: %d",
                      initialCount, errno);
        delete data;
        return;
    }
    mData = data;
}

UnnamedSemaphore::~UnnamedSemaphore() {
    if (mData != nullptr) {
        sem_destroy(&mData->semaphore);
        delete mData;
        mData = nullptr;
    }
}

// Counting semaphores.
#pragma once

#include "platform/types.h"

struct SemaphoreData;

class Semaphore {
public:
    // Waits for a count when block is true; otherwise takes one only when the count is
    // above 0. True when a count was taken.
    virtual bool acquire(bool block = true);
    // Adds one to the count, waking one waiter.
    virtual void release();
    virtual ~Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

protected:
    Semaphore() = default;
    // Null when the semaphore could not be created: acquire then fails.
    SemaphoreData* mData = nullptr;
};

// A semaphore private to this process.
class UnnamedSemaphore : public Semaphore {
public:
    explicit UnnamedSemaphore(U32 initialCount);
    ~UnnamedSemaphore() override;
};

// MultiProcess: the worker pool for running one job over a range of indices. This program
// fixes it to one processor, so it starts no worker thread and parallel mode cannot be
// switched on.
#pragma once

#include "platform/types.h"

// One job of the pool: an operation called once per index of its range.
class MultiProcessJob {
public:
    virtual ~MultiProcessJob() = default;
    virtual void process(void* argument, U32 index) = 0;
};

class MultiProcess {
public:
    // Logs that parallel processing is off. The application makes the one pool once game
    // start has succeeded and deletes it when the main loop has ended.
    MultiProcess();
    virtual ~MultiProcess();
    MultiProcess(const MultiProcess&) = delete;
    MultiProcess& operator=(const MultiProcess&) = delete;

    // The pool while it exists, else null.
    static MultiProcess* instance() { return smInstance; }

    // Script requests ("MP_setThreaded", "MP_setSingle"): each logs its answer.
    void setThreaded();
    void setSingle();

    // The job the next run covers: indices firstIndex up to, not including, endIndex, each
    // handed to the job with the argument. The job belongs to the caller.
    void setJob(MultiProcessJob* job, void* argument, U32 firstIndex, U32 endIndex);
    // Runs the job on the calling thread, index by index in order; nothing without a job.
    void runSerial();

private:
    MultiProcessJob* mJob = nullptr;
    void* mJobArgument = nullptr;
    U32 mFirstIndex = 0;
    U32 mEndIndex = 0;

    static MultiProcess* smInstance;
};

// MultiProcess: the worker pool that runs one job over a range of indices. This program
// fixes it to one processor, so it starts no worker thread.
#pragma once

class MultiProcess {
public:
    // Logs that parallel processing is off.
    MultiProcess();
    virtual ~MultiProcess() = default;
    MultiProcess(const MultiProcess&) = delete;
    MultiProcess& operator=(const MultiProcess&) = delete;
};

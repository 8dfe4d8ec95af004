// MultiProcess: the worker pool for running one job over a range of indices. This program
// fixes it to one processor, so it starts no worker thread and parallel mode cannot be
// switched on.
#pragma once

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

private:
    static MultiProcess* smInstance;
};

// CURLManager: the HTTP transfers on the worker thread "CURL".
#pragma once

class CURLManager {
public:
    // Starts the worker thread (game start); stops it and aborts the transfers (exit).
    static void init();
    static void shutdown();
    // Once per main-loop iteration: delivers the transfers' buffered data to their
    // callbacks.
    static void flushAll();
};

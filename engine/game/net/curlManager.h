// CURLManager: the one owner of the running HTTP transfers. The worker thread "CURL" drives
// every transfer on one libcurl multi handle; once per frame the main thread hands what
// arrived to the transfer objects (flushAll).
//
// Threads: the worker performs and marks completions under the recursive transfer lock;
// the main thread adds, removes and flushes under the same lock, so the two never touch a
// transfer at once. Lock order: transfer lock, then an object's buffer or progress lock.
#pragma once

#include "platform/types.h"

class CURLObject;
class Mutex;

class CURLManager {
public:
    // Game start: starts the worker (a second call only logs). Exit: stops the worker,
    // then aborts and deletes the objects still attached, calling none of their callbacks.
    static void init();
    static void shutdown();
    // Once per main-loop iteration: each attached object's flush, in handle order. An
    // object that a flush stops, deletes or starts is neither skipped nor visited twice.
    static void flushAll();

    // Attaches the object's transfer. False while shutting down or before init, for a null
    // object, for an object without a handle (which ends finished with result 2) and for
    // one already attached.
    static bool add(CURLObject* object);
    // Detaches the object's transfer when it is attached.
    static void remove(CURLObject* object);
    // Logs the count and each attached object with its URL (script "dumpCURLObjects").
    static void dumpObjects();
};

// Holds the transfer lock for a scope while the manager runs, so that the worker performs
// nothing meanwhile: the main thread takes it to change options of an attached transfer.
class CURLTransferLock {
public:
    CURLTransferLock();
    ~CURLTransferLock();
    CURLTransferLock(const CURLTransferLock&) = delete;
    CURLTransferLock& operator=(const CURLTransferLock&) = delete;

private:
    Mutex* mMutex;
};

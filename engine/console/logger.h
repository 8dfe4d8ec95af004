// Logger: a logger that keeps the lines it takes in memory (the console's scroll-back), and
// the script class "Logger".
#pragma once

#include "console/simObject.h"
#include "core/baseLogger.h"
#include "core/chunkAllocator.h"
#include "core/vector.h"
#include "platform/platformMutex.h"

// One queued piece of a line: tabs shown as "^", one record per line of a multi-line text.
struct LogRecord {
    U32 level;
    U32 systems;
    const char* text; // lives as long as the logger
};

// The queue only grows. Lines may arrive on any thread while the main thread reads the
// queue, so both sides hold the logger's lock (lockQueue / unlockQueue).
//
// As a script object a logger takes only the lines given to its script method "log"; only
// the console's own loggers are attached to the logging core. A logger never registered is
// deleted like any native object.
class Logger : public BaseLogger, public SimObject {
public:
    DECLARE_CONOBJECT(Logger, SimObject);

    Logger();
    ~Logger() override;

    void log(U32 systemBit, const Con::LogLine& line) override;

    Vector<LogRecord>& lockQueue();
    void unlockQueue();
    // While queueing is off (a dedicated server keeps no scroll-back), lines are dropped.
    void setQueueing(bool queueing);
    bool isQueueing() const;
    // Kept for the logger's life; null clears it.
    void setErrOrWarnScriptCallback(const char* name);
    const char* getErrOrWarnScriptCallback() const { return mErrOrWarnScriptCallback; }

protected:
    // Recursive; guards the queue, and the file of a FileLogger.
    Mutex& lock() { return mMutex; }

private:
    const char* copyPiece(const char* piece, U32 length);

    bool mQueueing = true;
    Vector<LogRecord> mQueue;
    ChunkAllocator mTexts;
    char* mErrOrWarnScriptCallback = nullptr;
    mutable Mutex mMutex;
};

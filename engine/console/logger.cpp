// Logger's in-memory line queue.
#include "console/logger.h"

#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

// Cuts the text of a log line at its newlines and queues each piece as a record, with the text
// copied into storage the logger owns. The mutex guards both the queue and the queueing flag, and
// a reader keeps it between lockQueue and unlockQueue.
IMPLEMENT_CONOBJECT(Logger);

Logger::Logger() : mTexts(StringTable::StorageBlockSize) {}

Logger::~Logger() {
    memoryFree(mErrOrWarnScriptCallback);
}

void Logger::log(U32 systemBit, const Con::LogLine& line) {
    ScopedMutexLock hold(mMutex);
    if (!mQueueing) {
        return;
    }
    const char* piece = line.text ? line.text : "";
    for (;;) {
        const U32 length = stringSpanNotIn(piece, "\n");
        mQueue.pushBack(LogRecord{line.level, line.systems, copyPiece(piece, length)});
        // Reaching the end of the text stops the loop: "a\nb" queues "a" and "b", while "a\n"
        // queues "a" and an empty record.
        if (piece[length] != '\n') {
            return;
        }
        piece += length + 1;
    }
}

// Returns with the lock held, so each call needs a matching unlockQueue.
Vector<LogRecord>& Logger::lockQueue() {
    mMutex.lock(true);
    return mQueue;
}

void Logger::unlockQueue() {
    mMutex.unlock();
}

void Logger::setQueueing(bool queueing) {
    ScopedMutexLock hold(mMutex);
    mQueueing = queueing;
}

bool Logger::isQueueing() const {
    ScopedMutexLock hold(mMutex);
    return mQueueing;
}

void Logger::setErrOrWarnScriptCallback(const char* name) {
    memoryFree(mErrOrWarnScriptCallback);
    mErrOrWarnScriptCallback = stringDuplicate(name, __FILE__, __LINE__);
}

const char* Logger::copyPiece(const char* piece, U32 length) {
    char* text = static_cast<char*>(mTexts.allocate(length + 1));
    for (U32 i = 0; i < length; ++i) {
        text[i] = piece[i] == '\t' ? '^' : piece[i];
    }
    text[length] = '\0';
    return text;
}

// The worker pool fixed to one processor, and its script functions.
#include "platform/multiProcess.h"

#include "console/consoleFunctions.h"
#include "core/log.h"

// Runs jobs one index at a time on the calling thread: setJob stores the job with its range, and
// runSerial then works through it. The constructor and destructor keep the shared instance
// pointer, and the script functions reach the pool through poolFor, which logs an error when there
// is none.
MultiProcess* MultiProcess::smInstance = nullptr;

MultiProcess::MultiProcess() {
    smInstance = this;
    Con::logInfo("Parallel Processing disabled because you only have one CPU");
}

MultiProcess::~MultiProcess() {
    smInstance = nullptr;
}

void MultiProcess::setThreaded() {
    Con::logError("Parallel Processing not possible on 1 CPU");
}

void MultiProcess::setSingle() {
    Con::logError("Parallel Processing disabled by user request");
}

// Nothing runs yet. A null job is accepted and makes runSerial return at once.
void MultiProcess::setJob(MultiProcessJob* job, void* argument, U32 firstIndex, U32 endIndex) {
    mJob = job;
    mJobArgument = argument;
    mFirstIndex = firstIndex;
    mEndIndex = endIndex;
}

void MultiProcess::runSerial() {
    if (!mJob) {
        return;
    }
    // The end is exclusive: a range of 2 to 5 processes 2, 3 and 4.
    for (U32 index = mFirstIndex; index < mEndIndex; ++index) {
        mJob->process(mJobArgument, index);
    }
}

namespace {

// Scripts run before the pool exists (the mods' start) and after it is gone.
MultiProcess* poolFor(const char* caller) {
    MultiProcess* pool = MultiProcess::instance();
    if (!pool) {
        Con::logError("%s: there is no worker pool outside the main loop", caller);
    }
    return pool;
}

} // namespace

ConsoleFunction(MP_setThreaded, void, 1, 1, "") {
    if (MultiProcess* pool = poolFor(argv[0])) {
        pool->setThreaded();
    }
}

ConsoleFunction(MP_setSingle, void, 1, 1, "") {
    if (MultiProcess* pool = poolFor(argv[0])) {
        pool->setSingle();
    }
}

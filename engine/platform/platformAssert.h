// Assertion reports. Warnings are only logged; every other kind is logged, shown, and
// ends the process with exit code 1 unless a developer chooses to debug.
#pragma once

#include "platform/types.h"

enum AssertKind : U32 {
    AssertUnknown = 0,
    AssertFatalIsv = 1, // fatal error caused by content or use
    AssertFatal = 2,    // fatal programming error
    AssertWarning = 3,  // logged only
};

const char* assertKindName(U32 kind);

void reportAssert(U32 kind, const char* file, U32 line, const char* message);

// The one installed handler; without it reports only go to standard output.
class PlatformAssert {
public:
    void process(U32 kind, const char* file, U32 line, const char* message);
    // Retry/cancel box when retry is allowed (true on retry), else an information box.
    bool askUser(const char* title, const char* message, bool allowRetry);
    bool processing() const { return mProcessing; }

private:
    volatile bool mProcessing = false;
};

void installAssertHandler();
void removeAssertHandler();
bool isAssertBeingProcessed();

#define AssertFatal(condition, message)                                                        \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            reportAssert(AssertFatal, __FILE__, __LINE__, (message));                          \
        }                                                                                      \
    } while (0)

#define AssertISV(condition, message)                                                          \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            reportAssert(AssertFatalIsv, __FILE__, __LINE__, (message));                       \
        }                                                                                      \
    } while (0)

#define AssertWarn(condition, message)                                                         \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            reportAssert(AssertWarning, __FILE__, __LINE__, (message));                        \
        }                                                                                      \
    } while (0)

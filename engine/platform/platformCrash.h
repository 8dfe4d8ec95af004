// Crash handling: the fault handler installed at program entry, the names of the faults
// it reports, and the reply of the crash-report service.
#pragma once

#include "platform/types.h"

// The fault codes the report names in its "err" field.
namespace CrashCode {
constexpr U32 DatatypeMisalignment = 0x80000002;
constexpr U32 AccessViolation = 0xC0000005;
constexpr U32 InvalidHandle = 0xC0000008;
constexpr U32 IllegalInstruction = 0xC000001D;
constexpr U32 ArrayBoundsExceeded = 0xC000008C;
constexpr U32 FltDenormalOperand = 0xC000008D;
constexpr U32 FltDivideByZero = 0xC000008E;
constexpr U32 FltInexactResult = 0xC000008F;
constexpr U32 FltInvalidOperation = 0xC0000090;
constexpr U32 FltOverflow = 0xC0000091;
constexpr U32 FltStackCheck = 0xC0000092;
constexpr U32 FltUnderflow = 0xC0000093;
constexpr U32 IntegerDivideByZero = 0xC0000094;
constexpr U32 IntegerOverflow = 0xC0000095;
constexpr U32 StackOverflow = 0xC00000FD;
constexpr U32 Abort = 0x40000015; // abort() has no name of its own: "(unknown)"
} // namespace CrashCode

// The report's name of a fault code; "(unknown)" for any code without one.
const char* exceptionName(U32 code);

// The fault code of a signal with its si_code. A segmentation fault whose address lies
// within a page below the faulting thread's stack pointer ran out of stack.
U32 crashCodeForSignal(S32 signal, S32 signalCode, U64 faultAddress, U64 stackPointer);

// The location text: the faulting instruction's address in upper-case hexadecimal, at
// least eight digits (all of a 64-bit address when it needs more). size >= 17.
void formatCrashLocation(U64 address, char* buffer, U32 size);

// A description of the operating system: the distribution's name, the kernel release and
// the machine ("Debian GNU/Linux 12 (bookworm) 6.1.0-18-amd64 x86_64"); built once.
const char* describeOperatingSystem();

// Installs the fault handler for the product (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT on
// a stack of their own). On a fault it writes what it knows without taking a lock or
// memory, and a separate reporter process logs it, asks the member, and posts the report.
void installCrashHandler(const char* productName, const char* makerName);
// Removes the fault handler again (the system's default handling applies).
void removeCrashHandler();
// A signal stack of its own for the calling thread while the object lives, so that a
// thread that ran out of stack is reported too; nothing without an installed handler.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* mStack = nullptr;
};

// True while the fault handler runs.
bool isCrashing();

// Copies the settings the fault handler sends with a report ("$Net::CrashURL",
// "$Player::Name", "NonInteractive" and the console log's name) into the handler's own
// buffers. The main loop calls it once per pass, since a fault handler may not look
// variables up.
void refreshCrashSettings();

// The program started as the crash reporter (normally the process's own program). Tests
// name the real program here.
void setCrashReporterProgram(const char* path);

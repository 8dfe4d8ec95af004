// The fault handler. A fault handler may not take a lock or memory (the fault may have hit
// inside either), so it only formats into buffers of its own, writes its dump file with
// plain system calls, and hands the rest to a reporter process it starts:
//
//   handler -> reporter (fd 3): "key=value" lines of the crash record, then "end"
//   reporter -> handler (fd 4): "yes" or "no", the member's answer
//   handler -> reporter (fd 3): after "yes", the dump's path and message, then "end"
//
// Then the handler ends the process with the signal's default action.
#include "platform/platformCrash.h"

#include "console/consoleVariables.h"
#include "console/consoleLogger.h"
#include "console/logFile.h"
#include "core/log.h"
#include "platform/buildInfo.h"
#include "platform/platformString.h"
#include "platformLinux/crashReporter.h"
#include "platformLinux/terminalMode.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

// Reports a fatal signal and then lets it end the process. installCrashHandler gathers in gState
// what a report needs while the program is still healthy, and refreshCrashSettings renews the
// changing part. On a fault, crashFilter works out the fault's code, place and call stack, and
// runReport sends them to a reporter process, writes the dump if the answer is yes and waits for
// the reporter to finish. Threads other than the installing one need a ThreadCrashStack to have a
// stack of their own for the handler.
extern char** environ;

namespace {

constexpr U32 PathSize = 1024;
constexpr U32 TextSize = 1024;
constexpr U32 QuestionSize = 2048;
// Holds every field of buildRecord at its full size (about 7000 bytes, the question's 2048 being
// the largest), so the closing "end" line is not cut off. Check this sum when a field is added or
// enlarged.
constexpr U32 RecordSize = 16384;
constexpr U32 AltStackBytes = 256 * 1024;
constexpr S32 MaxFrames = 64;
// Installing and removing both walk this list, so a signal added here is handled and reset alike.
constexpr S32 HandledSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The settings a report carries, copied by the main loop into one slot while the handler
// reads the other.
struct CrashSettings {
    char url[TextSize];
    char user[TextSize];
    char logPath[PathSize];
    bool nonInteractive;
};

// Everything the handler reads or writes lies in this one static object, because it may not
// allocate. The part up to currentSettings is filled outside the handler.
struct CrashState {
    bool installed = false;
    char productName[256] = {};
    char makerName[256] = {};
    char question[QuestionSize] = {};
    char tempFolder[PathSize] = {};
    char reporterProgram[PathSize] = {};
    char buildText[64] = {};
    char osText[512] = {};
    CrashSettings settings[2] = {};
    std::atomic<int> currentSettings{0};
    // Filled while the handler runs.
    char location[32] = {};
    char callStack[TextSize] = {};
    char dumpPath[PathSize] = {};
    char dumpMessage[PathSize + 128] = {};
    char record[RecordSize] = {};
};

// Shared by the whole process without a lock; only the settings index is atomic.
CrashState gState;
std::atomic<bool> gCrashing{false};
// Set by the first fault and cleared only by installCrashHandler, so the handler makes one report
// per installation.
std::atomic<bool> gInFilter{false};
// The handler's stack for the thread that installs it. After a stack overflow the normal stack has
// no room left to run a handler on.
alignas(16) char gAltStack[AltStackBytes];

// ---- Signal-safe formatting ----------------------------------------------------------------

// Appends to a fixed buffer, always terminated; what does not fit is cut.
struct SafeText {
    char* buffer;
    U32 size;
    U32 length = 0;
    // The size must be at least 1, since the terminator is written at once.
    SafeText(char* target, U32 targetSize) : buffer(target), size(targetSize) { buffer[0] = '\0'; }
    void add(const char* text) {
        // One byte is kept back for the terminator, and a null text adds nothing.
        for (; text && *text && length + 1 < size; ++text) {
            buffer[length++] = *text;
        }
        buffer[length] = '\0';
    }
    // Line breaks would split a record line; they become blanks.
    void addValue(const char* text) {
        for (; text && *text && length + 1 < size; ++text) {
            buffer[length++] = (*text == '\n' || *text == '\r') ? ' ' : *text;
        }
        buffer[length] = '\0';
    }
    void addDecimal(U64 value) {
        char digits[24];
        U32 count = 0;
        // Digits come out lowest first and are added backwards: 507 is stored as 7, 0, 5. The loop
        // runs at least once, so 0 gives "0"; the largest U64 needs 20 of the 24 places.
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value);
        while (count) {
            char one[2] = {digits[--count], '\0'};
            add(one);
        }
    }
    void addField(const char* key, const char* value) {
        add(key);
        add("=");
        addValue(value);
        add("\n");
    }
};

void copyText(char* target, U32 size, const char* text) {
    SafeText out(target, size);
    out.add(text);
}

// A pipe or file may take only part of the data, so the loop goes on from where the last write
// stopped. A signal that interrupts a write just repeats it.
bool writeAll(int fd, const char* data, U32 length) {
    while (length) {
        const ssize_t written = write(fd, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        length -= U32(written);
    }
    return true;
}

bool writeText(int fd, const char* text) {
    return writeAll(fd, text, U32(strlen(text)));
}

// ---- Dump file --------------------------------------------------------------------------------

// The dump: what the fault was and the faulting thread's frames. The file is made afresh
// (an older one of the same name is removed first, and nothing is written through a link).
S32 writeMiniDump(S32 signal, U32 code, U64 faultAddress) {
    // The folder already ends in "/", so product "Game" in process 1234 gives
    // "/tmp/Game_1234.dmp".
    SafeText path(gState.dumpPath, sizeof(gState.dumpPath));
    path.add(gState.tempFolder);
    path.add(gState.productName);
    path.add("_");
    path.addDecimal(U64(getpid()));
    path.add(".dmp");
    SafeText message(gState.dumpMessage, sizeof(gState.dumpMessage));
    unlink(gState.dumpPath);
    const int fd =
        open(gState.dumpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved first, before any later call can change errno.
        const S32 error = errno;
        message.add("Failed to create minidump file '");
        message.add(gState.dumpPath);
        message.add("' (error ");
        message.addDecimal(U64(error));
        message.add(")");
        gState.dumpPath[0] = '\0';
        return error;
    }
    char head[512];
    SafeText text(head, sizeof(head));
    text.add(gState.productName);
    text.add(" crash dump\nsignal: ");
    text.addDecimal(U64(signal));
    text.add("\nfault: ");
    text.add(exceptionName(code));
    text.add("\naddress: ");
    text.add(gState.location);
    char hex[32];
    formatCrashLocation(faultAddress, hex, sizeof(hex));
    text.add("\nfault address: ");
    text.add(hex);
    text.add("\nprocess: ");
    text.addDecimal(U64(getpid()));
    text.add("\nframes:\n");
    void* frames[MaxFrames];
    const S32 count = backtrace(frames, MaxFrames);
    bool written = writeText(fd, head);
    if (written && count > 0) {
        // Writes the symbols straight to the descriptor; backtrace_symbols would allocate its
        // result. Only the head decides whether the dump counts as written.
        backtrace_symbols_fd(frames, count, fd);
    }
    // Taken before close, which may set errno itself.
    const S32 error = written ? 0 : errno;
    close(fd);
    if (!written) {
        message.add("Failed to save minidump file to '");
        message.add(gState.dumpPath);
        message.add("' (error ");
        message.addDecimal(U64(error));
        message.add(")");
        gState.dumpPath[0] = '\0';
        return error;
    }
    message.add("Saved minidump file to '");
    message.add(gState.dumpPath);
    message.add("'");
    return 0;
}

// ---- Reporter process ---------------------------------------------------------------------

// A descriptor moved to target in a child about to run another program; it stays open
// across the program start.
bool moveDescriptor(int fd, int target) {
    if (fd == target) {
        // dup2 onto the same number does nothing and would leave the close-on-exec flag set, so
        // the flag is cleared by hand.
        return fcntl(fd, F_SETFD, 0) == 0;
    }
    return dup2(fd, target) == target;
}

// Starts the reporter with the record pipe as its descriptor 3 and the answer pipe as 4.
pid_t startReporter(int recordRead, int answerWrite) {
    // The bare system call skips the C library's fork handlers, which may take locks that the
    // faulting thread already holds.
    const pid_t child = pid_t(syscall(SYS_fork));
    // Covers the parent, which gets the child's id, and a failed fork, which gives -1.
    if (child != 0) {
        return child;
    }
    // Both are first moved above the targets, so that neither overwrites the other.
    const int record = fcntl(recordRead, F_DUPFD, 10);
    const int answer = fcntl(answerWrite, F_DUPFD, 10);
    if (record < 0 || answer < 0 || !moveDescriptor(record, CrashReporter::RecordFd) ||
        !moveDescriptor(answer, CrashReporter::AnswerFd)) {
        _exit(127);
    }
    // The copies made from 10 up carry no close-on-exec flag, so they are closed here together
    // with every other descriptor from 5 up.
    syscall(SYS_close_range, 5u, ~0u, 0u);
    char* const argv[] = {gState.reporterProgram, const_cast<char*>(CrashReporter::Option),
                          nullptr};
    execve(gState.reporterProgram, argv, environ);
    // Reached only when the program could not be started. _exit runs no exit handlers or
    // destructors of the copied process; the handler then reads end of file instead of an answer.
    _exit(127);
}

void buildRecord(const char* name, const CrashSettings& settings) {
    // Keys are written as they stand, while addField turns line breaks in values into blanks. A
    // call stack of several lines therefore stays one record line.
    SafeText record(gState.record, sizeof(gState.record));
    record.add("pid=");
    record.addDecimal(U64(getpid()));
    record.add("\n");
    record.addField("app", gState.productName);
    record.addField("build", gState.buildText);
    record.addField("os", gState.osText);
    record.addField("location", gState.location);
    record.addField("user", settings.user);
    record.addField("err", name);
    record.addField("log", settings.logPath);
    record.addField("url", settings.url);
    record.addField("noninteractive", settings.nonInteractive ? "1" : "0");
    record.addField("question", gState.question);
    record.addField("callstack", gState.callStack);
    record.add("end\n");
}

// Reads the reporter's answer: true only for "yes".
bool readAnswer(int fd) {
    char answer[8] = {};
    U32 length = 0;
    while (length + 1 < sizeof(answer)) {
        // Reads byte by byte up to the line break, so nothing after the answer is taken from the
        // pipe. End of file, an error or seven characters end it too, and a reporter that dies
        // silently counts as "no".
        const ssize_t got = read(fd, answer + length, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || answer[length] == '\n') {
            break;
        }
        ++length;
    }
    answer[length] = '\0';
    return strcmp(answer, "yes") == 0;
}

// Without a reporter the fault is at least named on standard error.
void reportOnStandardError(const char* name) {
    char line[TextSize + 128];
    SafeText text(line, sizeof(line));
    text.add("Client crashed @ ");
    text.add(gState.location);
    text.add(". - ");
    text.add(name);
    text.add("\n");
    writeText(STDERR_FILENO, line);
}

// Both pipes are made before the reporter starts. Failing to make them, having no program path or
// failing to fork falls back to a line on standard error.
void runReport(S32 signal, U32 code, U64 faultAddress) {
    const char* name = exceptionName(code);
    // The index is loaded once, so the whole record comes from a single slot.
    const CrashSettings& settings = gState.settings[gState.currentSettings.load()];
    buildRecord(name, settings);
    int recordPipe[2];
    int answerPipe[2];
    if (pipe2(recordPipe, O_CLOEXEC) != 0) {
        reportOnStandardError(name);
        return;
    }
    if (pipe2(answerPipe, O_CLOEXEC) != 0) {
        close(recordPipe[0]);
        close(recordPipe[1]);
        reportOnStandardError(name);
        return;
    }
    const pid_t reporter =
        gState.reporterProgram[0] ? startReporter(recordPipe[0], answerPipe[1]) : -1;
    close(recordPipe[0]);
    // The handler must give up its own copy of the answer's write end; otherwise readAnswer would
    // never see end of file from a reporter that died.
    close(answerPipe[1]);
    if (reporter < 0) {
        reportOnStandardError(name);
    } else if (writeText(recordPipe[1], gState.record) && readAnswer(answerPipe[0])) {
        writeMiniDump(signal, code, faultAddress);
        // The record has been sent by now, so its buffer is used again for the reply.
        SafeText reply(gState.record, sizeof(gState.record));
        reply.addField("dump", gState.dumpPath);
        reply.addField("message", gState.dumpMessage);
        reply.add("end\n");
        writeText(recordPipe[1], gState.record);
    }
    // Closing the pipe gives the reporter an end of file, so it is not left waiting for more when
    // there was no "yes". This has to come before the wait below.
    close(recordPipe[1]);
    close(answerPipe[0]);
    if (reporter > 0) {
        int status = 0;
        // Waits until the reporter is done, because the process ends soon after this returns.
        while (waitpid(reporter, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

U64 contextRegister(void* context, int index) {
    const ucontext_t* machine = static_cast<const ucontext_t*>(context);
    // A missing context yields 0, which crashCodeForSignal takes as an unknown stack pointer.
    return machine ? U64(machine->uc_mcontext.gregs[index]) : 0;
}

void crashFilter(int signal, siginfo_t* info, void* context) {
    // A fault while the handler runs is not caught again.
    if (gInFilter.exchange(true)) {
        // Handlers go back to the default first, so the raised signal ends the process instead of
        // coming back here.
        removeCrashHandler();
        raise(signal);
        return;
    }
    // Lets other code see through isCrashing that a report is under way.
    gCrashing = true;
    restoreConsoleTerminal(); // the shell gets its line editing and echo back
    const U64 instruction = contextRegister(context, REG_RIP);
    const U64 faultAddress = info ? U64(reinterpret_cast<uintptr_t>(info->si_addr)) : 0;
    const U32 code = crashCodeForSignal(signal, info ? info->si_code : 0, faultAddress,
                                        contextRegister(context, REG_RSP));
    // The location and call stack must be in gState before runReport, which copies both into the
    // record.
    formatCrashLocation(instruction, gState.location, sizeof(gState.location));
    Con::callStackText(gState.callStack, sizeof(gState.callStack));
    runReport(signal, code, faultAddress);
    gCrashing = false;
    // The default action ends the process once the handler returns.
    removeCrashHandler();
    // A signal is blocked while its own handler runs, so this one stays pending until the return.
    raise(signal);
}

// "/" ended; $TMPDIR when it names an absolute folder, else "/tmp".
void findTempFolder() {
    const char* folder = getenv("TMPDIR");
    if (!folder || folder[0] != '/') {
        // An unset or relative folder ends up here. A relative one would depend on the working
        // folder at the time of the fault.
        folder = "/tmp";
    }
    copyText(gState.tempFolder, sizeof(gState.tempFolder), folder);
    const U32 length = U32(strlen(gState.tempFolder));
    // The slash is added only where it and the terminator still fit: "/var/tmp" becomes
    // "/var/tmp/".
    if (length && gState.tempFolder[length - 1] != '/' && length + 1 < sizeof(gState.tempFolder)) {
        gState.tempFolder[length] = '/';
        gState.tempFolder[length + 1] = '\0';
    }
}

void findOwnProgram() {
    // A path given earlier through setCrashReporterProgram is kept. Without one the program starts
    // itself again as the reporter.
    if (gState.reporterProgram[0]) {
        return;
    }
    // readlink adds no terminator, hence the byte kept back. A failure gives -1 and leaves the
    // path empty, which runReport treats as no reporter.
    const ssize_t length =
        readlink("/proc/self/exe", gState.reporterProgram, sizeof(gState.reporterProgram) - 1);
    gState.reporterProgram[length > 0 ? length : 0] = '\0';
}

// The console log: the working folder, "/" and the log's name.
void setLogPath(CrashSettings& settings, const char* logName) {
    char folder[PathSize];
    SafeText path(settings.logPath, sizeof(settings.logPath));
    // An absolute name is used as it is, and so is a relative one when the working folder cannot
    // be read.
    if (logName[0] != '/' && getcwd(folder, sizeof(folder))) {
        path.add(folder);
        path.add("/");
    }
    path.add(logName);
}

// Looks up console variables, which the handler must not do, so the values are copied here ahead
// of any fault.
void fillSettings(CrashSettings& settings) {
    copyText(settings.url, sizeof(settings.url), Con::getVariableValue("$Net::CrashURL"));
    copyText(settings.user, sizeof(settings.user), Con::getVariableValue("$Player::Name"));
    settings.nonInteractive = Con::getVariableBool("NonInteractive", false);
    const ConsoleFileLogger* logger = Con::getLogFileLogger();
    setLogPath(settings,
               logger && logger->getFileName() ? logger->getFileName() : Con::DefaultLogFileName);
}

} // namespace

// ---- Public --------------------------------------------------------------------------------

const char* exceptionName(U32 code) {
    struct Name {
        U32 code;
        const char* name;
    };
    static const Name names[] = {
        {CrashCode::DatatypeMisalignment, "DATATYPE MISALIGNMENT"},
        {CrashCode::AccessViolation, "ACCESS VIOLATION"},
        {CrashCode::InvalidHandle, "INVALID HANDLE"},
        {CrashCode::IllegalInstruction, "ILLEGAL INSTRUCTION"},
        {CrashCode::ArrayBoundsExceeded, "ARRAY BOUNDS EXCEEDED"},
        {CrashCode::FltDenormalOperand, "FLT DENORMAL OPERAND"},
        {CrashCode::FltDivideByZero, "FLT DIVIDE BY ZERO"},
        {CrashCode::FltInexactResult, "FLT INEXACT RESULT"},
        {CrashCode::FltInvalidOperation, "FLT INVALID OPERATION"},
        {CrashCode::FltStackCheck, "FLT STACK CHECK"},
        {CrashCode::FltUnderflow, "FLT UNDERFLOW"},
        {CrashCode::IntegerDivideByZero, "INTEGER DIVIDE BY ZERO"},
        {CrashCode::IntegerOverflow, "INTEGER OVERFLOW"},
        {CrashCode::StackOverflow, "STACK OVERFLOW"},
    };
    for (const Name& entry : names) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    return "(unknown)";
}

U32 crashCodeForSignal(S32 signal, S32 signalCode, U64 faultAddress, U64 stackPointer) {
    constexpr U64 StackSlackBytes = 4096;
    switch (signal) {
    case SIGSEGV:
        // A fault within 4096 bytes of the stack pointer counts as an overflow. With the pointer
        // at 0x7000, 0x6FF8 is one, while address 0 is an access violation because 0x1000 lies
        // below 0x7000. A stack pointer of 0 skips the test.
        if (stackPointer && faultAddress < stackPointer + StackSlackBytes &&
            faultAddress + StackSlackBytes >= stackPointer) {
            return CrashCode::StackOverflow;
        }
        return CrashCode::AccessViolation;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? CrashCode::DatatypeMisalignment
                                        : CrashCode::AccessViolation;
    case SIGILL:
        return CrashCode::IllegalInstruction;
    case SIGFPE:
        // The signal alone does not tell integer from floating-point faults; its code does.
        switch (signalCode) {
        case FPE_INTDIV:
            return CrashCode::IntegerDivideByZero;
        case FPE_INTOVF:
            return CrashCode::IntegerOverflow;
        case FPE_FLTDIV:
            return CrashCode::FltDivideByZero;
        case FPE_FLTOVF:
            return CrashCode::FltOverflow;
        case FPE_FLTUND:
            return CrashCode::FltUnderflow;
        case FPE_FLTRES:
            return CrashCode::FltInexactResult;
        case FPE_FLTINV:
            return CrashCode::FltInvalidOperation;
        case FPE_FLTSUB:
            return CrashCode::ArrayBoundsExceeded;
        default:
            return CrashCode::FltInvalidOperation;
        }
    default:
        return CrashCode::Abort;
    }
}

// Writes at least eight hexadecimal digits, without a prefix: 0x4A3F becomes "00004A3F". A longer
// address keeps all its digits, up to 16, and a buffer too small loses the lowest ones.
void formatCrashLocation(U64 address, char* buffer, U32 size) {
    static const char Digits[] = "0123456789ABCDEF";
    char reversed[16];
    U32 count = 0;
    do {
        reversed[count++] = Digits[address & 0xF];
        address >>= 4;
    } while (address);
    // Zeros added at the end of the reversed digits become leading ones when the loop below turns
    // them round.
    while (count < 8) {
        reversed[count++] = '0';
    }
    U32 at = 0;
    while (count && at + 1 < size) {
        buffer[at++] = reversed[--count];
    }
    if (size) {
        buffer[at] = '\0';
    }
}

const char* describeOperatingSystem() {
    // Built on the first call and kept. installCrashHandler makes that call early and copies the
    // text, so the handler reads no files for it.
    static char text[512];
    static bool built = false;
    if (built) {
        return text;
    }
    built = true;
    // Stays as the name when the release file cannot be opened.
    char name[256] = "Linux";
    if (int fd = open("/etc/os-release", O_RDONLY | O_CLOEXEC); fd >= 0) {
        char release[4096];
        const ssize_t got = read(fd, release, sizeof(release) - 1);
        close(fd);
        release[got > 0 ? got : 0] = '\0';
        CrashReporter::findOsName(release, name, sizeof(name));
    }
    struct utsname system = {};
    SafeText out(text, sizeof(text));
    out.add(name);
    if (uname(&system) == 0) {
        out.add(" ");
        out.add(system.release);
        out.add(" ");
        out.add(system.machine);
    }
    return text;
}

void installCrashHandler(const char* productName, const char* makerName) {
    // All of gState is filled before the signals are hooked up below, so a fault right after that
    // already finds a complete report.
    copyText(gState.productName, sizeof(gState.productName), productName);
    copyText(gState.makerName, sizeof(gState.makerName), makerName);
    copyText(gState.question, sizeof(gState.question),
             "The application has crashed. Would you like to submit an error report?");
    copyText(gState.buildText, sizeof(gState.buildText), buildVersionString());
    copyText(gState.osText, sizeof(gState.osText), describeOperatingSystem());
    findTempFolder();
    findOwnProgram();
    // Until the main loop runs: no address, no member, the default log name.
    CrashSettings& settings = gState.settings[gState.currentSettings.load()];
    // Clears the slot in use, so a second installation does not carry over old values.
    settings = CrashSettings{};
    setLogPath(settings, Con::DefaultLogFileName);
    // The first backtrace loads what it needs; the handler's one then takes nothing.
    void* frames[2];
    backtrace(frames, 2);
    stack_t stack = {};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof(gAltStack);
    // An alternate stack belongs to one thread, so this covers only the thread that installs the
    // handler.
    sigaltstack(&stack, nullptr);
    struct sigaction action = {};
    action.sa_sigaction = crashFilter;
    // SA_SIGINFO passes the fault address and context to crashFilter; SA_ONSTACK runs it on the
    // alternate stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (S32 signal : HandledSignals) {
        sigaction(signal, &action, nullptr);
    }
    // Arms the handler again after an earlier fault or removal.
    gInFilter = false;
    gState.installed = true;
}

void removeCrashHandler() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (S32 signal : HandledSignals) {
        sigaction(signal, &action, nullptr);
    }
    gState.installed = false;
}

ThreadCrashStack::ThreadCrashStack() {
    // Without a handler no stack is needed, so the handler must be installed before the threads
    // that want one start.
    if (!gState.installed) {
        return;
    }
    // 256 KiB of address space per thread; memory is used only for pages the handler touches.
    void* stack = mmap(nullptr, AltStackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (stack == MAP_FAILED) {
        return;
    }
    stack_t alternate = {};
    alternate.ss_sp = stack;
    alternate.ss_size = AltStackBytes;
    if (sigaltstack(&alternate, nullptr) != 0) {
        munmap(stack, AltStackBytes);
        return;
    }
    // Set only once the stack is registered, so the destructor undoes nothing that was not done.
    mStack = stack;
}

ThreadCrashStack::~ThreadCrashStack() {
    if (!mStack) {
        return;
    }
    // The stack is switched off before it is unmapped, or a later signal would run on memory that
    // is gone. This must happen on the thread that made the object, since the setting is per
    // thread.
    stack_t off = {};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(mStack, AltStackBytes);
}

bool isCrashing() {
    return gCrashing.load();
}

void refreshCrashSettings() {
    // Fills the slot not in use and then switches to it: with 0 current, slot 1 is written and
    // becomes current. Calls must not overlap, as two would fill the same slot.
    const int next = 1 - gState.currentSettings.load();
    fillSettings(gState.settings[next]);
    gState.currentSettings.store(next);
}

void setCrashReporterProgram(const char* path) {
    // An empty path set before installation is replaced by the running program; set afterwards, it
    // leaves only the line on standard error.
    copyText(gState.reporterProgram, sizeof(gState.reporterProgram), path);
}

// The fault handler: fault names, the service's reply, and real faults in child processes
// whose reports reach a local HTTP server through the real program as the reporter.
#include "platform/platformCrash.h"
#include "platformLinux/crashReporter.h"

#include "console/consoleVariables.h"
#include "platform/platformThread.h"
#include "support/tempDir.h"
#include "support/testHttpServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(CrashNames, SignalsMapToTheReportedFaultNames) {
    struct Case {
        int signal;
        int code;
        U64 faultAddress;
        U64 stackPointer;
        const char* name;
    };
    // A memory fault counts as a stack overflow when its address lies close to the stack pointer:
    // 0x7ffcfff8 is 8 bytes below 0x7ffd0000. Address 0, far below, and an address 0x100000 above
    // are plain access violations. For SIGBUS and SIGFPE the signal's code picks the name, and
    // pairs without a name of their own give "(unknown)".
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0x7ffd0000, "ACCESS VIOLATION"},
        {SIGSEGV, SEGV_MAPERR, 0x7ffcfff8, 0x7ffd0000, "STACK OVERFLOW"},
        {SIGSEGV, SEGV_ACCERR, 0x7ffd0000 + 0x100000, 0x7ffd0000, "ACCESS VIOLATION"},
        {SIGBUS, BUS_ADRALN, 0x1001, 0, "DATATYPE MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, 0x1000, 0, "ACCESS VIOLATION"},
        {SIGILL, ILL_ILLOPC, 0, 0, "ILLEGAL INSTRUCTION"},
        {SIGFPE, FPE_INTDIV, 0, 0, "INTEGER DIVIDE BY ZERO"},
        {SIGFPE, FPE_INTOVF, 0, 0, "INTEGER OVERFLOW"},
        {SIGFPE, FPE_FLTDIV, 0, 0, "FLT DIVIDE BY ZERO"},
        {SIGFPE, FPE_FLTUND, 0, 0, "FLT UNDERFLOW"},
        {SIGFPE, FPE_FLTRES, 0, 0, "FLT INEXACT RESULT"},
        {SIGFPE, FPE_FLTINV, 0, 0, "FLT INVALID OPERATION"},
        {SIGFPE, FPE_FLTSUB, 0, 0, "ARRAY BOUNDS EXCEEDED"},
        {SIGFPE, FPE_FLTOVF, 0, 0, "(unknown)"},
        {SIGABRT, SI_TKILL, 0, 0, "(unknown)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(
            exceptionName(crashCodeForSignal(c.signal, c.code, c.faultAddress, c.stackPointer)),
            c.name);
    }
    // No signal in the table leads to these two names, so their codes are passed directly.
    EXPECT_STREQ(exceptionName(0xC0000008), "INVALID HANDLE");
    EXPECT_STREQ(exceptionName(0xC0000092), "FLT STACK CHECK");
    EXPECT_STREQ(exceptionName(0), "(unknown)");
}

TEST(CrashLocation, AtLeastEightUpperCaseDigitsAndNoneLost) {
    // Sixteen digits of a 64-bit address and the terminator need 17 bytes, so nothing is cut here.
    // Short values are padded with zeros to eight digits, while the twelve digits of
    // 0x55d0deadbeef all stay.
    char text[20];
    formatCrashLocation(0x1a2b, text, sizeof(text));
    EXPECT_STREQ(text, "00001A2B");
    formatCrashLocation(0x55d0deadbeef, text, sizeof(text));
    EXPECT_STREQ(text, "55D0DEADBEEF");
    formatCrashLocation(0, text, sizeof(text));
    EXPECT_STREQ(text, "00000000");
}

TEST(CrashReply, SuccessCommentAddressAndErrorLines) {
    struct Case {
        const char* body;
        bool success;
        const char* comment;
        size_t errorLines;
    };
    // A line may end in a line feed, in a carriage return and line feed, or with the body. The
    // comment address is also found in the middle of a line, and such a line is not an error line.
    // In the failed reply "status=failed" and "disk full" make two error lines; the blank one is
    // not counted.
    const Case cases[] = {
        {"status=success\nUserCommentURL=https://crash.test/c?id=7\n", true,
         "https://crash.test/c?id=7", 0},
        {"status=success\r\nUserCommentURL=https://crash.test/c\r\n", true, "https://crash.test/c",
         0},
        {"status=success", true, "", 0},
        {"x UserCommentURL=http://a/b", false, "http://a/b", 0},
        {"status=failed\ndisk full\n\n", false, "", 2},
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        CrashReporter::Reply reply;
        CrashReporter::parseCrashReply(c.body, reply);
        EXPECT_EQ(reply.success, c.success);
        EXPECT_EQ(reply.commentAddress, c.comment);
        EXPECT_EQ(reply.errorLines.size(), c.errorLines);
    }
}

TEST(CrashOsName, PrettyNameOfOsReleaseWithoutQuotes) {
    struct Case {
        const char* release;
        const char* name;
    };
    const Case cases[] = {
        {"NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
         "Debian GNU/Linux 12 (bookworm)"},
        {"PRETTY_NAME=Plain", "Plain"},
        {"NAME=Other\n", "Linux"},
    };
    for (const Case& c : cases) {
        // The buffer starts with the fallback, which must survive when the text has no
        // PRETTY_NAME. The plain NAME entry is not used in its place.
        char name[64] = "Linux";
        CrashReporter::findOsName(c.release, name, sizeof(name));
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_NE(std::string(describeOperatingSystem()), "");
}

TEST(CrashReporterProgram, RefusesToRunWithoutTheHandlersPipes) {
    const std::string command =
        std::string(ENVIRONMENT_PROGRAM) + " -crashReport 3</dev/null 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// ---- Real faults ---------------------------------------------------------------------------

volatile std::uintptr_t gNowhere = 0;
// Being volatile, the zero is read at run time, so the compiler cannot work out the division
// beforehand or drop it.
volatile int gZero = 0;

// With the undefined-behaviour sanitizer switched off for this function, the write reaches the
// processor and raises the real signal instead of a sanitizer report.
__attribute__((no_sanitize("undefined"))) void writeThroughNull() {
    *reinterpret_cast<volatile int*>(gNowhere) = 1;
}

__attribute__((no_sanitize("undefined"))) void divideByZero() {
    volatile int result = 100 / gZero;
    (void)result;
}

// Each call must take its own stack. The volatile block costs 4096 bytes a frame, and adding
// block[0] after the call keeps the compiler from turning the recursion into a loop. A stack of 8
// MiB is used up after about 2000 calls.
__attribute__((noinline)) int recurse(int depth) {
    volatile char block[4096];
    block[0] = char(depth);
    return recurse(depth + 1) + block[0];
}

void overflowTheStack() {
    recurse(0);
}

S32 overflowEntry(void*) {
    return recurse(0);
}

// A handler can run after an overflow only on an alternate stack, and the system keeps that
// setting per thread. A worker therefore tests something the main thread's overflow does not. The
// join keeps the main thread waiting while the worker faults.
void overflowTheStackOnAThread() {
    Thread worker("CrashTest", overflowEntry, nullptr);
    worker.join(nullptr);
}

// The part of a multipart body named name: its file name (when it has one) and content.
struct FormPart {
    bool found = false;
    std::string fileName;
    std::string content;
};

// When the boundary or the part is missing, the result has empty texts, so a comparison with the
// expected content fails by itself.
FormPart formPart(const TestHttpServer::Request& request, const std::string& name) {
    FormPart part;
    const std::string type = request.header("Content-Type");
    const size_t boundaryAt = type.find("boundary=");
    if (boundaryAt == std::string::npos) {
        return part;
    }
    // The 9 skips "boundary=". In the body each boundary is led by two more dashes, so
    // "boundary=abc" gives "--abc".
    const std::string boundary = "--" + type.substr(boundaryAt + 9);
    const std::string& body = request.body;
    const size_t header = body.find("name=\"" + name + "\"");
    if (header == std::string::npos) {
        return part;
    }
    const size_t lineEnd = body.find("\r\n", header);
    const size_t fileAt = body.find("filename=\"", header);
    // A file name counts only on the part's own header line; without this check a plain field
    // would take the file name of a later part. The 10 below skips the text up to and including
    // the opening quote.
    if (fileAt != std::string::npos && fileAt < lineEnd) {
        const size_t start = fileAt + 10;
        part.fileName = body.substr(start, body.find('"', start) - start);
    }
    const size_t start = body.find("\r\n\r\n", header) + 4;
    // The line break before the boundary belongs to the boundary and not to the content, so it is
    // searched for together with it and left out.
    const size_t end = body.find("\r\n" + boundary, start);
    part.found = true;
    part.content = body.substr(start, end - start);
    return part;
}

// Runs fault in a child process set up as the client: the report settings, the console log
// and the temporary folder in folder, the real program as the reporter. Returns the
// child's wait status (-1 when it had to be killed).
int crashInChild(void (*fault)(), const TempDir& folder, const std::string& url,
                 bool nonInteractive, pid_t& child,
                 const std::function<void()>& beforeFault = nullptr) {
    // The caller gets the process id through the reference, because the dump's file name is built
    // from it.
    child = fork();
    if (child == 0) {
        if (beforeFault) {
            beforeFault();
        }
        if (chdir(folder.path().c_str()) != 0) {
            // _exit ends the child without running the exit handlers it inherited from the test
            // process. Code 98 means the set-up failed and 99, below, that the fault did not end
            // the process. Both are ordinary exits, so the callers' checks for a signal fail on
            // them.
            _exit(98);
        }
        setenv("TMPDIR", folder.path().c_str(), 1);
        setenv("PATH", (folder.file("bin") + ":" + getenv("PATH")).c_str(), 1);
        // With no display to reach, no window can open on the machine that runs the tests.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        Con::setVariableValue("$Net::CrashURL", url.c_str());
        Con::setVariableValue("$Player::Name", "Tester");
        Con::setVariableValue("$NonInteractive", nonInteractive ? "1" : "0");
        installCrashHandler("Orbly", "Brackenloft");
        setCrashReporterProgram(ENVIRONMENT_PROGRAM);
        // The address, the player's name, the mode and the reporter program are all set before
        // this call; keep new settings above it too.
        refreshCrashSettings();
        fault();
        _exit(99);
    }
    int status = 0;
    // Polling instead of a blocking wait puts a limit on a child that hangs: 12000 rounds of 5 ms,
    // about a minute.
    for (int waitedMs = 0; waitedMs < 60000; waitedMs += 5) {
        if (waitpid(child, &status, WNOHANG) == child) {
            return status;
        }
        usleep(5000);
    }
    kill(child, SIGKILL);
    // The killed child is still collected so that it does not stay behind as a zombie. The -1 does
    // not read as ended by a signal, so a check with WIFSIGNALED fails.
    waitpid(child, &status, 0);
    return -1;
}

// A folder with a console log and a stand-in for the desktop's opener that writes the
// address it was given into "opened.txt".
void prepareClientFolder(const TempDir& folder) {
    // This first line lets a test show that the handler adds to the log and does not replace it.
    folder.write("console.log", "Earlier line\r\n");
    // The script writes to a temporary name and then renames it. The rename is one step, so
    // waitForFile cannot read a half-written address.
    const std::string opener = folder.write(
        "bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + folder.file("opened.tmp") +
                            "\"\nmv \"" + folder.file("opened.tmp") + "\" \"" +
                            folder.file("opened.txt") + "\"\n");
    chmod(opener.c_str(), 0755);
}

std::string waitForFile(const std::string& path) {
    // The opener may still be at work after the crashed child is gone, so the file gets up to
    // about 20 seconds to appear. After that the empty result fails the caller's comparison.
    for (int waitedMs = 0; waitedMs < 20000; waitedMs += 5) {
        struct stat info = {};
        if (stat(path.c_str(), &info) == 0) {
            return TempDir::read(path);
        }
        usleep(5000);
    }
    return std::string();
}

TEST(CrashReport, AFaultInAChildIsPostedWithItsDumpAndLog) {
    struct Case {
        const char* title;
        void (*fault)();
        int signal;
        const char* err;
    };
    const Case cases[] = {
        {"null write", writeThroughNull, SIGSEGV, "ACCESS VIOLATION"},
        {"divide by zero", divideByZero, SIGFPE, "INTEGER DIVIDE BY ZERO"},
        {"stack overflow", overflowTheStack, SIGSEGV, "STACK OVERFLOW"},
        {"stack overflow on a thread", overflowTheStackOnAThread, SIGSEGV, "STACK OVERFLOW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new folder and server for every case keep the log, the opened address and the request
        // count apart.
        TempDir folder;
        prepareClientFolder(folder);
        TestHttpServer server([](const TestHttpServer::Request&) {
            TestHttpServer::Response response;
            response.body = "status=success\nUserCommentURL=http://127.0.0.1/comment?id=5\n";
            return response;
        });
        pid_t child = 0;
        const int status = crashInChild(c.fault, folder, server.url("/crash"), true, child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        // The child must end by the signal of its own fault, so whoever waits for it still sees a
        // crash and not an exit code.
        EXPECT_EQ(WTERMSIG(status), c.signal);

        // The requests are read without a further wait, so the report has to be posted before the
        // faulting process ends.
        const std::vector<TestHttpServer::Request> requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const TestHttpServer::Request& request = requests[0];
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/crash");
        EXPECT_EQ(request.header("User-Agent"), "Orbly 1.x");
        EXPECT_EQ(formPart(request, "app").content, "Orbly");
        EXPECT_EQ(formPart(request, "build").content, "56951");
        EXPECT_EQ(formPart(request, "os").content, describeOperatingSystem());
        // The address differs from build to build, so just its length is checked: at least the
        // eight digits the formatter pads to.
        EXPECT_GE(formPart(request, "location").content.size(), 8u);
        EXPECT_EQ(formPart(request, "user").content, "Tester");
        EXPECT_EQ(formPart(request, "err").content, c.err);
        // The fields come in their order.
        EXPECT_LT(request.body.find("name=\"app\""), request.body.find("name=\"build\""));
        EXPECT_LT(request.body.find("name=\"err\""), request.body.find("name=\"dump\""));
        EXPECT_LT(request.body.find("name=\"dump\""), request.body.find("name=\"log\""));

        const std::string dumpName = "Orbly_" + std::to_string(child) + ".dmp";
        const FormPart dump = formPart(request, "dump");
        EXPECT_EQ(dump.fileName, dumpName);
        EXPECT_NE(dump.content.find(c.err), std::string::npos);
        EXPECT_NE(dump.content.find("frames:"), std::string::npos);
        // The file stays in the folder after sending and holds exactly what was posted.
        EXPECT_EQ(TempDir::read(folder.file(dumpName)), dump.content);

        const FormPart log = formPart(request, "log");
        EXPECT_EQ(log.fileName, "console.log");
        // Searching backwards from position 0 can match at the start alone, so this checks how the
        // posted log begins.
        EXPECT_EQ(log.content.rfind("Earlier line\r\nClient crashed @ ", 0), 0u) << log.content;
        // These lines are looked for in the log on disk and not in the posted copy, which may have
        // been taken before the last of them was written.
        const std::string logText = TempDir::read(folder.file("console.log"));
        for (const char* line :
             {"Current memory usage: ", "Physical Memory Used: ", "Virtual Memory Available: ",
              "Submitting report...", "Saved minidump file to '"}) {
            EXPECT_NE(logText.find(line), std::string::npos) << line;
        }
        EXPECT_EQ(waitForFile(folder.file("opened.txt")), "http://127.0.0.1/comment?id=5");
    }
}

TEST(CrashReport, WithNobodyToAskNothingIsWrittenOrSent) {
    TempDir folder;
    prepareClientFolder(folder);
    TestHttpServer server(
        [](const TestHttpServer::Request&) { return TestHttpServer::Response(); });
    pid_t child = 0;
    // The false makes the run interactive, yet the child has no display on which to ask. The
    // question then goes to the log, and without an answer neither a dump nor a request may
    // follow.
    const int status = crashInChild(writeThroughNull, folder, server.url("/crash"), false, child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_TRUE(server.requests().empty());
    struct stat info = {};
    // A result other than 0 from stat means that the file does not exist.
    EXPECT_NE(stat(folder.file("Orbly_" + std::to_string(child) + ".dmp").c_str(), &info), 0);
    const std::string logText = TempDir::read(folder.file("console.log"));
    EXPECT_NE(logText.find("Client crashed @ "), std::string::npos);
    EXPECT_NE(logText.find("FATAL ERROR: The application has crashed. Would you like to submit "
                           "an error report?"),
              std::string::npos);
    EXPECT_EQ(logText.find("Submitting report..."), std::string::npos);
}

TEST(CrashReport, ASuccessWithoutCommentOpensNothingAndOtherLinesAreLogged) {
    TempDir folder;
    prepareClientFolder(folder);
    TestHttpServer server([](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = "status=success\nqueued as 42\n";
        return response;
    });
    pid_t child = 0;
    crashInChild(writeThroughNull, folder, server.url("/crash"), true, child);
    EXPECT_EQ(server.requests().size(), 1u);
    const std::string logText = TempDir::read(folder.file("console.log"));
    // A reply line that is neither the status nor the comment address is passed on to the console
    // log, even when the report succeeded.
    EXPECT_NE(logText.find("queued as 42\r\n"), std::string::npos);
    EXPECT_EQ(logText.find("Web browser command"), std::string::npos);
    struct stat info = {};
    EXPECT_NE(stat(folder.file("opened.txt").c_str(), &info), 0);
}

TEST(CrashReport, ACommentAddressThatIsNoWebAddressIsNotOpened) {
    TempDir folder;
    prepareClientFolder(folder);
    TestHttpServer server([](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = "status=success\nUserCommentURL=file:///etc/passwd\n";
        return response;
    });
    pid_t child = 0;
    crashInChild(writeThroughNull, folder, server.url("/crash"), true, child);
    EXPECT_EQ(server.requests().size(), 1u);
    const std::string logText = TempDir::read(folder.file("console.log"));
    // The reply comes from the network, so its address has to pass the check for http and https
    // before it reaches the opener. The refusal is logged with the address.
    EXPECT_NE(logText.find("only http and https addresses are opened, not file:///etc/passwd"),
              std::string::npos);
    struct stat info = {};
    EXPECT_NE(stat(folder.file("opened.txt").c_str(), &info), 0);
}

TEST(CrashReport, ADumpIsNeverWrittenThroughALinkLeftInItsPlace) {
    TempDir folder;
    prepareClientFolder(folder);
    const std::string victim = folder.write("victim.txt", "keep me");
    TestHttpServer server(
        [](const TestHttpServer::Request&) { return TestHttpServer::Response(); });
    // The child links its own dump name to another file before it faults.
    pid_t child = 0;
    const int status = crashInChild(
        writeThroughNull, folder, server.url("/crash"), true, child, [&folder, &victim] {
            // The link has to be made in the child, because the dump's name holds a process id
            // that is not known before the fork. The callback uses full paths, as it runs before
            // the change of folder.
            const std::string own = folder.file("Orbly_" + std::to_string(getpid()) + ".dmp");
            if (symlink(victim.c_str(), own.c_str()) != 0) {
                _exit(98);
            }
        });
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(TempDir::read(victim), "keep me");
    ASSERT_EQ(server.requests().size(), 1u);
    // Though the dump's place is taken, the report is still sent and carries the complete dump
    // text.
    EXPECT_NE(formPart(server.requests()[0], "dump").content.find("frames:"), std::string::npos);
}

} // namespace

// Console control events over POSIX signals, and the watcher that ends a process whose
// console was closed.
#include "platformLinux/consoleControl.h"

#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformThread.h"
#include "platform/platformUtil.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <memory>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kControlSignals[] = {SIGINT, SIGHUP, SIGTERM};

// The handler posts gWake; the watcher waits on it.
sem_t gWake;
std::atomic<bool> gCloseRequested{false};
std::atomic<bool> gStopWatcher{false};
std::unique_ptr<Thread> gWatcher;
bool gConsoleEnabled = false;

static_assert(std::atomic<bool>::is_always_lock_free, "stored from a signal handler");

void consoleControlHandler(int signal) {
    const int savedErrno = errno;
    if (GameInterface* application = GameInterface::existing()) {
        application->onConsoleControl();
    }
    if (signal != SIGINT) {
        gCloseRequested.store(true);
    }
    sem_post(&gWake);
    errno = savedErrno;
}

bool isRedirected(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode));
}

// Waits for a wake-up; with a deadline, false when it passed first.
bool waitForWake(const timespec* deadline) {
    for (;;) {
        const int result = deadline ? sem_timedwait(&gWake, deadline) : sem_wait(&gWake);
        if (result == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

timespec graceDeadline() {
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += ConsoleCloseGraceMs / 1000;
    deadline.tv_nsec += long(ConsoleCloseGraceMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

// Waits out the grace period after a close; further signals do not extend it. False when
// the watcher is asked to stop meanwhile.
bool graceExpired() {
    const timespec deadline = graceDeadline();
    while (waitForWake(&deadline)) {
        if (gStopWatcher.load()) {
            return false;
        }
    }
    return errno == ETIMEDOUT;
}

S32 watchConsoleClose(void*) {
    for (;;) {
        if (!waitForWake(nullptr) || gStopWatcher.load()) {
            return 0;
        }
        if (!gCloseRequested.load()) {
            continue; // Ctrl+C: the program goes on ending by itself
        }
        if (!graceExpired()) {
            return 0;
        }
        Con::logWarning("ConsoleControl: the console was closed; ending the process");
        forceExit(GameInterface::ExitConsoleClosed);
    }
}

void installHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kControlSignals) {
        sigaction(signal, &action, nullptr);
    }
}

} // namespace

void setupConsoleMode() {
    gConsoleEnabled = !isRedirected(STDIN_FILENO) && !isRedirected(STDOUT_FILENO);
    if (gWatcher) {
        return;
    }
    sem_init(&gWake, 0, 0);
    gStopWatcher.store(false);
    gWatcher.reset(new Thread("ConsoleControl", watchConsoleClose, nullptr));
    installHandler(consoleControlHandler);
    Con::logInfo("console control handler installed");
}

void removeConsoleControlHandler() {
    if (!gWatcher) {
        return;
    }
    installHandler(SIG_DFL);
    gStopWatcher.store(true);
    sem_post(&gWake);
    gWatcher->join();
    gWatcher.reset();
    sem_destroy(&gWake);
}

bool isConsoleEnabled() {
    return gConsoleEnabled;
}

// The console's terminal mode over termios, with the stop, continue and quit signals that
// must not leave the terminal without its line editing and echo.
#include "platformLinux/terminalMode.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

termios gSaved;
termios gConsoleMode;
std::atomic<bool> gActive{false};
struct sigaction gPreviousStop;
struct sigaction gPreviousContinue;
struct sigaction gPreviousQuit;

static_assert(std::atomic<bool>::is_always_lock_free, "read from signal handlers");

// Ctrl+Z: the shell gets its terminal back while the process is stopped.
void onStop(int) {
    const int savedErrno = errno;
    if (gActive.load()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    }
    raise(SIGSTOP);
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    if (gActive.load() && inConsoleTerminalForeground()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gConsoleMode);
    }
    errno = savedErrno;
}

// Ctrl+\: the default action (the end, with a core) follows once the handler returns.
void onQuit(int) {
    const int savedErrno = errno;
    restoreConsoleTerminal();
    raise(SIGQUIT);
    errno = savedErrno;
}

void installHandler(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signal, &action, previous);
}

} // namespace

// A process that is not in the terminal's foreground would be stopped for changing it.
bool inConsoleTerminalForeground() {
    return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

bool enterConsoleTerminalMode() {
    if (gActive.load()) {
        return true;
    }
    if (!inConsoleTerminalForeground() || tcgetattr(STDIN_FILENO, &gSaved) != 0) {
        return false;
    }
    gConsoleMode = gSaved;
    gConsoleMode.c_lflag &= ~tcflag_t(ICANON | ECHO);
    gConsoleMode.c_cc[VMIN] = 1;
    gConsoleMode.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &gConsoleMode) != 0) {
        return false;
    }
    installHandler(SIGTSTP, onStop, SA_RESTART, &gPreviousStop);
    installHandler(SIGCONT, onContinue, SA_RESTART, &gPreviousContinue);
    installHandler(SIGQUIT, onQuit, SA_RESETHAND, &gPreviousQuit);
    gActive.store(true);
    return true;
}

void restoreConsoleTerminal() {
    if (!gActive.exchange(false)) {
        return;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &gSaved);
    sigaction(SIGTSTP, &gPreviousStop, nullptr);
    sigaction(SIGCONT, &gPreviousContinue, nullptr);
    sigaction(SIGQUIT, &gPreviousQuit, nullptr);
}

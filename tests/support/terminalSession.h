// A pseudo-terminal for a run of the program: its far end becomes the run's standard input,
// output and error (and its controlling terminal); the test types keys into the near end and
// reads what the run echoes and shows.
#pragma once

#include "support/programRun.h"
#include "support/textCount.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>

class TerminalSession {
public:
    TerminalSession() {
        if (openpty(&mMaster, &mSlave, nullptr, nullptr, nullptr) == 0) {
            fcntl(mMaster, F_SETFD, FD_CLOEXEC);
            fcntl(mSlave, F_SETFD, FD_CLOEXEC); // the program gets its own copies
        }
    }
    ~TerminalSession() {
        close(mMaster);
        close(mSlave);
    }

    // A background run is not in the terminal's foreground, as a server started with "&".
    ProgramStdio stdio(bool background = false) const {
        return ProgramStdio{mSlave, mSlave, true, background};
    }

    void type(const std::string& keys) {
        for (size_t at = 0; at < keys.size();) {
            const ssize_t written = write(mMaster, keys.data() + at, keys.size() - at);
            if (written <= 0) {
                return;
            }
            at += size_t(written);
        }
    }

    // Reads until the output holds the fragment count times; false when the limit passed.
    bool waitFor(const std::string& fragment, size_t count = 1, int limitMs = ProgramRun::LimitMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (countOf(mOutput, fragment) < count) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            pollfd readable = {mMaster, POLLIN, 0};
            if (poll(&readable, 1, 50) > 0) {
                char buffer[4096];
                const ssize_t got = read(mMaster, buffer, sizeof(buffer));
                mOutput.append(buffer, got > 0 ? size_t(got) : 0);
            }
        }
        return true;
    }

    const std::string& output() const { return mOutput; }

    tcflag_t localModes() const {
        termios modes = {};
        tcgetattr(mSlave, &modes);
        return modes.c_lflag;
    }

private:
    int mMaster = -1;
    int mSlave = -1;
    std::string mOutput;
};

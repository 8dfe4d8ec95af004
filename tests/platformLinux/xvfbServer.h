// A private X server for the tests that need a display: Xvfb on a display number it picks
// itself (-displayfd), no TCP, stopped with the object. Tests skip when Xvfb is not installed.
#pragma once

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer {
public:
    static constexpr const char* Program = "/usr/bin/Xvfb";
    static constexpr int StartLimitMs = 10000;

    static bool isInstalled() { return access(Program, X_OK) == 0; }

    XvfbServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execl(Program, "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                  "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        mDisplay = readDisplayNumber(fds[0]);
        close(fds[0]);
    }

    ~XvfbServer() {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N" once the server runs, else empty.
    const std::string& display() const { return mDisplay; }

private:
    // The server writes its display number and a line feed once it accepts clients.
    static std::string readDisplayNumber(int fd) {
        std::string number;
        pollfd readable = {fd, POLLIN, 0};
        while (poll(&readable, 1, StartLimitMs) == 1) {
            char c = 0;
            if (read(fd, &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        return number.empty() ? std::string() : ":" + number;
    }

    pid_t mPid = -1;
    std::string mDisplay;
};

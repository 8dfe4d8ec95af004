// A local service program (the sample's radio station, its messaging service) run by a
// test: started with its words, its first line of output read (where it names its address),
// ended with SIGTERM and reaped by the destructor.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class ServiceProcess {
public:
    explicit ServiceProcess(const std::vector<std::string>& words) { start(words); }
    ~ServiceProcess() {
        if (mPid > 0 && !mReaped) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
        if (mOutput) {
            std::fclose(mOutput);
        }
    }
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    // The first line the program wrote, newline dropped; "" when it wrote none.
    const std::string& firstLine() const { return mFirstLine; }
    // Its last word, where the services name their address.
    std::string address() const { return mFirstLine.substr(mFirstLine.rfind(' ') + 1); }
    void signal(int number) const {
        if (mPid > 0 && !mReaped) {
            kill(mPid, number);
        }
    }
    // The exit status once it has ended within the seconds; -1 when it is still running.
    int exitStatus(int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mReaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    void start(const std::vector<std::string>& words) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        std::vector<char*> argv;
        for (const std::string& word : words) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        mPid = fork();
        if (mPid == 0) {
            dup2(pipeEnds[1], 1);
            dup2(pipeEnds[1], 2);
            close(pipeEnds[0]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeEnds[1]);
        mOutput = fdopen(pipeEnds[0], "r");
        char line[512] = {};
        if (mOutput && std::fgets(line, sizeof(line), mOutput)) {
            mFirstLine = line;
            mFirstLine.erase(mFirstLine.find_last_not_of("\r\n") + 1);
        }
    }

    pid_t mPid = -1;
    bool mReaped = false;
    std::FILE* mOutput = nullptr;
    std::string mFirstLine;
};

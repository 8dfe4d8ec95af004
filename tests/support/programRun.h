// Runs the real program in a folder of its own and waits for it without ever hanging: a
// run that outlives its limit is killed and reported as such. The test program including it
// defines ENVIRONMENT_PROGRAM (the program's path) and ENV_LSAN_SUPPRESSIONS. Also the texts
// of a run's log lines.
#pragma once

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Where a run's standard streams go; by default they are the test program's own. Output
// takes standard error too. A terminal as input becomes the run's controlling terminal; in
// the background, a process of another group holds the terminal's foreground.
struct ProgramStdio {
    int input = -1;
    int output = -1;
    bool controllingTerminal = false;
    bool background = false;
};

class ProgramRun {
public:
    // The exit code of a run that was killed after its limit.
    static constexpr int Killed = -1000;
    static constexpr int LimitMs = 60000;

    // Starts ENVIRONMENT_PROGRAM with the words in folder; runtimeFolder becomes its
    // XDG_RUNTIME_DIR, which keeps its single-instance channel apart from other runs. Each
    // "NAME=value" of settings replaces that variable of the environment.
    ProgramRun(const std::string& folder, const std::vector<std::string>& words,
               const std::string& runtimeFolder, const std::vector<std::string>& settings = {},
               const ProgramStdio& stdio = ProgramStdio())
        : mFolder(folder) {
        std::vector<std::string> texts = {ENVIRONMENT_PROGRAM};
        texts.insert(texts.end(), words.begin(), words.end());
        // The program's leak check takes the tests' suppressions and walks whole stacks: a
        // library unloaded before the end (the GL driver after its probe) is then still
        // known by its callers.
        std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtimeFolder,
                                                "LSAN_OPTIONS=suppressions=" ENV_LSAN_SUPPRESSIONS
                                                ":fast_unwind_on_malloc=0"};
        for (const std::string& setting : settings) {
            replaceSetting(environment, setting);
        }
        for (char** entry = environ; *entry; ++entry) {
            if (!hasSetting(environment, *entry)) {
                environment.push_back(*entry);
            }
        }
        std::vector<char*> argv = pointers(texts);
        std::vector<char*> envp = pointers(environment);
        mPid = fork();
        if (mPid == 0) {
            // Only async-signal-safe calls between fork and exec.
            attachStdio(stdio);
            if (chdir(folder.c_str()) == 0) {
                execve(argv[0], argv.data(), envp.data());
            }
            _exit(127);
        }
    }

    ~ProgramRun() {
        if (mPid > 0 && !mDone) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The exit code as the program returned it (-2, not 254), or Killed.
    int wait(int limitMs = LimitMs) {
        for (int waitedMs = 0; !mDone; waitedMs += 5) {
            if (reaped()) {
                break;
            }
            if (waitedMs >= limitMs) {
                kill(mPid, SIGKILL);
                waitpid(mPid, nullptr, 0);
                mDone = true;
                mExitCode = Killed;
            } else {
                usleep(5000);
            }
        }
        return mExitCode;
    }

    // Waits until the log holds a line containing text; false when the run ended or the
    // limit passed first.
    bool waitForLog(const std::string& text, int limitMs = LimitMs) {
        for (int waitedMs = 0; waitedMs < limitMs; waitedMs += 5) {
            if (log().find(text) != std::string::npos) {
                return true;
            }
            if (!mDone && reaped()) {
                return log().find(text) != std::string::npos;
            }
            usleep(5000);
        }
        return false;
    }

    void signal(int number) { kill(mPid, number); }
    pid_t pid() const { return mPid; }
    // Whether the run has not ended yet.
    bool isRunning() { return !mDone && !reaped(); }

    // Waits until the run is stopped (by SIGTSTP or SIGSTOP); false when it ended or the
    // limit passed first.
    bool waitForStop(int limitMs = LimitMs) {
        for (int waitedMs = 0; waitedMs < limitMs && !mDone; waitedMs += 5) {
            int status = 0;
            const pid_t changed = waitpid(mPid, &status, WNOHANG | WUNTRACED);
            if (changed == mPid && WIFSTOPPED(status)) {
                return true;
            }
            if (changed == mPid) {
                mDone = true;
                mExitCode =
                    WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : Killed - 1;
                return false;
            }
            usleep(5000);
        }
        return false;
    }

    std::string log() const {
        std::ifstream file(mFolder + "/console.log", std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    static void attachStdio(const ProgramStdio& stdio) {
        if (stdio.controllingTerminal) {
            setsid();
            ioctl(stdio.input, TIOCSCTTY, 0);
            if (stdio.background) {
                giveForegroundAway(stdio.input);
            }
        }
        if (stdio.input >= 0) {
            dup2(stdio.input, STDIN_FILENO);
        }
        if (stdio.output >= 0) {
            dup2(stdio.output, STDOUT_FILENO);
            dup2(stdio.output, STDERR_FILENO);
        }
    }

    // A holder process of a group of its own takes the terminal's foreground, and a child
    // of it joins the run's group: as for a job a shell started with "&", the run's group
    // then has a member whose parent is in the session, so the terminal stops the run for
    // reading or changing it (an orphaned group would get errors instead). Both end when
    // their parents do. Returns once the child has joined.
    static void giveForegroundAway(int terminal) {
        int joined[2];
        if (pipe(joined) != 0) {
            return;
        }
        const pid_t group = getpgrp();
        const pid_t holder = fork();
        if (holder == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            setpgid(0, 0);
            const pid_t member = fork();
            if (member == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                waitForever();
            }
            setpgid(member, group);
            const char byte = 1;
            write(joined[1], &byte, 1);
            waitForever();
        }
        setpgid(holder, holder);
        char byte = 0;
        read(joined[0], &byte, 1);
        close(joined[0]);
        close(joined[1]);
        tcsetpgrp(terminal, holder);
    }

    [[noreturn]] static void waitForever() {
        for (;;) {
            pause();
        }
    }

    // True, with the exit code kept, once the run has ended.
    bool reaped() {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) != mPid) {
            return false;
        }
        mDone = true;
        mExitCode = WIFEXITED(status) ? static_cast<signed char>(WEXITSTATUS(status)) : Killed - 1;
        return true;
    }

    static std::string nameOf(const std::string& setting) {
        return setting.substr(0, setting.find('='));
    }
    static bool hasSetting(const std::vector<std::string>& environment, const std::string& entry) {
        for (const std::string& setting : environment) {
            if (nameOf(setting) == nameOf(entry)) {
                return true;
            }
        }
        return false;
    }
    static void replaceSetting(std::vector<std::string>& environment, const std::string& setting) {
        for (std::string& entry : environment) {
            if (nameOf(entry) == nameOf(setting)) {
                entry = setting;
                return;
            }
        }
        environment.push_back(setting);
    }

    static std::vector<char*> pointers(std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (std::string& text : texts) {
            list.push_back(&text[0]);
        }
        list.push_back(nullptr);
        return list;
    }

    std::string mFolder;
    pid_t mPid = -1;
    bool mDone = false;
    int mExitCode = Killed;
};

// The text of each line of a run's log, without its time, level and system prefix.
inline std::vector<std::string> logTexts(const std::string& log) {
    std::vector<std::string> texts;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::size_t at = 0;
        for (int bracket = 0; bracket < 3 && at != std::string::npos; ++bracket) {
            at = line.find(']', at);
            at = at == std::string::npos ? at : at + 1;
        }
        texts.push_back(at == std::string::npos ? line : line.substr(at + 1));
    }
    return texts;
}

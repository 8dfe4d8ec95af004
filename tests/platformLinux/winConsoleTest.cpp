// The text console of the real dedicated server: keys typed into a pseudo-terminal (edited,
// completed, recalled) and run, what it echoes and shows, the terminal's mode; commands piped
// or redirected from a file.
#include "support/programRun.h"
#include "support/terminalSession.h"

#include "platform/types.h"
#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>

#include <memory>

namespace {

// The text console's erasing of n characters on the screen.
std::string erased(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += "\b \b";
    }
    return text;
}

class ConsoleTest : public testing::Test {
protected:
    ConsoleTest() { mkdir(runtimeFolder().c_str(), 0700); }

    std::string runtimeFolder() const { return mRuntime.path() + "/runtime"; }
    std::string outputPath() const { return mFolder.file("output.txt"); }

    // A dedicated server reading the input (closed here once the server has it) and
    // writing to the file at outputPath.
    std::unique_ptr<ProgramRun> startRedirected(int input) {
        const int output =
            open(outputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::unique_ptr<ProgramRun> run(new ProgramRun(
            mFolder.path(), {"-dedicated"}, runtimeFolder(), {}, ProgramStdio{input, output}));
        close(input);
        close(output);
        return run;
    }

    TempDir mFolder;
    TempDir mRuntime;
};

const char* const TerminalScripts = "function consoleProbeA() { echo(\"probe A ran\"); }\n"
                                    "function consoleProbeB() { echo(\"probe B ran\"); }\n"
                                    "function doStart() {\n"
                                    "   echo(\"before the console\");\n"
                                    "   $Con::WindowTitle = \"Console Test\";\n"
                                    "   enableWinConsole(true);\n"
                                    "   echo(\"console ready\");\n"
                                    "}\n";

// Each entered line is echoed, ends with CR LF (the terminal adds a CR to each LF) and the
// prompt; a logged line takes the prompt's place and draws it again below itself.
const char* const Entered = "\r\r\n% ";

std::string shown(const std::string& text) {
    return "] " + text + "\r\n% ";
}

} // namespace

TEST_F(ConsoleTest, KeysTypedInTheTerminalAreEditedCompletedRecalledAndRun) {
    mFolder.write("common/main.cs", TerminalScripts);
    TerminalSession terminal;
    ProgramRun run(mFolder.path(), {"-dedicated"}, runtimeFolder(), {}, terminal.stdio());
    ASSERT_TRUE(terminal.waitFor(shown("console ready")));
    ASSERT_TRUE(terminal.waitFor(shown("parent process PID: 0"))); // the main loop runs
    EXPECT_EQ(terminal.output().find("before the console"), std::string::npos);
    EXPECT_NE(terminal.output().find("\033]0;Console Test\a% "), std::string::npos);
    EXPECT_EQ(terminal.localModes() & (ICANON | ECHO), 0u);

    struct Step {
        const char* what;
        std::string keys;
        std::string echo;
        std::string result;
        U32 resultCount;
    };
    const std::string up = "\033[A";
    const std::string down = "\033[B";
    const Step steps[] = {
        {"up on an empty history", up + "echo(1+1);\r", "echo(1+1);", shown("2"), 1},
        {"backspace, as DEL and as BS",
         "echo(5+9\x7f"
         "6);x\b\r",
         "echo(5+9\b \b6);x\b \b", shown("11"), 1},
        {"left and right arrows are no text", "echo(7\033[D+1\033[C);\r", "echo(7+1);", shown("8"),
         1},
        {"tab completes forward", "consoleProbe\t();\r",
         "consoleProbe" + erased(12) + "consoleProbeA();", shown("probe A ran"), 1},
        {"shift+tab completes backward", "consoleProbe\033[Z();\r",
         "consoleProbe" + erased(12) + "consoleProbeB();", shown("probe B ran"), 1},
        {"up twice recalls the line before the last", up + up + "\r",
         "consoleProbeB();" + erased(16) + "consoleProbeA();", shown("probe A ran"), 2},
        // The recalled line went back into the slot it came from; down walks to the next.
        {"up then down", up + down + "\r", "consoleProbeA();" + erased(16) + "consoleProbeB();",
         shown("probe B ran"), 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        terminal.type(step.keys);
        ASSERT_TRUE(terminal.waitFor(step.result, step.resultCount));
        EXPECT_NE(terminal.output().find("% " + step.echo + Entered), std::string::npos);
    }

    // A line holds 511 characters; more typed are dropped.
    terminal.type(std::string(600, 'y') + "\r");
    ASSERT_TRUE(terminal.waitFor(std::string(511, 'y') + Entered));
    EXPECT_EQ(terminal.output().find(std::string(512, 'y')), std::string::npos);

    terminal.type("setConsoleLogLevel(\"warn\");\r");
    terminal.type("echo(\"hidden \" @ 1); warn(\"shown \" @ 2);\r");
    ASSERT_TRUE(terminal.waitFor(shown("shown 2")));
    EXPECT_EQ(terminal.output().find("hidden 1"), std::string::npos);
    terminal.type("setConsoleLogLevel(\"loud\");\r");
    EXPECT_TRUE(terminal.waitFor("] Invalid log level in 'setLogLevel': loud"));

    terminal.type("quit();\r");
    EXPECT_EQ(run.wait(), 0);
    EXPECT_EQ(terminal.localModes() & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
}

// The terminal gets its settings back however the program ends, and while it is stopped.
TEST_F(ConsoleTest, TheTerminalModeIsUndoneAtEveryEnd) {
    mFolder.write("common/main.cs", TerminalScripts);
    const tcflag_t lineModes = ICANON | ECHO;
    struct Case {
        const char* what;
        int signal;
        bool stopFirst;
    };
    const Case cases[] = {
        {"console close, after a stop", SIGTERM, true},
        {"crash", SIGSEGV, false},
        {"quit key", SIGQUIT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalSession terminal;
        ProgramRun run(mFolder.path(), {"-dedicated"}, runtimeFolder(), {}, terminal.stdio());
        ASSERT_TRUE(terminal.waitFor(shown("parent process PID: 0")));
        EXPECT_EQ(terminal.localModes() & lineModes, 0u);
        if (c.stopFirst) {
            run.signal(SIGTSTP);
            EXPECT_TRUE(run.waitForStop());
            EXPECT_EQ(terminal.localModes() & lineModes, lineModes);
            run.signal(SIGCONT);
            terminal.type("echo(\"going on\");\r");
            ASSERT_TRUE(terminal.waitFor(shown("going on")));
            EXPECT_EQ(terminal.localModes() & lineModes, 0u);
        }
        run.signal(c.signal);
        EXPECT_NE(run.wait(), ProgramRun::Killed);
        EXPECT_EQ(terminal.localModes() & lineModes, lineModes);
    }
}

// A server started in the background of a shell ("&") runs on and shows its log, and leaves
// the terminal's settings to the shell: changing them, or reading, would stop it.
TEST_F(ConsoleTest, ABackgroundServerRunsOnAndLeavesTheTerminalAlone) {
    mFolder.write("common/main.cs", std::string(TerminalScripts) +
                                        "schedule(50, 0, \"echo\", \"main loop running\");\n");
    TerminalSession terminal;
    const tcflag_t before = terminal.localModes();
    ProgramRun run(mFolder.path(), {"-dedicated"}, runtimeFolder(), {}, terminal.stdio(true));
    ASSERT_TRUE(terminal.waitFor(shown("console ready")));
    ASSERT_TRUE(terminal.waitFor(shown("main loop running")));
    EXPECT_EQ(terminal.localModes(), before);
    run.signal(SIGTERM);
    EXPECT_EQ(run.wait(), -2) << terminal.output();
}

// Redirected, the console shows every line within its level at once, without a prompt,
// and reads the input whether a script enabled it or not. Each line becomes one console-
// line event, which the scripts' own "eval" receives here.
TEST_F(ConsoleTest, PipedLinesArePostedOnceEachAndLogLinesShownAtOnce) {
    mFolder.write("common/main.cs", "function eval(%text) {\n"
                                    "   $lines++;\n"
                                    "   echo(\"line \" @ $lines @ \": [\" @ %text @ \"]\");\n"
                                    "   if (%text $= \"done\") quit();\n"
                                    "}\n"
                                    "function doStart() { echo(\"server ready\"); }\n");
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    fcntl(input[1], F_SETFD, FD_CLOEXEC);
    std::unique_ptr<ProgramRun> run = startRedirected(input[0]);
    ASSERT_TRUE(run->waitForLog("server ready"));
    const std::string lines = "first\r\n\r\nsec\x08"
                              "cond\n\n\rdone\n";
    ASSERT_EQ(write(input[1], lines.data(), lines.size()), ssize_t(lines.size()));
    EXPECT_EQ(run->wait(), 0);
    close(input[1]);

    const std::string shownText = TempDir::read(outputPath());
    EXPECT_NE(shownText.find("] server ready\n"), std::string::npos);
    EXPECT_NE(shownText.find("] --------- Loading MODS ---------\n"), std::string::npos);
    EXPECT_EQ(shownText.find("Shutting down all subsystems."), std::string::npos); // debug
    EXPECT_EQ(countOf(shownText, "] line "), 3u);
    EXPECT_NE(shownText.find("] line 1: [first]\n"), std::string::npos);
    EXPECT_NE(shownText.find("] line 2: [second]\n"), std::string::npos);
    EXPECT_NE(shownText.find("] line 3: [done]\n"), std::string::npos);
    EXPECT_EQ(shownText.find("\n% "), std::string::npos); // no prompt
}

TEST_F(ConsoleTest, CommandsFromAFileRun) {
    mFolder.write("common/main.cs", "function doStart() { echo(\"server ready\"); }\n");
    const std::string commands =
        mFolder.write("commands.txt", "echo(1+1);\r\n$x = 5;\necho(\"x is \" @ $x);\nquit();\n");
    std::unique_ptr<ProgramRun> run = startRedirected(open(commands.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(run->wait(), 0);
    const std::string shownText = TempDir::read(outputPath());
    const size_t two = shownText.find("] 2\n");
    EXPECT_NE(two, std::string::npos);
    EXPECT_NE(shownText.find("] x is 5\n", two), std::string::npos);
}

TEST_F(ConsoleTest, AnInputThatCannotBeReadIsReported) {
    mFolder.write("common/main.cs", "function doStart() { echo(\"server ready\"); }\n");
    const std::string path = mFolder.write("writeOnly.txt", "");
    std::unique_ptr<ProgramRun> run = startRedirected(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(run->waitForLog("server ready"));
    bool reported = false;
    for (int waitedMs = 0; waitedMs < ProgramRun::LimitMs && !reported; waitedMs += 20) {
        reported =
            TempDir::read(outputPath()).find("error reading stdIn: 9\n") != std::string::npos;
        usleep(20000);
    }
    EXPECT_TRUE(reported);
    run->signal(SIGTERM);
    EXPECT_EQ(run->wait(), -2);
}

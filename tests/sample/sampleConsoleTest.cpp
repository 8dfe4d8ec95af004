// The sample world's dedicated server started from a shell: its script turns the text
// console on, so the operator sees the log in the terminal and types commands into it.
#include "sampleWorldCopy.h"
#include "support/terminalSession.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int StartLimitMs = 90000;

// A logged line takes the prompt's place and draws it again below itself.
std::string shown(const std::string& text) {
    return "] " + text + "\r\n% ";
}

} // namespace

TEST(SampleConsole, TheOperatorTypesCommandsIntoADedicatedServer) {
    SampleWorldCopy world;
    TerminalSession terminal;
    const std::string port = std::to_string(freeUdpPort());
    std::unique_ptr<ProgramRun> server =
        world.start({"-dedicated", "-serverPort", port}, {}, terminal.stdio());
    ASSERT_TRUE(
        terminal.waitFor(shown("sample: serving the world on UDP port " + port), 1, StartLimitMs))
        << terminal.output();

    terminal.type("echo(1+1);\r");
    ASSERT_TRUE(terminal.waitFor(shown("2"))) << terminal.output();
    terminal.type("\033[A\r"); // the line again
    ASSERT_TRUE(terminal.waitFor(shown("2"), 2)) << terminal.output();
    EXPECT_NE(terminal.output().find("% echo(1+1);\r\r\n"), std::string::npos);
    terminal.type("echo(sampleHasWo\t");
    terminal.type("(\"-dedicated\") @ \" and \" @ getBuildVersion());\r");
    ASSERT_TRUE(terminal.waitFor(shown("1 and 56951"))) << terminal.output();

    terminal.type("quit();\r");
    EXPECT_EQ(server->wait(StartLimitMs), 0);
}

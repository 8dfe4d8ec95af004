// The program entry: command-line words and "-version" from the real program.
#include "platformLinux/entry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
// Checks the splitting of a command line in process, and the version text by starting the real
// program. The words are copied into standard strings before freeCommandLineWords releases them,
// so tests can compare the result once the split storage is gone. runProgram collects the
// program's output through a pipe and hands back its exit code.
std::vector<std::string> words(const char* commandLine) {
    Vector<char*> split;
    splitCommandLine(commandLine, split);
    std::vector<std::string> out(split.begin(), split.end());
    freeCommandLineWords(split);
    return out;
}

// Runs the program and returns its standard output; exitCode receives its exit code.
std::string runProgram(const std::string& arguments, int& exitCode) {
    std::string command = std::string(ENVIRONMENT_PROGRAM) + " " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && fgets(buffer, sizeof(buffer), pipe)) {
        output += buffer;
    }
    int status = pipe ? pclose(pipe) : -1;
    // If popen failed, status is -1, which does not count as a normal exit, so the caller gets -1
    // as the exit code.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}
} // namespace

TEST(SplitCommandLine, WhiteSpaceSeparatesWordsAndQuotesStay) {
    // Quotes do not group words: the blank inside the quoted path still splits it, and both halves
    // keep their quote mark.
    struct Case { const char* line; std::vector<std::string> words; };
    const Case cases[] = {
        {"-mods a  -mods\tb", {"-mods", "a", "-mods", "b"}},
        {"\"C:/My Games/x\" -console", {"\"C:/My", "Games/x\"", "-console"}},
        {"  \r\n\v\f ", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(words(c.line), c.words);
    }
}

TEST(Environment, VersionPrintsTheBuildLinesInAnyCase) {
    const char* expected = "\n"
                           "build version: 56951 (built on Feb 10 2011 at 10:51:30)\n"
                           "protocol version: 56951\n"
                           "compiler: 1400\n";
    for (const char* option : {"-version", "-VERSION", "-other -Version"}) {
        SCOPED_TRACE(option);
        int exitCode = -1;
        EXPECT_EQ(runProgram(option, exitCode), expected);
        EXPECT_EQ(exitCode, 0);
    }
}
